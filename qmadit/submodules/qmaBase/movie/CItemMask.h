// The mask of a video item. The video item (its owner) makes it when a mask
// type is set (0x10075), forwards the mask's parameters to it, and before
// drawing each frame asks it for the coverage texture (FillItemCanvas). A
// shape generator (CItemMaskImage below type 1000, CItemMaskVideo from 1000
// on) draws the shape into a raster; the mask places that raster with its
// own position, scale and rotation into a single-channel texture of the
// owner's frame size, feathers the edge with a two-pass Gaussian blur when
// maskBlur is set, and hands the texture out (GetMaskTexture), which the
// item program takes the minimum of with the frame's alpha.
//
// The coverage texture keeps the frame texture's row order (first row = the
// picture's top); position y grows downwards, x to the right, both in -1..1
// of the frame, scale 1 spans the frame.
//
// Threads: parameters (and SetMaskType, ResetMask) run under the owner's
// lock on the caller's thread and only change the CPU raster and settings;
// every GL call happens in FillItemCanvas on the thread that holds the
// engine's context. A replaced shape generator is freed there too.
#pragma once

#include <GL/glew.h>

#include <memory>

#include "movie/CItemOpgl.h"

class CItemMaskBase;
class CShaderImp;

class CItemMask : public CItemOpgl {
public:
    CItemMask(CMovieTrack* track, CItemBase* owner, CBaseInst* inst, int maskType);
    ~CItemMask() override;

    // The item base's copy, then feather, corner rounding and reverse; the
    // blur program is shared. The shape itself is made by SetMaskType.
    int CloneData(CItemProp* other) override;
    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int GetParamLocked(int id, int* value, int64_t* time, void* data) override;
    // Produces the coverage texture for the owner's frame (nTexture, nWidth x
    // nHeight, llTime): 0, or QMA_ERR_FAILED when the blur program cannot be
    // made. Leaves the bound framebuffer, viewport and blending as they were.
    int FillItemCanvas(qmaVideoData* frame) override;
    // The mask pass: the shape raster placed into maskTextures[1].
    int fillItemCanvas(qmaVideoData* frame) override;
    int createShader() override;
    int setupVertex(const RECTF* crop, const RECTF* dst, const tagRECT* view) override;
    int setupVtxCfg(qmaVideoData* frame) override;
    void setupVtxPos() override;
    void bindTexture(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture) override;

    // type: the table of mask types; data: image path (100), PNG bytes (102,
    // length bytes), std::vector<qmaPoint>* (110) or null. update resets the
    // placement and settings first. 0; the shape generator's error;
    // QMA_ERR_STATUS when the shape gave no raster (always for video masks);
    // QMA_ERR_UPEND for a type not in the table.
    virtual int SetMaskType(int type, bool update, void* data, int length);
    // The owner's video size changed: the shape is drawn again at that size. 0.
    virtual int ResetMask();
    // The feathered texture when maskBlur > 0, else the placed one; 0 while
    // no coverage has been drawn.
    unsigned GetMaskTexture() override;
    int GetMaskType() override { return maskType; }
    virtual const char* GetMaskFile() { return maskFile; }
    // The PNG bytes of a data mask (*out) and their length;
    // QMA_ERR_STATUS without a shape.
    virtual int GetMaskData(unsigned char** out);
    virtual void renderShaderBlur(GLuint source, GLuint target, CShaderImp* program, int width, int height, int mode,
                                  int radius);
    virtual void bindMaskTexture();
    virtual void resetMask();

    // Nine weights of a Gaussian of radius r, centre first, each side weight
    // once (the nine sum to 1/2; the blur program divides by the weights it uses).
    static void genGaussianKernel(float weights[9], int r);
    // A new mask for owner with from's type, shape data and settings.
    static CItemMask* MakeCopy(CMovieTrack* track, CItemBase* owner, CBaseInst* inst, CItemMask* from);
    // Refreshes the placement and the handle points after the owner drew
    // (the owner's transform is current then).
    void RefreshHandles(qmaVideoData* frame);
    // True when the mask has a shape that can cover part of the frame.
    bool HasShape() const;

    int32_t maskType = 0;
    CItemMaskBase* maskShape = nullptr;
    char* maskFile = nullptr;
    GLuint maskTextures[4] = {0, 0, 0, 0};
    int32_t maskWidth = 0, maskHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    float aspectX = 1.0f, aspectY = 1.0f;
    bool dirty = true;
    std::shared_ptr<CShaderImp> blurShader;
    float gaussKernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t maskBlur = 0;
    int32_t maskAngle = 0;
    bool maskReverse = false;

private:
    void replaceShape(CItemMaskBase* shape);
    void deleteTextures();
    void createTextures(bool rgba);
    // Uploads the shape raster into maskTextures[0].
    void uploadRaster();
    int blurPasses();
    bool placeMask(int w, int h);

    // The raster changed on the parameter thread: upload it at the next draw.
    bool m_rasterChanged = false;
    // maskTextures[1] (and [2] when feathered) hold coverage of the current shape.
    bool m_coverage = false;
    // The textures were set up for a video mask (RGBA) rather than a shape.
    bool m_rgbaTextures = false;
    GLuint m_fbo = 0;
    float m_handles[16];
    int64_t m_time = 0;
};
