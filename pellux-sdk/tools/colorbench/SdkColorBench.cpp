// sdkcolorbench: the effects SDK's colour items against the engine's own
// colour pass on the same frames. 1080p, 300 frames at 30 fps, five visible
// colour items per frame; each run is paired with a run of the engine's
// pass, and the medians of the pairs are printed as ratios.
//
// Per item and frame the SDK side is split into the component JSON (the
// update and read-back commands the engine item sends), Render (the SDK's
// graph walk, colour pass and copy into the target, GPU included through
// glFinish) and one 1080p frame-buffer copy (the copy the SDK adds to the
// engine's pass). Also printed: frame buffers the pool made after frame 1
// and the caller's CPU time per item.
//
// Usage: sdkcolorbench [runs] (default 5).
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "PelluxEngine.h"
#include "QmaGLContext.h"
#include "color/ColorPasses.h"
#include "framebuffer/FrameBuffer.h"
#include "utils/RenderUtil.h"

using namespace pellux;

namespace {

constexpr int kW = 1920, kH = 1080, kFrames = 300, kItems = 5;

double now(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double wall() { return now(CLOCK_MONOTONIC); }
double cpu() { return now(CLOCK_THREAD_CPUTIME_ID); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

GLuint texture(const uint8_t* pixels)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

struct SdkRun {
    double jsonMs = 0, renderMs = 0, copyMs = 0, cpuPerItemMs = 0;
    uint64_t newFrameBuffers = 0;
};

SdkRun runSdk(GLuint in, GLuint out)
{
    pellux::PelluxEngine engine;
    engine.initialise(KIVO_SHARE_DIR "/");
    std::vector<int32_t> ids;
    for (int i = 0; i < kItems; ++i) {
        const PelluxEffectInfo info = engine.registerEffect("", PELLUX_EFFECT_COLOR);
        if (info.id < 1) {
            std::fprintf(stderr, "registration failed\n");
            std::exit(2);
        }
        ids.push_back(info.id);
    }
    PelluxRenderNode input{}, effect{}, output{};
    input.type = PELLUX_NODE_INPUT, input.textureId = in, input.width = kW, input.height = kH;
    const PelluxRenderNode* inputs[] = {&input};
    effect.type = PELLUX_NODE_EFFECT, effect.inputs = inputs, effect.inputCount = 1;
    const PelluxRenderNode* effects[] = {&effect};
    output.type = PELLUX_NODE_OUTPUT, output.textureId = out, output.width = kW, output.height = kH;
    output.inputs = effects, output.inputCount = 1;

    auto copySource = rendix::FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(kW, kH, false);
    auto copyTarget = rendix::FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(kW, kH, false);
    SdkRun r;
    uint64_t afterFirst = 0;
    double cpuTotal = 0;
    for (int f = 0; f < kFrames; ++f) {
        // As in the engine's frame: every item renders, the GPU finishes once.
        const double frameStart = wall();
        double jsonFrame = 0;
        for (int i = 0; i < kItems; ++i) {
            const std::string update = "{\"component\":{\"nSaturation\":" + std::to_string(-100 + (f + i) % 50) +
                                       "},\"componentType\":\"QMAColorAsset\"}";
            double c0 = cpu(), t0 = wall();
            PelluxComponentManipulateCmd cmd{ids[i], 2, update.c_str()};
            engine.updateParams(cmd);
            PelluxComponentManipulateCmd get{ids[i], 2, "{\"component\":null,\"componentType\":\"QMAColorAsset\"}"};
            engine.getParams(get);
            jsonFrame += wall() - t0;
            cpuTotal += cpu() - c0;

            effect.effectId = ids[i];
            effect.timestamp = int64_t(f) * 33333;
            c0 = cpu();
            engine.setEffectDuration(uint32_t(ids[i]), int64_t(kFrames) * 33333 + 1000000);
            engine.setRenderSize(kW, kH);
            engine.render(output);
            cpuTotal += cpu() - c0;
        }
        glFinish();
        r.jsonMs += jsonFrame;
        r.renderMs += wall() - frameStart - jsonFrame;
        const double t0 = wall();
        pellux::copyFrameBuffer(copySource, copyTarget, {}, 1);
        glFinish();
        r.copyMs += wall() - t0;
        if (f == 0)
            afterFirst = rendix::FrameBufferPool::FromCurrentContext()->createdCount();
    }
    r.newFrameBuffers = rendix::FrameBufferPool::FromCurrentContext()->createdCount() - afterFirst;
    copySource->DecreaseRef();
    copyTarget->DecreaseRef();
    r.jsonMs /= kFrames;
    r.renderMs /= kFrames;
    r.copyMs /= kFrames;
    r.cpuPerItemMs = cpuTotal / (double(kFrames) * kItems);
    return r;
}

double runEngine(GLuint in, GLuint out)
{
    qma_effect::ColorPasses passes;
    passes.Init();
    GLuint temp = texture(nullptr), fbo = 0;
    glGenFramebuffers(1, &fbo);
    qma_effect::ColorPassFrame frame;
    frame.inTexture = in, frame.outTexture = out, frame.tempTexture = temp, frame.framebuffer = fbo;
    frame.width = frame.viewWidth = kW;
    frame.height = frame.viewHeight = kH;
    frame.srcRight = frame.srcBottom = 1;
    double total = 0;
    for (int f = 0; f < kFrames; ++f) {
        const double t0 = wall();
        for (int i = 0; i < kItems; ++i) {
            int32_t values[qma_effect::kColorValueCount] = {};
            values[qma_effect::kColorSaturation] = -100 + (f + i) % 50;
            passes.Render(frame, values);
        }
        glFinish();
        total += wall() - t0;
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &temp);
    return total / kFrames;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error)) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", error.c_str());
        return 2;
    }
    glewExperimental = GL_TRUE;
    glewInit();
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
            p[0] = uint8_t(x * 255 / kW), p[1] = uint8_t(y * 255 / kH), p[2] = uint8_t((x ^ y) & 0xff), p[3] = 255;
        }
    const GLuint in = texture(pixels.data()), out = texture(nullptr);

    std::vector<double> json, render, copy, sdkTotal, engineTotal, ratio, cpuItem;
    uint64_t allocations = 0;
    for (int run = 0; run < runs; ++run) {
        const SdkRun s = runSdk(in, out);
        const double e = runEngine(in, out);
        const double total = s.jsonMs + s.renderMs;
        json.push_back(s.jsonMs);
        render.push_back(s.renderMs);
        copy.push_back(s.copyMs);
        sdkTotal.push_back(total);
        engineTotal.push_back(e);
        ratio.push_back(total / e);
        cpuItem.push_back(s.cpuPerItemMs);
        allocations = std::max(allocations, s.newFrameBuffers);
    }
    double load[3] = {0, 0, 0};
    std::ifstream("/proc/loadavg") >> load[0] >> load[1] >> load[2];
    std::printf("sdkcolorbench: %dx%d, %d frames, %d colour items per frame, %d paired runs (medians)\n", kW, kH,
                kFrames, kItems, runs);
    std::printf("  SDK per frame:   component JSON %.2f ms, Render %.2f ms (GPU included), total %.2f ms\n",
                median(json), median(render), median(sdkTotal));
    std::printf("  one 1080p frame-buffer copy (the copy the SDK adds per item): %.2f ms\n", median(copy));
    std::printf("  engine colour pass per frame (%d items): %.2f ms\n", kItems, median(engineTotal));
    std::printf("  ratio SDK / engine: %.2f\n", median(ratio));
    std::printf("  caller CPU per item (JSON + Render, GPU waits excluded): %.3f ms\n", median(cpuItem));
    std::printf("  frame buffers made after frame 1: %llu\n", (unsigned long long)allocations);
    std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    glDeleteTextures(1, &in);
    glDeleteTextures(1, &out);
    return 0;
}
