// The movie's pool of working textures that items borrow for one frame:
// GetTex hands out a free texture of exactly that size, format and row
// length (or makes one), Reset returns every borrowed texture at the start of
// the next frame. Textures are deleted only with the pool.
#pragma once

#include <GL/glew.h>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"

struct qmaMovieTex {
    GLuint texture;
    int32_t format;
    int32_t rowLength;
    int32_t width;
    int32_t height;
};

class CMovieTex : public CBaseObject {
public:
    explicit CMovieTex(CBaseInst* inst);
    ~CMovieTex() override;

    // The texture name, or 0 when none can be made.
    virtual GLuint GetTex(int width, int height, int format, int rowLength);
    virtual int Reset();

    int UsedCount();
    int FreeCount();

private:
    CMutexLock texLock;
    CObjectList<qmaMovieTex> usedTex;
    CObjectList<qmaMovieTex> freeTex;
};
