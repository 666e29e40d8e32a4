// The test solver against known chess facts, and the test tables it writes.
#include "ref_index.h"
#include "solver.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// Longest mate of a solved ending with the side to move.
int longest(const solved_table& t, int side) {
    int best = -1;
    for (size_t k = 0; k < t.info[side].size(); k++)
        if (t.info[side][k] == SOLVED_WHITE_MATES) best = std::max(best, (int)t.plies[side][k]);
    return best;
}

void expect_value(const char* endgame, std::vector<int> white, int black_king, int side, int info,
                  int plies = -1) {
    ref_position p{white, {black_king}};
    int i, pl;
    solved_value(endgame, p, side, &i, &pl);
    EXPECT_EQ(i, info) << endgame;
    if (plies >= 0) {
        EXPECT_EQ(pl, plies) << endgame;
    }
}

} // namespace

TEST(Solver, QueenAndRookMates) {
    EXPECT_EQ(longest(solve("q"), 0), 19); // mate in 10
    EXPECT_EQ(longest(solve("r"), 0), 31); // mate in 16
    EXPECT_LE(longest(solve("q"), 1), 20);
    EXPECT_LE(longest(solve("r"), 1), 32);
    EXPECT_EQ(longest(solve("b"), 0), -1);
    EXPECT_EQ(longest(solve("n"), 1), -1);
    // Mate in one, mated, stalemate.
    expect_value("kqk", {sq("b6"), sq("h7")}, sq("a8"), 0, SOLVED_WHITE_MATES, 1);
    expect_value("kqk", {sq("b6"), sq("b7")}, sq("a8"), 1, SOLVED_WHITE_MATES, 0);
    expect_value("kqk", {sq("b6"), sq("c7")}, sq("a8"), 1, SOLVED_DRAW);
    expect_value("kqk", {sq("b6"), sq("b7")}, sq("a8"), 0, SOLVED_ILLEGAL);
    // Black to move takes an undefended queen.
    expect_value("kqk", {sq("h1"), sq("b7")}, sq("a8"), 1, SOLVED_DRAW);
}

TEST(Solver, KingAndPawn) {
    // A rook pawn with the defending king in the corner draws wherever White's king stands.
    for (int pawn = sq("a2"); pawn <= sq("a6"); pawn += 8)
        for (int wk = 0; wk < 64; wk++)
            for (int side = 0; side < 2; side++) {
                ref_position p{{wk, pawn}, {sq("a8")}};
                int info, plies;
                solved_value("kpk", p, side, &info, &plies);
                if (info != SOLVED_ILLEGAL) {
                    EXPECT_EQ(info, SOLVED_DRAW) << wk << " " << pawn;
                }
            }
    // King in front of its pawn on the sixth rank wins, whoever moves.
    expect_value("kpk", {sq("e6"), sq("e5")}, sq("e8"), 0, SOLVED_WHITE_MATES);
    expect_value("kpk", {sq("e6"), sq("e5")}, sq("e8"), 1, SOLVED_WHITE_MATES);
    // Opposition: king in front with the defender opposite, White to move, draws.
    expect_value("kpk", {sq("e5"), sq("e4")}, sq("e7"), 0, SOLVED_DRAW);
    expect_value("kpk", {sq("e5"), sq("e4")}, sq("e7"), 1, SOLVED_WHITE_MATES);
    // The pawn is lost: Black to move takes it.
    expect_value("kpk", {sq("h1"), sq("d5")}, sq("d6"), 1, SOLVED_DRAW);
    // Promotion wins: pawn on the seventh, king guarding the queening square.
    expect_value("kpk", {sq("c7"), sq("d7")}, sq("a1"), 0, SOLVED_WHITE_MATES);
    EXPECT_GT(longest(solve("p"), 0), 19);
}

TEST(SolverSlow, BishopAndKnightMate) {
    EXPECT_EQ(longest(solve("bn"), 0), 65); // mate in 33
}

TEST(Solver, StoredValuesAreConsistent) {
    // Every placement of one index carries one value (checked while the values are built).
    for (const char* e : {"kqk", "krk", "kbk", "knk", "kpk"})
        for (int side = 0; side < 2; side++) EXPECT_NO_THROW(stored_values(e, side)) << e;
}
