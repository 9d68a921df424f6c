// Colour correction of one frame held in a GL texture: temperature, hue,
// brightness, contrast, highlights, shadows, saturation and vignette in one
// colour pass, sharpening in a second pass; a plain copy when nothing is set.
//
// Reached through a four-word table filled by qmaCreateColorRnd:
//   word 0  version 0x10000000
//   word 1  handle (a CItemColorRnd that belongs to the table)
//   word 2  qmaColor_Init (handle, int, qmaColorData*)
//   word 3  qmaColor_Rend (handle, qmaVideoData*, qmaColorProp*)
// GL objects belong to one context, so the shared renderer belongs to one
// engine: a table made for an engine instance renders through that engine's
// renderer (made by the first Init of any of its tables on the engine's GL
// thread, freed with the engine); a table made without an engine renders
// through the one renderer of the process, made by the first Init.
//
// Fields of qmaVideoData read by Rend:
//   nTexture               input texture (the frame to adjust)
//   nCanvasTex             output texture
//   nCanvasFbo             frame buffer the passes draw through
//   nWidth, nHeight        frame size (the sharpen pass scales by it)
//   nPosW, nPosH           render size (the viewport)
//   fSrcLeft..fSrcBottom   crop rectangle in texture coordinates; right <= 0: whole frame, turned
// qmaColorProp: values[1..9] in hundredths (temperature, hue, brightness,
// contrast, highlights, shadows, saturation, sharpen, vignette); values[10] is
// the caller's intermediate texture, the size of the output.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "color/ColorPasses.h"
#include "movie/ItemRecords.h"
#include "qmaCoreApi.h"

struct qmaColorData {
    int32_t version;
};

#define QMA_COLOR_TABLE_VERSION 0x10000000

typedef int (*qmaColorInitFn)(void* handle, int reserved, qmaColorData* data);
typedef int (*qmaColorRendFn)(void* handle, qmaVideoData* vd, qmaColorProp* prop);

class CBaseInst;

int qmaCreateColorRnd(void** table, int reserved);
// The same table for the colour step of an engine instance (null: as above).
int qmaCreateColorRnd(void** table, CBaseInst* inst);
int qmaDestroyColorRnd(void** table);
int qmaColor_Init(void* handle, int reserved, qmaColorData* data);
int qmaColor_Rend(void* handle, qmaVideoData* vd, qmaColorProp* prop);

// Indices into qmaColorProp::values.
enum {
    QMA_COLOR_TEMP = 1,
    QMA_COLOR_HUE,
    QMA_COLOR_BRIGHT,
    QMA_COLOR_CONTRAST,
    QMA_COLOR_HIGHLIGHT,
    QMA_COLOR_SHADOW,
    QMA_COLOR_SATURATION,
    QMA_COLOR_SHARPEN,
    QMA_COLOR_VIGNETTE,
    QMA_COLOR_TEXTEMP,
};

class CItemColorRnd {
public:
    CItemColorRnd();
    virtual ~CItemColorRnd();
    CItemColorRnd(const CItemColorRnd&) = delete;
    CItemColorRnd& operator=(const CItemColorRnd&) = delete;

    virtual int Init(int reserved, qmaColorData* data);
    virtual int Rend(qmaVideoData* vd, qmaColorProp* prop);

    static CItemColorRnd* getInstance(int reserved, qmaColorData* data);
    static CItemColorRnd* instance;

    // The renderer a table's handle draws through: its engine's, or the
    // process's; null before the first Init.
    CItemColorRnd* sharedRenderer() const;
    // Makes that renderer when it does not exist yet.
    CItemColorRnd* makeSharedRenderer(int reserved, qmaColorData* data);
    void setOwner(CBaseInst* inst) { m_owner = inst; }

    // Diagnostics for tests: how many programs exist, the GL program of a
    // pass (0 colour, 1 sharpen), the texture coordinates last uploaded.
    size_t ProgramCount() const { return m_passes.ProgramCount(); }
    GLuint Program(size_t i) const { return m_passes.Program(i + 1); }
    const float* Vertices() const { return m_passes.Vertices(); }

private:
    CBaseInst* m_owner = nullptr;      // the engine of a table's handle
    qma_effect::ColorPasses m_passes;  // shared with the effects SDK's colour items
};

extern CItemColorRnd* g_qmaInstColor;
