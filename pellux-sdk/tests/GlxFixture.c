#include "GlxFixture.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdlib.h>

#include "PelluxSDK.h"

static Display* g_display;
static GLXContext g_context;
static GLXPbuffer g_pbuffer;

typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

int pellux_glx_open(void)
{
    if (g_context)
        return glXMakeContextCurrent(g_display, g_pbuffer, g_pbuffer, g_context) ? 0 : -1;
    g_display = XOpenDisplay(NULL);
    if (!g_display)
        return -1;
    static const int configAttribs[] = {GLX_DRAWABLE_TYPE,
                                        GLX_PBUFFER_BIT,
                                        GLX_RENDER_TYPE,
                                        GLX_RGBA_BIT,
                                        GLX_RED_SIZE,
                                        8,
                                        GLX_GREEN_SIZE,
                                        8,
                                        GLX_BLUE_SIZE,
                                        8,
                                        GLX_ALPHA_SIZE,
                                        8,
                                        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(g_display, DefaultScreen(g_display), configAttribs, &count);
    if (!configs || count == 0)
        return -1;
    CreateContextAttribs create =
        (CreateContextAttribs)glXGetProcAddressARB((const GLubyte*)"glXCreateContextAttribsARB");
    static const int contextAttribs[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    g_context = create ? create(g_display, configs[0], NULL, True, contextAttribs) : NULL;
    static const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    if (g_context)
        g_pbuffer = glXCreatePbuffer(g_display, configs[0], pbufferAttribs);
    XFree(configs);
    if (!g_context || !glXMakeContextCurrent(g_display, g_pbuffer, g_pbuffer, g_context))
        return -1;
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK ? 0 : -1;
}

void pellux_glx_close(void)
{
    if (!g_display)
        return;
    glXMakeContextCurrent(g_display, None, None, NULL);
    if (g_context)
        glXDestroyContext(g_display, g_context);
    if (g_pbuffer)
        glXDestroyPbuffer(g_display, g_pbuffer);
    XCloseDisplay(g_display);
    g_display = NULL;
    g_context = NULL;
    g_pbuffer = 0;
}

unsigned int pellux_gl_texture(int w, int h, const unsigned char* pixels)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

int pellux_c_render(const char* library, const char* resourceDir, const char* templatePath, int w, int h,
                    const unsigned char* input, unsigned char* out, int burn)
{
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return -1;
    PelluxCreateEngineFn create = (PelluxCreateEngineFn)dlsym(lib, "PelluxCreateEngine");
    PelluxDestroyEngineFn destroy = (PelluxDestroyEngineFn)dlsym(lib, "PelluxDestroyEngine");
    if (!create || !destroy)
        return -2;
    if (burn > 0) {
        GLuint* names = (GLuint*)malloc(sizeof(GLuint) * (size_t)burn);
        glGenTextures(burn, names);
        free(names);
    }
    PelluxEngineInterface* table = create();
    int rc = 0;
    if (!table->Initialise(table->engine, resourceDir)) {
        rc = -3;
        goto done;
    }
    PelluxEffectInfo info = table->RegisterEffect(table->engine, templatePath, PELLUX_EFFECT_INPUT);
    if (info.id < 1) {
        rc = -4;
        goto done;
    }
    GLuint source = pellux_gl_texture(w, h, input);
    GLuint target = pellux_gl_texture(w, h, NULL);
    PelluxRenderNode in = {0};
    in.type = PELLUX_NODE_INPUT;
    in.textureId = source;
    in.width = (uint32_t)w;
    in.height = (uint32_t)h;
    in.flag = 1;
    const PelluxRenderNode* effectInputs[1] = {&in};
    PelluxRenderNode effect = {0};
    effect.type = PELLUX_NODE_EFFECT;
    effect.effectId = info.id;
    effect.inputs = effectInputs;
    effect.inputCount = 1;
    const PelluxRenderNode* outputInputs[1] = {&effect};
    PelluxRenderNode output = {0};
    output.type = PELLUX_NODE_OUTPUT;
    output.textureId = target;
    output.width = (uint32_t)w;
    output.height = (uint32_t)h;
    output.inputs = outputInputs;
    output.inputCount = 1;
    output.flag = 1;
    if (!table->SetRenderSize(table->engine, (uint32_t)w, (uint32_t)h) || !table->Render(table->engine, &output)) {
        rc = -5;
    } else {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        if (source < 65536 && burn > 0)
            rc = -6; /* the names were meant to lie past 16 bits */
    }
    table->UnRegisterEffect(table->engine, (uint32_t)info.id);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &target);
done:
    destroy(&table);
    return rc;
}
