// The package render engine's host: one per native GL context, the factory
// of the engine items (colour correction, picture, effect package,
// transition, caption) that the SDK's engine-item system draws.
//
// Colour items run the engine's own colour-correction passes; the other
// kinds have no package renderer here and copy their input to their output;
// fonts cannot be registered (-1). All calls come from the thread that has
// the host's context current.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qmaBase/qmaRndRecords.h"

namespace qma_effect {
class ColorPasses;
}

namespace qma_rnd {

class qmaRndEngine;

class CItemBaseRnd {
public:
    explicit CItemBaseRnd(qmaRndEngine* engine) : m_engine(engine) {}
    virtual ~CItemBaseRnd() = default;

protected:
    qmaRndEngine* m_engine;
};

// An item with no package renderer: its frame is its input, unchanged.
template <typename Prop>
class CItemCopyRnd : public CItemBaseRnd {
public:
    using CItemBaseRnd::CItemBaseRnd;
    virtual int Init(int, const std::string& path, Prop* prop);
    virtual int Rend(qmaRndData* data, Prop* prop);
};

class CItemImageRnd : public CItemCopyRnd<qmaImageProp> {
public:
    using CItemCopyRnd::CItemCopyRnd;
    virtual int64_t GetDuration() { return 0; }
};
class CItemEffectRnd : public CItemCopyRnd<qmaEffectProp> {
public:
    using CItemCopyRnd::CItemCopyRnd;
    int Init(int, const std::string& path, qmaEffectProp* prop) override;
};
class CItemSubttRnd : public CItemCopyRnd<qmaSubttProp> {
public:
    using CItemCopyRnd::CItemCopyRnd;
    virtual int RegisterFont(const std::string&, qmaSubttProp*) { return -1; }
};
class CItemSwitchRnd : public CItemBaseRnd {
public:
    using CItemBaseRnd::CItemBaseRnd;
    virtual int Init(int, const std::string& path, qmaSwitchProp* prop);
    // The outgoing frame (first record) is copied to the output.
    virtual int Rend(const std::vector<qmaRndData*>& data, qmaSwitchProp* prop);
};

class CItemColorRnd;

class qmaRndEngine : public std::enable_shared_from_this<qmaRndEngine> {
public:
    ~qmaRndEngine();
    // The host of the context current on this thread, made on first use;
    // empty without a current context or when it cannot start.
    static std::shared_ptr<qmaRndEngine> Make();

    std::shared_ptr<CItemColorRnd> MakeColor(const std::string& path, qmaColorProp* prop);
    std::shared_ptr<CItemImageRnd> MakeImage(const std::string& path, qmaImageProp* prop);
    std::shared_ptr<CItemEffectRnd> MakeEffect(const std::string& path, qmaEffectProp* prop);
    std::shared_ptr<CItemSwitchRnd> MakeSwitch(const std::string& path, qmaSwitchProp* prop);
    std::shared_ptr<CItemSubttRnd> MakeSubtt(const std::string& path, qmaSubttProp* prop);
    // 0 for an empty path (nothing done); -1 otherwise: no font can be registered.
    int RegisterFont(const std::string& path, std::string& name);
    int SetDefaultFont(const std::string& path);

    // Draws input onto output (copy when all values are 0); the colour passes of this context.
    qma_effect::ColorPasses* passes() { return m_passes.get(); }
    // Copies one frame's input texture to its output texture.
    int copyFrame(const qmaRndData& data);

private:
    qmaRndEngine() = default;
    int Init();

    void* m_context = nullptr;
    std::unique_ptr<qma_effect::ColorPasses> m_passes;
};

}  // namespace qma_rnd
