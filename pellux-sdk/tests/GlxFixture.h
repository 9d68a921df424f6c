/* A GLX 3.3 core context for the tests, and the SDK driven from C through
 * its table exactly as a C host would. */
#ifndef PELLUX_GLX_FIXTURE_H
#define PELLUX_GLX_FIXTURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the X display, makes a 3.3 core context current on a small pbuffer
 * and loads the GL entry points. 0 on success, -1 without GLX 3.3. */
int pellux_glx_open(void);
void pellux_glx_close(void);

/* A new w x h RGBA8 texture with linear filtering holding `pixels` (rows
 * bottom first; may be NULL). */
unsigned int pellux_gl_texture(int w, int h, const unsigned char* pixels);

/* Loads the SDK at `library`, initialises an engine on `resourceDir`,
 * registers the template at `templatePath` as type 0 and renders it once
 * into a new w x h texture, fed by an input texture holding `input` (RGBA,
 * rows bottom first; may be NULL for none). The output's pixels go to `out`
 * (w * h * 4 bytes). When `burn` is non-zero that many texture names are
 * taken before the textures are made. Returns 0, or a negative step
 * number where it failed. */
int pellux_c_render(const char* library, const char* resourceDir, const char* templatePath, int w, int h,
                    const unsigned char* input, unsigned char* out, int burn);

#ifdef __cplusplus
}
#endif

#endif
