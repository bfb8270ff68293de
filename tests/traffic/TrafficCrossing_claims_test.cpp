#include "traffic/TrafficCrossing.h"

#include "tests/traffic/star_network.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TrafficCrossingClaims = StarTest;

// Eight arms; which are incoming does not matter to claims.
StarNetwork eight_arms(std::vector<StarPath> paths) {
    StarNetwork n;
    for (int a = 0; a < 8; ++a) {
        n.arms.push_back({a, a % 2});
    }
    n.paths = paths;
    return n;
}

std::vector<int> blocks(TrafficCrossing* c) {
    std::vector<int> out;
    for (int i = 0; i < c->pathCount; ++i) {
        out.push_back(c->pathStates[i].blockValue);
    }
    return out;
}

std::vector<int> counters(TrafficCrossing* c) {
    std::vector<int> out;
    for (int i = 0; i < c->pathCount; ++i) {
        out.push_back(c->pathStates[i].claimCounter);
    }
    return out;
}

TEST_F(TrafficCrossingClaims, AClaimBlocksPathsIntoItsToArmAndPathsCrossingIt) {
    struct Row {
        const char* name;
        std::vector<StarPath> paths; // path 0 is claimed
        std::vector<int> before;     // block values before the claim
        std::vector<int> after;
    };
    const Row rows[] = {
        {"1 to 5",
         {{1, 5, 30},
          {1, 3, 40},  // same from-arm: never blocked
          {2, 6, 40},  // 2 lies between 1 and 5, 6 does not: crosses
          {3, 4, 40},  // both ends between: does not cross
          {6, 7, 40},  // neither end between
          {7, 5, 40},  // into the same to-arm
          {0, 2, 40},  // crosses
          {4, 0, 40},  // crosses, but is blocked more already
          {5, 1, 40},  // the same two arms the other way: no end strictly between
          {0, 5, 10}}, // into the to-arm, blocked by something smaller before
         {0, 0, 0, 0, 0, 0, 0, 1001, 0, 20},
         {0, 0, 30, 0, 0, 30, 30, 1001, 0, 30}},
        {"6 to 2, wrapping past arm 7",
         {{6, 2, 25},
          {7, 3, 40},  // 7 lies between 6 and 2 going round: crosses
          {0, 1, 40},  // both between
          {3, 5, 40},  // neither
          {1, 4, 40},  // crosses
          {5, 2, 40},  // into the same to-arm
          {6, 0, 40},  // same from-arm
          {2, 6, 40}}, // the same two arms the other way
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0, 25, 0, 0, 25, 25, 0, 0}},
        {"a claimed path's own block value stays", {{1, 5, 30}, {2, 5, 40}}, {7, 30}, {7, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(eight_arms(row.paths));
        TrafficCrossing* c = centre();
        for (int i = 0; i < c->pathCount; ++i) {
            c->pathStates[i].blockValue = row.before[i];
        }
        c->claim(0);
        EXPECT_EQ(blocks(c), row.after);
        EXPECT_EQ(c->pathStates[0].claimCounter, 5);
    }
}

TEST_F(TrafficCrossingClaims, EveryClaimCountsButOnlyTheFirstBlocks) {
    load(eight_arms({{1, 5, 30}, {2, 6, 40}}));
    TrafficCrossing* c = centre();
    c->claim(0);
    c->pathStates[1].blockValue = 0;
    c->claim(0);
    EXPECT_EQ(c->pathStates[0].claimCounter, 10);
    EXPECT_EQ(c->pathStates[1].blockValue, 0);
}

TEST_F(TrafficCrossingClaims, TheCrossingStepLetsClaimsRunOut) {
    struct Row {
        const char* name;
        int count;
        std::vector<int> before; // claim counters
        std::vector<int> after;
        std::vector<int> blocked; // block values after the step
        bool listed;
        int countAfter;
    };
    // Paths 0 and 1 lead into arm 5, path 2 into arm 6, path 3 into arm 7,
    // path 4 into arm 4; paths 2 to 4 cross path 0.
    const Row rows[] = {
        {"cooling", -1, {3, 0, 2, 1, 7}, {2, 0, 1, 0, 2}, {1002, 1002, 1002, 0, 1002}, true, -1},
        {"cooling ends", -1, {1, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false, 0},
        {"busy, claimed since", 2, {7, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 30, 30, 30, 30}, true, 2},
        {"busy, claimed before", 2, {2, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 30, 30, 30, 30}, true, 2},
        {"busy, run out", 2, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true, 2},
        {"idle", 0, {7, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(eight_arms({{1, 5, 30}, {3, 5, 30}, {2, 6, 30}, {4, 7, 30}, {0, 4, 30}}));
        TrafficCrossing* c = centre();
        c->enlist();
        c->activeCount = row.count;
        for (int i = 0; i < c->pathCount; ++i) {
            c->pathStates[i].claimCounter = row.before[i];
            c->pathStates[i].blockValue = 1004; // left from the frame before
        }
        at(1.0f);
        EXPECT_EQ(counters(c), row.after);
        EXPECT_EQ(blocks(c), row.blocked);
        EXPECT_EQ(c->nextActive != nullptr, row.listed);
        EXPECT_EQ(c->activeCount, row.countAfter);
    }
}

} // namespace
