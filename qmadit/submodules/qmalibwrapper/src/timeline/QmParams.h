// The editor's names for the engine's movie and media parameters, and what
// the parameter table (qmaParamTable.h) says about each: the value slot, the
// item kinds that answer it, where the bridge runs it and how the per-clip
// draft keeps it. The model and every editor module name parameters through
// qma::MovieParam and qma::MediaParam, never by number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qmaCoreApi.h"

namespace qma {

#define QMA_CPP_PARAM_ENUM_(name, cpp, id, ...) cpp = (id),
enum class MovieParam : int { QMA_MOVIE_PARAM_TABLE(QMA_CPP_PARAM_ENUM_) };
enum class MediaParam : int { QMA_MEDIA_PARAM_TABLE(QMA_CPP_PARAM_ENUM_) };
#undef QMA_CPP_PARAM_ENUM_

constexpr int ParamId(MovieParam p) { return static_cast<int>(p); }
constexpr int ParamId(MediaParam p) { return static_cast<int>(p); }

// Where the bridge runs a set (QMA_ROUTE_*).
enum class ParamRoute : int {
    Caller = QMA_ROUTE_CALLER,
    Worker = QMA_ROUTE_WORKER,
    View = QMA_ROUTE_VIEW,
};

// How the per-clip draft keeps a media parameter (QMA_DRAFT_*).
enum class DraftType : int {
    None = QMA_DRAFT_NONE,
    Int = QMA_DRAFT_INT,
    Float = QMA_DRAFT_FLOAT,
    Text = QMA_DRAFT_TEXT,
    Pair = QMA_DRAFT_PAIR,
    Points = QMA_DRAFT_POINTS,
    Rect = QMA_DRAFT_RECT,
    Cut = QMA_DRAFT_CUT,
    Int64 = QMA_DRAFT_INT64,
    Double = QMA_DRAFT_DOUBLE,
    Section = QMA_DRAFT_SECTION,
};

// Which clip kinds' drafts keep it (QMA_DCLIPS_*).
enum class DraftClips : int {
    All = QMA_DCLIPS_ALL,
    Picture = QMA_DCLIPS_PICTURE,
    Caption = QMA_DCLIPS_CAPTION,
    NotCaption = QMA_DCLIPS_NOT_CAPTION,
};

struct MovieParamInfo {
    MovieParam param;
    const char* name;  // the C name without "QMA_MPARAM_"
    int slot;          // QMA_SLOT_*
    ParamRoute route;
};

struct MediaParamInfo {
    MediaParam param;
    const char* name;  // the C name without "QMA_IPARAM_"
    int slot;          // QMA_SLOT_*
    uint32_t kinds;    // mask of 1 << QMA_ITEM_*
    ParamRoute route;
    const char* draftKey;  // draft member, or null
    DraftType draftType;
    DraftClips draftClips;

    int id() const { return static_cast<int>(param); }
    bool answeredBy(int itemKind) const { return itemKind > 0 && itemKind < 32 && (kinds >> itemKind & 1u) != 0; }
};

#define QMA_CPP_MOVIE_INFO_(name, cpp, id, slot, route)                                                                \
    {MovieParam::cpp, #name, QMA_SLOT_##slot, static_cast<ParamRoute>(QMA_ROUTE_##route)},
inline constexpr MovieParamInfo kMovieParams[] = {QMA_MOVIE_PARAM_TABLE(QMA_CPP_MOVIE_INFO_)};
#undef QMA_CPP_MOVIE_INFO_

#define QMA_CPP_MEDIA_INFO_(name, cpp, id, slot, kinds, route, key, draft, clips)                                      \
    {MediaParam::cpp,                                                                                                  \
     #name,                                                                                                            \
     QMA_SLOT_##slot,                                                                                                  \
     QMA_KINDS_##kinds,                                                                                                \
     static_cast<ParamRoute>(QMA_ROUTE_##route),                                                                       \
     key,                                                                                                              \
     static_cast<DraftType>(QMA_DRAFT_##draft),                                                                        \
     static_cast<DraftClips>(QMA_DCLIPS_##clips)},
inline constexpr MediaParamInfo kMediaParams[] = {QMA_MEDIA_PARAM_TABLE(QMA_CPP_MEDIA_INFO_)};
#undef QMA_CPP_MEDIA_INFO_

// The row of a parameter id, or null for an id the table does not know.
const MovieParamInfo* FindMovieParam(int id);
const MediaParamInfo* FindMediaParam(int id);

// Where the bridge runs a set of this id; ids outside the table run on the
// caller's thread.
ParamRoute MovieParamRoute(int id);
ParamRoute MediaParamRoute(int id);

}  // namespace qma
