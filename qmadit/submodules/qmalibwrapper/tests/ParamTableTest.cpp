// The parameter table as the bridge reads it: one row per id, and the
// bridge's choice of thread for every id it does not run on the caller.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QmParams.h"

namespace {

using qma::MediaParam;
using qma::MovieParam;
using qma::ParamRoute;

template <class Table>
std::set<int> DuplicateIds(const Table& table)
{
    std::set<int> seen;
    std::set<int> twice;
    for (const auto& row : table) {
        const int id = static_cast<int>(row.param);
        if (!seen.insert(id).second) {
            twice.insert(id);
        }
    }
    return twice;
}

}  // namespace

TEST(ParamTable, EveryIdHasOneRowAndEveryRowIsFoundByItsId)
{
    EXPECT_TRUE(DuplicateIds(qma::kMovieParams).empty());
    EXPECT_TRUE(DuplicateIds(qma::kMediaParams).empty());
    for (const auto& row : qma::kMovieParams) {
        EXPECT_EQ(qma::FindMovieParam(static_cast<int>(row.param)), &row) << row.name;
    }
    for (const auto& row : qma::kMediaParams) {
        EXPECT_EQ(qma::FindMediaParam(row.id()), &row) << row.name;
        // A row that the draft keeps names its member; one it does not, none.
        EXPECT_EQ(row.draftType != qma::DraftType::None, row.draftKey != nullptr) << row.name;
        EXPECT_NE(row.kinds, 0u) << row.name;
    }
    EXPECT_EQ(qma::FindMediaParam(0x12345), nullptr);
    EXPECT_EQ(qma::FindMovieParam(-1), nullptr);
}

TEST(ParamTable, TheCNamesAndTheCppNamesCarryTheSameIds)
{
    static_assert(QMA_IPARAM_UPEND == qma::ParamId(MediaParam::Upend), "");
    static_assert(QMA_IPARAM_MOVE_TO_TRACK == 0x1004f, "");
    static_assert(QMA_MPARAM_TRACK_AUDIO == qma::ParamId(MovieParam::TrackAudio), "");
    EXPECT_STREQ(qma::FindMediaParam(QMA_IPARAM_CHROMA_RADIUS)->name, "CHROMA_RADIUS");
    EXPECT_STREQ(qma::FindMovieParam(QMA_MPARAM_FRAME_DUR)->name, "FRAME_DUR");
}

// Every id the bridge routes away from the caller's thread, as it has always
// routed them: the table is where they come from now, and a row that moves
// one of them to another thread shows here.
TEST(ParamTable, TheBridgeRoutesExactlyTheTablesWorkerAndViewIds)
{
    std::set<int> worker;
    std::set<int> view;
    for (const auto& row : qma::kMediaParams) {
        EXPECT_EQ(qma::MediaParamRoute(row.id()), row.route) << row.name;
        if (row.route == ParamRoute::Worker) {
            worker.insert(row.id());
        } else if (row.route == ParamRoute::View) {
            view.insert(row.id());
        }
    }
    EXPECT_EQ(worker, (std::set<int>{0x10075, 0x10076, 0x10077, 0x10078, 0x10079, 0x1007a, 0x10081, 0x10700, 0x10701,
                                     0x10702, 0x10703, 0x10704}));
    EXPECT_EQ(view, (std::set<int>{0x10037, 0x10038, 0x1003f, 0x10040}));

    std::set<int> movieWorker;
    for (const auto& row : qma::kMovieParams) {
        EXPECT_NE(row.route, ParamRoute::View) << row.name;
        if (qma::MovieParamRoute(static_cast<int>(row.param)) == ParamRoute::Worker) {
            movieWorker.insert(static_cast<int>(row.param));
        }
    }
    EXPECT_EQ(movieWorker, (std::set<int>{96, 97, 98, 288, 289, 321, 323}));

    // Ids outside the table run where they are called.
    EXPECT_EQ(qma::MediaParamRoute(0x12345), ParamRoute::Caller);
    EXPECT_EQ(qma::MovieParamRoute(12345), ParamRoute::Caller);
}
