// Chroma-key settings of one video item: on/off, key colour, tolerance,
// softness and radius. The video item makes it the first time keying is
// switched on and forwards the keying parameters to it; switching keying off
// keeps the settings so that switching on again reuses them. The keying pass
// itself needs the chroma-key GL filter, which this engine does not have yet,
// so FillItemCanvas leaves the frame as it is.
#pragma once

#include "movie/CItemBase.h"

class CItemMatting : public CItemBase {
 public:
  CItemMatting(CMovieTrack* track, CItemBase* parent, CBaseInst* inst);

  void OpenMatting(bool open) { mattingOpened = open; }
  bool IsMattingOpened() const { return mattingOpened; }
  // Copies the keying settings of another matting item; 0x80100004 when the
  // other item is missing or not a matting item.
  int CloneMatting(const CItemBase* other);

  int SetParamLocked(int id, int value, int64_t time, void* data) override;
  int GetParamLocked(int id, int* value, int64_t* time, void* data) override;
  int FillItemCanvas(qmaVideoData*) override { return 0; }

  bool mattingOpened = true;
  float keyColor[3] = {0, 0, 0};
  float tolerance = 0;
  float softness = 0;
  float radius = 0;
};
