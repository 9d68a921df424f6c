#include "QmParams.h"

namespace qma {

namespace {

template <class Info, size_t N>
const Info* Find(const Info (&table)[N], int id)
{
    for (const Info& row : table) {
        if (static_cast<int>(row.param) == id) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const MovieParamInfo* FindMovieParam(int id) { return Find(kMovieParams, id); }

const MediaParamInfo* FindMediaParam(int id) { return Find(kMediaParams, id); }

ParamRoute MovieParamRoute(int id)
{
    const MovieParamInfo* row = FindMovieParam(id);
    return row ? row->route : ParamRoute::Caller;
}

ParamRoute MediaParamRoute(int id)
{
    const MediaParamInfo* row = FindMediaParam(id);
    return row ? row->route : ParamRoute::Caller;
}

}  // namespace qma
