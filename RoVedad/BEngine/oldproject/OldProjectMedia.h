#pragma once
// The old-project converter's media checks on the engine's media tool: the
// footage check (the media bin's item rules) and the freeze-frame still.
// Each converter owns its QmMediaUtil; none of this touches the engine
// manager's shared tool.

#include "OldProjectReader.h"

namespace qma {
class QmMediaUtil;
}

namespace oldproject {

// Whether an existing file is usable media the way the media bin sees it:
// a picture suffix that Qt can read, or a video or audio suffix whose media
// the engine can probe. Any thread.
bool IsMediaFile(qma::QmMediaUtil& media, const QString& path);

// Decodes the frame at job.positionMs of job.source with the media tool and
// saves it as a JPEG at job.path (QSaveFile). Waits at most `timeoutMs` for
// the frame, and gives up early when `cancel` is set.
bool MakeStill(qma::QmMediaUtil& media, const StillJob& job, const std::atomic<bool>* cancel = nullptr,
               int timeoutMs = 10000);

// Services for a conversion with `media`: footage check and still maker on
// it, the application's material, cache and resource folders. The material
// source and progress are the caller's.
Services MediaServices(qma::QmMediaUtil& media, const std::atomic<bool>* cancel);

}  // namespace oldproject
