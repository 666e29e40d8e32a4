// Tests of Killer, HistoryTable, CounterMove and their update after a quiet cut-off.
#include "search_tables.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The largest and smallest int64 values, which the saturating rows below expect history and
// counters to stick at.
constexpr int64_t top    = std::numeric_limits<int64_t>::max();
constexpr int64_t bottom = std::numeric_limits<int64_t>::min();

Move quiet(piece_t piece, int from, int to) {
    return Move(Square(from), Square(to), normal_move, piece, no_piece_t);
}

// One row of the cut-off table: the expected history of the cutting move, of each quiet move ahead
// of it, and of the counter entries keyed by p1 and by p2.
struct CutoffCase {
    const char* what;
    int depth;
    bool with_p1, with_p2;
    int cutoffs;                // how many times the same cut-off happens
    int64_t cut, ahead;         // history of the cutting move and of each move ahead of it
    int64_t counter1, counter2; // counters after p1 and after p2 of the cutting move
};

// The expected bonus is two to the power of the depth: 5 gives 32, 0 gives 1, and 64 gives 1 as 0
// does. Two bonuses of 2^62 would pass the int64 maximum, so those rows expect top for the cutting
// move and bottom for the moves ahead.
const CutoffCase cutoff_cases[] = {
    // clang-format off
    // what                          depth p1     p2     cuts cut   ahead   after p1 after p2
    {"fourth move at depth 5",       5,    true,  true,  1,   32,   -32,    32,      32},
    {"after a null move",            5,    false, true,  1,   32,   -32,    0,       0},
    {"no move before the last",      5,    true,  false, 1,   32,   -32,    32,      0},
    {"depth 0",                      0,    true,  true,  1,   1,    -1,     1,       1},
    {"depth 64 wraps to 1",          64,   true,  true,  1,   1,    -1,     1,       1},
    {"depth 62 twice",               62,   true,  true,  2,   top,  bottom, top,     top},
    {"depth 63 saturates",           63,   true,  true,  1,   top,  bottom, top,     top},
    {"depth 63 twice stays",         63,   true,  true,  2,   top,  bottom, top,     top},
    // clang-format on
};

// The list holds three quiet moves and the hash move ahead of the cutting move at index 4. The
// last 4 passed to quiet_cutoff is the ply whose killer is checked afterwards.
TEST(SearchTables, QuietCutoffUpdateTable) {
    for (auto const& c : cutoff_cases) {
        SCOPED_TRACE(c.what);
        SearchTables t;
        Move ahead[3] = {quiet(white_knight, 1, 18), quiet(white_bishop, 5, 12),
                         quiet(white_rook, 0, 1)};
        Move m        = quiet(white_queen, 3, 19);
        Move hash     = quiet(white_king, 4, 5); // skipped: never counts as ahead
        MoveList list;
        list[0] = ahead[0];
        list[1] = hash;
        list[2] = ahead[1];
        list[3] = ahead[2];
        list[4] = m;
        list.set_size(5);
        // An empty Move stands for a missing earlier move; the rows using it expect that counter
        // entry to stay 0.
        Move p1 = c.with_p1 ? quiet(black_knight, 62, 45) : Move();
        Move p2 = c.with_p2 ? quiet(white_pawn, 12, 28) : Move();
        for (int k = 0; k < c.cutoffs; ++k) t.quiet_cutoff(list, 4, hash, p1, p2, 4, c.depth);
        EXPECT_EQ(t.history.value(m), c.cut);
        for (auto const& a : ahead) EXPECT_EQ(t.history.value(a), c.ahead);
        EXPECT_EQ(t.history.value(hash), 0);
        // The probes are built anew, so the lookups depend on the moves' values and not on the
        // objects that were passed in.
        Move p1_probe = quiet(black_knight, 62, 45);
        Move p2_probe = quiet(white_pawn, 12, 28);
        EXPECT_EQ(t.counter.value(p1_probe, m), c.counter1);
        EXPECT_EQ(t.counter.value(p2_probe, m), c.counter2);
        if (c.with_p1) {
            EXPECT_EQ(t.counter.value(p1_probe, ahead[0]), c.ahead);
        }
        // The overload keyed by piece and destination square 45 is expected to reach the same
        // entry as p1_probe.
        EXPECT_EQ(t.counter.value(black_knight, 45, m), c.counter1);
        EXPECT_TRUE(t.killer.get_killerA(4) == m);
        EXPECT_TRUE(t.killer.get_killerB(4) == Move());
    }
}

// Each new_search is expected to shift the values right by three bits: 512, 64, 8, 1 and -512 to
// -1. It is also expected to empty the killers.
TEST(SearchTables, DecayAndClear) {
    SearchTables t;
    Move m                = quiet(white_knight, 1, 18);
    Move p                = quiet(black_pawn, 52, 36);
    t.history.value(m)    = 512;
    t.counter.value(p, m) = -512;
    t.killer.set_killer(3, m);
    for (int i = 0; i < 3; ++i) t.new_search();
    EXPECT_EQ(t.history.value(m), 1);
    EXPECT_EQ(t.counter.value(p, m), -1); // arithmetic shift
    EXPECT_TRUE(t.killer.get_killerA(3) == Move());
    t.history.value(m)    = 9;
    t.counter.value(p, m) = 9;
    t.clear();
    EXPECT_EQ(t.history.value(m), 0);
    EXPECT_EQ(t.counter.value(p, m), 0);
}

// Each ply holds two killers. A new move goes into A and pushes the previous A into B.
TEST(Killer, TwoPerPly) {
    Killer k;
    Move a = quiet(white_knight, 1, 18);
    Move b = quiet(white_bishop, 5, 12);
    Move c = quiet(white_rook, 0, 1);
    k.set_killer(2, a);
    k.set_killer(2, a); // the same move again changes nothing
    EXPECT_TRUE(k.get_killerA(2) == a);
    EXPECT_TRUE(k.get_killerB(2) == Move());
    k.set_killer(2, b);
    k.set_killer(2, c);
    EXPECT_TRUE(k.get_killerA(2) == c);
    EXPECT_TRUE(k.get_killerB(2) == b);
    // The ordering class does not make a move new.
    Move c_killer = c;
    c_killer.xcode(killer);
    k.set_killer(2, c_killer);
    EXPECT_TRUE(k.get_killerB(2) == b);
    // A killer set at ply 0 is expected to be read back at ply -1, while ply 3 stays empty.
    k.set_killer(0, a);
    EXPECT_TRUE(k.get_killerA(-1) == a);
    EXPECT_TRUE(k.get_killerA(3) == Move());
    k.clear();
    EXPECT_TRUE(k.get_killerA(2) == Move());
}

} // namespace
