// Tests of the node searches: mates with their distance, draws, the fifty-move scaling,
// quiescence mates and legal principal variations.
#include "search_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool is_legal_move(ChessPosition& position, Move const& m) {
    MoveGenerator generator(search_tables());
    MoveList list;
    generator.generate_moves(position, list);
    for (Move const& g : list)
        if (g == m) return true;
    return false;
}

// Plays the line on the position (each move must be legal) and takes it back; true when the
// line ends in checkmate.
bool play_line(ChessPosition& position, PrincipalVariation const& line, std::string& error) {
    int made  = 0;
    bool mate = false;
    for (Move const& m : line) {
        if (!is_legal_move(position, m)) {
            error = "illegal move " + m.algebraic(false) + " at " + std::to_string(made);
            break;
        }
        position.make_move(m);
        ++made;
    }
    if (error.empty()) {
        MoveGenerator generator(search_tables());
        MoveList list;
        generator.generate_moves(position, list);
        mate = list.size() == 0 && position.check();
    }
    for (int i = 0; i < made; ++i) position.unmake_move();
    return mate;
}

struct MateCase {
    const char* fen;
    int moves;    // the shortest mate by the side to move, in moves
    int found_by; // the iteration by which this search knows it (reductions can delay it)
};

// Shortest mates, checked against an independent engine searching far deeper.
const MateCase mate_cases[] = {
    // clang-format off
    // position                               mate in  found by iteration
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",     1,       1},
    {"k7/8/1K6/8/8/8/8/7R w - - 0 1",         1,       1},
    {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1",        2,       3},
    {"7k/8/8/8/5K2/8/6Q1/8 w - - 0 1",        3,       7},
    {"8/8/8/8/8/5k2/8/5KQ1 w - - 0 1",        4,       7},
    {"7k/8/8/4K3/8/8/8/6R1 w - - 0 1",        4,       9},
    // clang-format on
};

// Deepens until a mate within the searched depth is known (the stop rule of iterative
// deepening); the mate must have its true distance, and its line must end in checkmate.
TEST(Search, MateInNWithItsDistance) {
    for (auto const& c : mate_cases) {
        SCOPED_TRACE(c.fen);
        Rig s(c.fen);
        int plies = 2 * c.moves - 1;
        s.analysis->prepare_search();
        int score = 0, depth = 0;
        while (depth < plies + 8 && std::abs(score) < Analysis::mate_score - depth)
            score = s.analysis->fixed_depth_search(++depth);
        EXPECT_EQ(score, Analysis::mate_score - plies) << "at depth " << depth;
        EXPECT_GE(depth, plies); // the stop rule: a mate within the searched depth
        EXPECT_LE(depth, c.found_by);
        PrincipalVariation const& line = s.analysis->root_line();
        EXPECT_EQ(line.size(), plies);
        std::string error;
        EXPECT_TRUE(play_line(s.position, line, error)) << line.str();
        EXPECT_EQ(error, "");
        EXPECT_TRUE(s.analysis->best_move() == line[0]);
    }
}

TEST(Search, MatedSideSeesItsDistance) {
    Rig s("7k/5K2/8/8/8/8/8/1R6 b - - 0 1");
    EXPECT_EQ(s.search(2), 2 - Analysis::mate_score);
}

TEST(Search, RootWithoutMoves) {
    Rig mated("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(mated.search(3), -Analysis::mate_score);
    Rig stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(stalemate.search(3), 0);
    EXPECT_EQ(stalemate.analysis->root_line().size(), 0);
}

TEST(Search, QuiescenceMateKeepsItsDistance) {
    // Rxa8 mates: the child is mated at ply 1, which the root sees as 30000 - 1.
    Rig s("r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    s.analysis->prepare_search();
    EXPECT_EQ(s.analysis->quiescence(-Analysis::infinity, Analysis::infinity, 0),
              Analysis::mate_score - 1);
    EXPECT_EQ(s.search(1), Analysis::mate_score - 1);
}

TEST(Search, PerpetualCheckSavesTheDraw) {
    // White is material down but checks for ever on g5 and f6; with a pawn on g7 it cannot.
    Rig blocked("5rk1/5ppp/8/8/rr6/8/3Q2PP/7K w - - 0 1");
    EXPECT_LT(blocked.search(5), -300);
    Rig deep("5rk1/5p1p/8/8/rr6/8/3Q2PP/7K w - - 0 1");
    EXPECT_EQ(deep.search(5), 0);
    EXPECT_EQ(deep.analysis->best_move().algebraic(false), "d2g5");
    std::string error;
    play_line(deep.position, deep.analysis->root_line(), error);
    EXPECT_EQ(error, "");
}

TEST(Search, FiftyMoveCountChangesTheScore) {
    Rig fresh("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    Rig old("4k3/8/8/8/8/8/8/3QK3 w - - 99 80");
    EXPECT_GT(fresh.search(3), 800);
    EXPECT_EQ(old.search(3), 0);
}

// The horizon score is scaled by min(1, 1 - (d - 50) x 0.02) for d plies since the last pawn move
// or capture, and stays 0 beyond 100 plies instead of changing sign.
TEST(Search, HorizonScoreScaling) {
    struct {
        int plies;
        double factor;
    } const cases[] = {{0, 1.0},   {50, 1.0},  {51, 0.98}, {75, 0.5},
                       {99, 0.02}, {100, 0.0}, {120, 0.0}};
    Rig base("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    PrincipalVariation line;
    int q = base.analysis->pv_search(0, -Analysis::infinity, Analysis::infinity, line);
    ASSERT_GT(q, 300);
    for (auto const& c : cases) {
        Rig r("4k3/8/8/8/8/8/8/3QK3 w - - " + std::to_string(c.plies) + " 90");
        int s = r.analysis->pv_search(0, -Analysis::infinity, Analysis::infinity, line);
        EXPECT_EQ(s, static_cast<int>(q * c.factor)) << c.plies;
    }
    Rig stale("4k3/8/8/8/8/8/8/3QK3 w - - 120 90");
    EXPECT_EQ(stale.analysis->nullwindow_search(0, 500, 501), 0);
}

TEST(Search, RepeatedSearchCountsTheSameNodes) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    Rig a(fen);
    int score_a      = a.search(4);
    uint64_t nodes_a = a.analysis->get_node_count();
    Rig b(fen);
    int score_b = b.search(4);
    EXPECT_EQ(score_a, score_b);
    EXPECT_EQ(nodes_a, b.analysis->get_node_count());
    EXPECT_GT(nodes_a, 0u);
    std::string error;
    play_line(a.position, a.analysis->root_line(), error);
    EXPECT_EQ(error, "");
}

} // namespace
