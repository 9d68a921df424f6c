// The two frame buffers between which the composition of one movie frame
// ping-pongs, cleared to the canvas colour at the start of each frame. Items
// that paint directly blend (premultiplied: ONE, ONE_MINUS_SRC_ALPHA) into the
// current target; an item that processes the picture below it switches the
// target and reads the other buffer. Canvas thread only.
#pragma once

#include <GL/glew.h>

#include <string>

#include "base/CBaseObject.h"
#include "gl/CBaseOpengl.h"
#include "qmaCoreApi.h"

struct AVFrame;

class CMovieRnd : public CBaseOpengl, public CBaseObject {
 public:
  explicit CMovieRnd(CBaseInst* inst);
  ~CMovieRnd() override;

  int SetRndSize(int width, int height, float sx, float sy) override;
  int setVectPos() override;
  // Builds the movie program and the frame buffers: 0, or QMA_ERR_FAILED.
  virtual int Init(int, int64_t, void*);
  // Background pictures behind the movie are not drawn by this renderer.
  virtual int RendMovieData(qmaVideoData* frame, AVFrame* picture);
  // With a positive size that differs from the current one the frame textures
  // are remade; with clear both buffers take the canvas colour and buffer 0
  // becomes the target, otherwise the target moves to the other buffer.
  // QMA_ERR_FAILED when the renderer could not be set up (Init is tried again
  // on every call, and nothing is bound) or the frame buffer is incomplete.
  virtual int SwitchFbo(int width, int height, bool clear);
  virtual GLuint GetTexData() const { return frameTex[(fboIndex + 1) % 2]; }
  virtual GLuint GetTexRend() const { return frameTex[fboIndex % 2]; }
  virtual GLuint GetFboRend() const { return frameFbo[fboIndex % 2]; }

  bool IsReady() const { return m_ready; }

  GLuint frameTex[2] = {0, 0};
  GLuint frameFbo[2] = {0, 0};
  int32_t fboIndex = 0;
  GLuint yuvTex[3] = {0, 0, 0};
  GLuint bgTex = 0;

 protected:
  // Sources of the movie program (tests replace them).
  virtual std::string vertexSource() const;
  virtual std::string fragmentSource() const;

 private:
  void deleteFrameTextures();
  bool m_ready = false;
};
