// Static exchange: the quick losing-capture test and the full swap-off.
#include <gtest/gtest.h>

#include "see.h"
#include "tolvane_test_support.h"

namespace {

// bad is the expected result of capture_is_bad and value is the full swap-off. The two can
// disagree: queen takes rook-guarded rook has bad 0 but value -400.
struct see_case {
    const char* name;
    const char* fen;
    const char* move;
    int bad;
    int value;
};

// clang-format off
const see_case see_cases[] = {
    //name                              position                               move    bad  see
    {"pawn takes knight",               "4k3/8/8/3n4/4P3/8/8/4K3 w - -",       "e4d5", 0,   300},
    {"knight takes guarded pawn",       "4k3/8/2p5/3p4/8/4N3/8/4K3 w - -",     "e3d5", 1,   -200},
    {"rook takes knight-guarded pawn",  "4k3/8/8/3p4/1n6/8/8/3RK3 w - -",      "d1d5", 1,   -400},
    {"rook takes bishop-guarded pawn",  "4k3/5b2/8/3p4/8/8/8/3RK3 w - -",      "d1d5", 1,   -400},
    {"queen takes rook-guarded bishop", "3rk3/8/8/3b4/8/8/8/3QK3 w - -",       "d1d5", 1,   -600},
    {"queen takes rook-guarded rook",   "3rk3/8/8/3r4/8/8/8/3QK3 w - -",       "d1d5", 0,   -400},
    {"rook trade with second rook",     "3rk3/8/8/3r4/8/8/3R4/3RK3 w - -",     "d2d5", 0,   500},
    {"rook trade without",              "3rk3/8/8/3r4/8/8/3R4/4K3 w - -",      "d2d5", 0,   0},
    {"en passant recaptured",           "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6",     "e5d6", 0,   0},
    {"stacked own rooks",               "3rk3/8/8/3r4/8/3R4/3R4/3RK3 w - -",   "d3d5", 0,   500},
    {"slider blocked by own piece",     "3rk3/3n4/8/3r4/8/8/3R4/4K3 w - -",    "d2d5", 0,   500},
    {"slider blocked by enemy piece",   "3rk3/3N4/8/3r4/8/8/3R4/4K3 w - -",    "d2d5", 0,   500},
    {"bishop behind pawn joins",        "4k3/8/4p3/3n4/2P5/1B6/8/4K3 w - -",   "c4d5", 0,   300},
    {"queen behind bishop x-ray",       "4k3/6q1/5b2/4n3/3B4/2Q5/8/4K3 w - -", "d4e5", 0,   0},
};
// clang-format on

} // namespace

// With the values the table implies, knight takes guarded pawn wins 100 and loses the 300 knight,
// giving -200.
TEST(See, Table) {
    for (const see_case& c : see_cases) {
        SCOPED_TRACE(c.name);
        prepare_engine();
        must_load(c.fen);
        // The move text's first two characters give the from square and the next two give the
        // target.
        int from = square_of(c.move), to = square_of(c.move + 2);
        EXPECT_EQ(capture_is_bad({0, from, to, MOVE_NORMAL}), c.bad);
        EXPECT_EQ(see(side_to_move, to, from, 0), c.value);
        // The last argument 1 selects the quick form. Only its sign is compared, with zero counted
        // as not losing.
        int quick = see(side_to_move, to, from, 1);
        EXPECT_EQ(quick < 0, c.value < 0) << quick;
    }
}

TEST(See, CrowdedSquare) {
    prepare_engine();
    // Fifteen queens around a knight on d5.
    must_load("k7/pp6/1QQQQQ2/1QQnQQ2/1QQQQQ2/8/8/3QK3 w - -");
    // Square 27 is d5 and 19 is d6 in square_of's numbering. With fifteen queens attacking, the
    // collected list must still stay within MAX_ATTACKERS.
    collect_attackers(27);
    EXPECT_LE(attacker_lists[WHITE].count, MAX_ATTACKERS);
    EXPECT_EQ(see(WHITE, 27, 19, 0), 300);
}
