// The library boundary: the two exported functions and the twelve entries
// of the table. Each entry checks the engine word, turns C texts into
// strings and forwards to PelluxEngine; no exception crosses the boundary.
#include "PelluxEngine.h"

#include <clocale>
#include <new>
#include <string>

namespace pellux {
namespace {

PelluxEngine* engineOf(void* engine) { return static_cast<PelluxEngine*>(engine); }

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// Runs `work` and answers `failure` when it throws.
template <typename Result, typename Work>
Result guarded(Result failure, Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

PelluxEffectInfo nullEngineInfo() { return PelluxEffectInfo{}; }

PelluxEffectInfo failedInfo()
{
    PelluxEffectInfo info{};
    info.id = PELLUX_EFFECT_ID_FAILED;
    return info;
}

bool _PelluxInitialise(void* engine, const char* resourceDir)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->initialise(textOf(resourceDir)); });
}

PelluxEffectInfo _PelluxRegisterInput(void* engine)
{
    if (!engine)
        return nullEngineInfo();
    return guarded(failedInfo(), [&] { return engineOf(engine)->registerInput(); });
}

bool _PelluxUnRegisterInput(void* engine, uint32_t id)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->unRegisterInput(id); });
}

PelluxEffectInfo _PelluxRegisterEffect(void* engine, const char* path, PelluxEffectType type)
{
    if (!engine)
        return nullEngineInfo();
    return guarded(failedInfo(), [&] { return engineOf(engine)->registerEffect(textOf(path), type); });
}

bool _PelluxUnRegisterEffect(void* engine, uint32_t id)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->unRegisterEffect(id); });
}

void _PelluxSetEffectDuration(void* engine, uint32_t id, int64_t durationUs)
{
    if (!engine)
        return;
    guarded(0, [&] {
        engineOf(engine)->setEffectDuration(id, durationUs);
        return 0;
    });
}

bool _PelluxUpdateParams(void* engine, const PelluxComponentManipulateCmd* cmd)
{
    if (!engine || !cmd)
        return false;
    return guarded(false, [&] { return engineOf(engine)->updateParams(*cmd); });
}

bool _PelluxGetParams(void* engine, PelluxComponentManipulateCmd* cmd)
{
    if (!engine || !cmd)
        return false;
    // Work on a copy so that a throw half-way leaves the caller's json as it was.
    PelluxComponentManipulateCmd work = *cmd;
    const bool found = guarded(false, [&] { return engineOf(engine)->getParams(work); });
    if (found)
        *cmd = work;
    return found;
}

bool _PelluxCleanResources(void* engine, uint32_t id)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->cleanResources(id); });
}

bool _PelluxPrepareResources(void* engine, uint32_t id)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->prepareResources(id); });
}

bool _PelluxSetRenderSize(void* engine, uint32_t width, uint32_t height)
{
    if (!engine)
        return false;
    return guarded(false, [&] { return engineOf(engine)->setRenderSize(width, height); });
}

bool _PelluxRender(void* engine, const PelluxRenderNode* output)
{
    if (!engine || !output)
        return false;
    return guarded(false, [&] { return engineOf(engine)->render(*output); });
}

}  // namespace

extern "C" {

PELLUX_API PelluxEngineInterface* PelluxCreateEngine(void)
{
    // The SDK reads and writes UTF-8 text; the character classes follow it.
    // Only LC_CTYPE: numbers travel as text and keep the "C" decimal point.
    std::setlocale(LC_CTYPE, "C.UTF-8");

    auto* table = new (std::nothrow) PelluxEngineInterface{};
    auto* engine = new (std::nothrow) PelluxEngine();
    if (!table || !engine) {
        // Out of memory is the one way to fail; the caller checks for null.
        delete table;
        delete engine;
        return nullptr;
    }
    table->reserved = 0;
    table->engine = engine;
    table->Initialise = _PelluxInitialise;
    table->RegisterInput = _PelluxRegisterInput;
    table->UnRegisterInput = _PelluxUnRegisterInput;
    table->RegisterEffect = _PelluxRegisterEffect;
    table->UnRegisterEffect = _PelluxUnRegisterEffect;
    table->SetEffectDuration = _PelluxSetEffectDuration;
    table->UpdateParams = _PelluxUpdateParams;
    table->GetParams = _PelluxGetParams;
    table->CleanResources = _PelluxCleanResources;
    table->PrepareResources = _PelluxPrepareResources;
    table->SetRenderSize = _PelluxSetRenderSize;
    table->Render = _PelluxRender;
    return table;
}

PELLUX_API int32_t PelluxDestroyEngine(PelluxEngineInterface** handle)
{
    if (!handle || !*handle)
        return -1;
    PelluxEngineInterface* table = *handle;
    delete static_cast<PelluxEngine*>(table->engine);
    delete table;
    *handle = nullptr;
    return 0;
}

}  // extern "C"

}  // namespace pellux
