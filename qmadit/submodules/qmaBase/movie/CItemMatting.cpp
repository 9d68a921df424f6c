#include "movie/CItemMatting.h"

CItemMatting::CItemMatting(CMovieTrack* track, CItemBase* parent, CBaseInst* inst) : CItemBase(track, inst) {
  SetObjectName("CItemMatting");
  parentItem = parent;
}

int CItemMatting::CloneMatting(const CItemBase* other) {
  const auto* from = dynamic_cast<const CItemMatting*>(other);
  if (!from) return QMA_ERR_POINTER;
  for (int i = 0; i < 3; ++i) keyColor[i] = from->keyColor[i];
  tolerance = from->tolerance;
  softness = from->softness;
  radius = from->radius;
  mattingOpened = from->mattingOpened;
  return 0;
}

namespace {
float* settingFor(CItemMatting* m, int id) {
  switch (id) {
    case QMA_IPARAM_CHROMA_TOLERANCE: return &m->tolerance;
    case QMA_IPARAM_CHROMA_SOFTNESS: return &m->softness;
    case QMA_IPARAM_CHROMA_RADIUS: return &m->radius;
    default: return nullptr;
  }
}
}  // namespace

int CItemMatting::SetParamLocked(int id, int value, int64_t time, void* data) {
  // Any setting switches keying on.
  mattingOpened = true;
  switch (id) {
    case QMA_IPARAM_CHROMA_COLOR:
      keyColor[0] = static_cast<float>((time >> 16) & 0xFF) / 255.f;
      keyColor[1] = static_cast<float>((time >> 8) & 0xFF) / 255.f;
      keyColor[2] = static_cast<float>(time & 0xFF) / 255.f;
      return 0;
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS:
      if (!data) return QMA_ERR_POINTER;
      *settingFor(this, id) = *static_cast<const float*>(data);
      return 0;
    default:
      return CItemBase::SetParamLocked(id, value, time, data);
  }
}

int CItemMatting::GetParamLocked(int id, int* value, int64_t* time, void* data) {
  switch (id) {
    case QMA_IPARAM_CHROMA_COLOR: {
      if (!time) return QMA_ERR_POINTER;
      // Rounded, not truncated, so that a colour set as 0xRRGGBB reads back
      // as the same value after the division by 255.
      auto channel = [](float c) { return static_cast<int64_t>(c * 255.f + 0.5f); };
      *time = (channel(keyColor[0]) << 16) + (channel(keyColor[1]) << 8) + channel(keyColor[2]);
      return 0;
    }
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS:
      if (!data) return QMA_ERR_POINTER;
      *static_cast<float*>(data) = *settingFor(this, id);
      return 0;
    default:
      return CItemBase::GetParamLocked(id, value, time, data);
  }
}
