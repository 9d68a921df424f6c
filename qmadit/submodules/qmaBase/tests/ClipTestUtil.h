// A video clip over a real file for the decoding tests: the media length is
// given, the source path is the file.
#pragma once

#include "base/CBaseInst.h"
#include "movie/CItemBase.h"
#include "movie/CMovieTrack.h"

namespace cliptest {

class FileClip : public CItemBase {
public:
    FileClip(CMovieTrack* track, CBaseInst* inst, const std::string& path, long long durMs, long long moviePos = 0,
             int frameUs = 40000)
        : CItemBase(track, inst)
    {
        itemType = QMA_ITEM_VIDEO;
        CItemBase::OpenFile(path.c_str(), 0);
        fileDur = durMs;
        mediaDur = durMs;
        mediaPos = 0;
        mediaEnd = durMs;
        this->moviePos = moviePos;
        frameTime = frameUs;
    }
    bool IsVideo() override { return true; }
};

}  // namespace cliptest
