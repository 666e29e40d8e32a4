// Tests of move ordering, exchange evaluation, extensions and the table paths of the searches.
#include "search_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

struct SeeCase {
    const char* fen;
    const char* move;
    int see;
};

const SeeCase see_cases[] = {
    // clang-format off
    // position                                  move    exchange
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1",        "e4d5", 300},   // PxN, nothing recaptures
    {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1",      "e4d5", 200},   // PxN, PxP
    {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1",      "e3d5", -200},  // NxP, PxN
    {"4k3/8/2p5/3p4/8/4N3/3R4/3RK3 w - - 0 1",   "e3d5", -100},  // NxP, PxN, RxP
    {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1",      "d2d5", 100},   // RxP, RxR, RxR
    {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",         "b7b8q", -100}, // the new queen is taken
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",          "b7b8q", 800},  // promotion bonus
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1",           "a1a8", 0},     // no capture
    // clang-format on
};

TEST(Ordering, ExchangeEvaluationTable) {
    for (auto const& c : see_cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Rig s(c.fen);
        std::string before = s.position.fen();
        EXPECT_EQ(s.analysis->see(s.move(c.move)), c.see);
        EXPECT_EQ(s.position.fen(), before);
    }
}

struct ClassCase {
    const char* move;
    xmove_t cls;
};

TEST(Ordering, ClassesAndSort) {
    // Hash move Kd1; killer Ng4 (also the best history move); history on Nc2.
    Rig s("r6k/1P6/2p5/3p1n2/4P3/4N3/8/4K3 w - - 0 1");
    Move hash = s.move("e1d1");
    s.analysis->search_tables().killer.set_killer(0, s.move("e3g4"));
    s.analysis->historytable().value(s.move("e3g4")) = 50;
    s.analysis->historytable().value(s.move("e3c2")) = 10;
    MoveList list                                    = s.legal_moves();
    int n                                            = list.size();
    s.analysis->localsort(list, 1, false, hash);
    ASSERT_EQ(list.size(), n);
    const ClassCase cases[] = {
        // clang-format off
        {"e1d1",  hashtable_move},
        {"b7a8q", good_capture},     // pawn takes rook
        {"e4f5",  good_capture},     // PxN without an exchange test
        {"e4d5",  good_capture},     // PxP
        {"e3f5",  good_capture},     // NxN
        {"e3d5",  losing_capture},   // NxP defended by a pawn
        {"e3g4",  killer},           // killer wins over history
        {"e3c2",  historical_move2}, // second best history after the killer
        {"e3c4",  bad_move},         // to a square a black pawn attacks
        {"b7b8q", xnormal_move},     // losing queen promotion: like a quiet move
        {"e3g2",  xnormal_move},
        // clang-format on
    };
    for (auto const& c : cases) {
        Move m    = s.move(c.move);
        int found = -1;
        for (int i = 0; i < list.size(); ++i)
            if (list[i] == m) found = i;
        ASSERT_GE(found, 0) << c.move;
        EXPECT_EQ(list[found].xcode(), c.cls) << c.move;
    }
    for (int i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].xcode(), list[i].xcode()) << i;
    EXPECT_TRUE(list[0] == hash);

    // A winning queen promotion is class 2; a list of one move is left as it is.
    Rig p("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    MoveList promo = p.legal_moves();
    p.analysis->localsort(promo, 1, false, Move());
    EXPECT_EQ(promo[0].xcode(), promotion);
    EXPECT_EQ(promo[0].algebraic(false), "b7b8q");
    Rig one("7k/8/8/8/8/8/r7/K1r5 w - - 0 1");
    MoveList single = one.legal_moves();
    ASSERT_EQ(single.size(), 1);
    one.analysis->localsort(single, 1, false, single[0]);
    EXPECT_EQ(single[0].xcode(), xnormal_move);
}

// The sort leaves moves of equal class in the order that the full exchange scans leave them:
// compared with those scans on lists of classes drawn from a fixed generator, each move marked
// by its place in the list.
TEST(Ordering, ExchangeSortMatchesFullScans) {
    uint32_t seed = 12345;
    auto next     = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 2000; ++round) {
        int const n       = static_cast<int>(next() % 100);
        unsigned const hi = 1 + next() % (no_xmove_t + 1); // few or many distinct classes
        Move buffer[MoveList::capacity], expected[MoveList::capacity];
        MoveList list(buffer);
        list.set_size(n);
        for (int i = 0; i < n; ++i) {
            list[i] = Move::from_word(static_cast<uint32_t>(i));
            list[i].xcode(static_cast<xmove_t>(next() % hi));
            expected[i] = list[i];
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (expected[j].xcode() < expected[i].xcode()) std::swap(expected[i], expected[j]);
        Analysis::exchange_sort(list);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(list[i].word(), expected[i].word()) << round << " " << i;
    }
}

TEST(Ordering, MateThreatProbe) {
    // After Kg6 Black, were it to pass, is mated by Rf8: class 1 once the probe sees one move
    // deep (depth 6). At depth 5 the probe only reaches quiescence and finds nothing.
    for (int depth : {5, 6}) {
        Rig s("7k/8/8/5K2/8/8/8/5R2 w - - 0 1");
        MoveList list = s.legal_moves();
        s.analysis->set_iteration(depth);
        s.analysis->localsort(list, depth, true, Move());
        int classed = 0;
        for (Move const& m : list)
            if (m.xcode() == mate_attack) ++classed;
        EXPECT_EQ(classed, depth == 6 ? 1 : 0) << depth;
        if (depth == 6) {
            EXPECT_EQ(list[0].algebraic(false), "f5g6");
        }
        EXPECT_EQ(s.analysis->ply(), 0);
    }
}

TEST(Ordering, IidsortLiftsTheFirstMoveThatBeatsAlpha) {
    // Only Nxd5 (winning the queen) beats alpha = 0 at depth 5 / 2 - 2 = 0 (quiescence).
    Rig s("4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1");
    MoveList list = s.legal_moves();
    Move capture  = s.move("c3d5");
    int k         = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == capture) k = i;
    ASSERT_EQ(k, 0); // captures come first from the generator: put it last
    for (int i = 0; i + 1 < list.size(); ++i) std::swap(list[i], list[i + 1]);
    MoveList before = list;
    std::string fen = s.position.fen();
    s.analysis->iidsort(list, 5, 0, Analysis::infinity);
    EXPECT_TRUE(list[0] == before[0]);
    EXPECT_TRUE(list[1] == capture);
    for (int i = 2; i < list.size(); ++i) EXPECT_TRUE(list[i] == before[i - 1]) << i;
    EXPECT_EQ(s.position.fen(), fen);
    EXPECT_EQ(s.analysis->ply(), 0);
    // Below depth 4 nothing moves.
    MoveList shallow = before;
    s.analysis->iidsort(shallow, 3, 0, Analysis::infinity);
    for (int i = 0; i < shallow.size(); ++i) EXPECT_TRUE(shallow[i] == before[i]) << i;
}

struct ExtendCase {
    const char* what;
    const char* fen;
    const char* move;
    int iteration;
    int extension;
};

const ExtendCase extend_cases[] = {
    // clang-format off
    // what                             position                               move    iter ext
    {"check, exchange not lost",        "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",      "a1a8",  0,   1},
    {"no extension past iteration + 8", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",      "a1a8",  -9,  0},
    {"at iteration + 8 still",          "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",      "a1a8",  -8,  1},
    {"check losing the rook",           "4k3/2n5/8/8/8/8/8/R3K3 w - - 0 1",    "a1a8",  0,   0},
    {"white pawn to the eighth rank",   "8/P6k/8/8/8/8/8/4K3 w - - 0 1",       "a7a8q", 0,   1},
    {"black pawn to the third rank",    "4k3/8/8/8/4p3/8/8/K7 b - - 0 1",      "e4e3",  0,   1},
    {"black pawn to the first rank",    "4k3/8/8/8/8/K7/4p3/8 b - - 0 1",      "e2e1n", 0,   0},
    {"quiet move",                      "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",      "a1a2",  0,   0},
    // clang-format on
};

TEST(Extensions, ExtendTable) {
    for (auto const& c : extend_cases) {
        SCOPED_TRACE(c.what);
        Rig s(c.fen);
        s.analysis->set_iteration(c.iteration);
        MoveList list = s.legal_moves();
        ASSERT_GT(list.size(), 1);
        Move m = s.move(c.move);
        for (Move const& g : list)
            if (g == m) m = g; // the generated move, with its check bit
        EXPECT_EQ(s.analysis->extend(list, m), c.extension);
    }
    // The only legal move is extended.
    Rig one("7k/8/8/8/8/8/r7/K1r5 w - - 0 1");
    MoveList single = one.legal_moves();
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(one.analysis->extend(single, single[0]), 1);
}

struct PruneCase {
    const char* what;
    const char* move; // in the position below
    int index, depth, ply;
    bool in_check;
    int e, alpha;
    bool pruned;
};

const PruneCase prune_cases[] = {
    // clang-format off
    // what                                  move    index depth ply check  e     alpha pruned
    {"late quiet move, e far above alpha",   "e3g4", 7,    2,    6,  false, 900,  0,    true},
    {"one index earlier",                    "e3g4", 6,    2,    6,  false, 900,  0,    false},
    {"late only from ply 5",                 "e3g4", 7,    2,    4,  false, 900,  0,    false},
    {"depth 3: from index 11",               "e3g4", 11,   3,    5,  false, 900,  0,    true},
    {"depth 4: index 10 kept",               "e3g4", 10,   4,    5,  false, 900,  0,    false},
    {"depth 5: never late",                  "e3g4", 40,   5,    9,  false, -900, 0,    false},
    {"futile at depth 1: alpha - 100",       "e3g4", 0,    1,    0,  false, -100, 0,    true},
    {"not futile: alpha - 99",               "e3g4", 0,    1,    0,  false, -99,  0,    false},
    {"futile at depth 2: alpha - 500",       "e3g4", 0,    2,    0,  false, -500, 0,    true},
    {"not futile at depth 2: alpha - 499",   "e3g4", 0,    2,    0,  false, -499, 0,    false},
    {"futile at depth 3: alpha - 900",       "e3g4", 0,    3,    0,  false, -900, 0,    true},
    {"no futility at depth 4",               "e3g4", 0,    4,    0,  false, -9000, 0,   false},
    {"in check nothing is pruned",           "e3g4", 7,    2,    6,  true,  -900, 0,    false},
    {"captures are never pruned",            "e3d5", 7,    2,    6,  false, -900, 0,    false},
    {"promotions are never pruned",          "b7b8q", 7,   2,    6,  false, -900, 0,    false},
    // clang-format on
};

TEST(Pruning, LateMoveAndFutilityTable) {
    Rig s("r6k/1P6/2p5/3p1n2/4P3/4N3/8/4K3 w - - 0 1");
    for (auto const& c : prune_cases) {
        SCOPED_TRACE(c.what);
        Move m = s.move(c.move);
        EXPECT_EQ(Analysis::pruned(m, c.index, c.depth, c.ply, c.in_check, c.e, c.alpha), c.pruned);
    }
    // A quiet move that gives check is never pruned.
    Rig r("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Move check;
    for (Move const& g : r.legal_moves())
        if (g.algebraic(false) == "a1a8") check = g;
    ASSERT_TRUE(check.check());
    EXPECT_FALSE(Analysis::pruned(check, 9, 1, 8, false, -900, 0));
}

struct ReductionCase {
    const char* what;
    xmove_t cls;
    int index, depth, ext;
    int pv_r, nw_r; // in a principal-variation and in a null-window node
};

const ReductionCase reduction_cases[] = {
    // clang-format off
    // what                              class           index depth ext pv  null window
    {"quiet move, depth 5, index 7",     xnormal_move,   7,    5,    0,  1,  2},
    {"first move still loses a ply",     xnormal_move,   0,    5,    0,  0,  1},
    {"depth 5, index 13",                bad_move,       13,   5,    0,  2,  3},
    {"counter moves are reduced",        counter_move,   7,    5,    0,  1,  2},
    {"good captures are not",            good_capture,   30,   9,    0,  0,  0},
    {"killers are not",                  killer,         30,   9,    0,  0,  0},
    {"extended moves are not",           xnormal_move,   30,   9,    1,  0,  0},
    {"depth and index past the table",   xnormal_move,   300,  120,  0,  21, 22},
    // clang-format on
};

TEST(Reductions, LateMoveReductionTable) {
    Rig s("r6k/1P6/2p5/3p1n2/4P3/4N3/8/4K3 w - - 0 1");
    for (auto const& c : reduction_cases) {
        SCOPED_TRACE(c.what);
        Move m = s.move("e3g4");
        m.xcode(c.cls);
        EXPECT_EQ(s.analysis->reduction(m, c.index, c.depth, c.ext, true), c.pv_r);
        EXPECT_EQ(s.analysis->reduction(m, c.index, c.depth, c.ext, false), c.nw_r);
    }
    // Neither checks nor moves out of check are reduced.
    Rig r("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    for (Move const& g : r.legal_moves()) {
        if (g.algebraic(false) == "a1a8") {
            EXPECT_TRUE(g.check());
            EXPECT_EQ(r.analysis->reduction(g, 30, 9, 0, false), 0);
        }
    }
    Rig check("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    MoveList evasions = check.legal_moves();
    EXPECT_EQ(check.analysis->reduction(evasions[0], 30, 9, 0, false), 0);
}

TEST(Search, StoredExactScoreEndsANullWindowNode) {
    Rig s("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    s.analysis->put_in_tt(exact_value, 9, 123, Move(), 1);
    EXPECT_EQ(s.analysis->nullwindow_search(3, 500, 501), 123);
    EXPECT_EQ(s.analysis->get_node_count(), 1u);
    // The principal-variation search never takes a stored score.
    PrincipalVariation line;
    EXPECT_NE(s.analysis->pv_search(3, -Analysis::infinity, Analysis::infinity, line), 123);
}

TEST(Search, OnlyMoveFromTheTableIsNoStalemate) {
    // Kxa2 is White's only move; given as the hash move it leaves the list empty.
    Rig s("7k/8/8/8/8/8/r7/K1r5 w - - 0 1");
    ASSERT_EQ(s.legal_moves().size(), 1);
    s.analysis->put_in_tt(upper_bound, 0, 0, s.legal_moves()[0], 1);
    EXPECT_EQ(s.analysis->nullwindow_search(2, -100, -99), -100);
    // Without the table entry the same node is searched from its list.
    Rig plain("7k/8/8/8/8/8/r7/K1r5 w - - 0 1");
    EXPECT_EQ(plain.analysis->nullwindow_search(2, -100, -99), -100);
    Rig stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(stalemate.analysis->nullwindow_search(2, -100, -99), 0);
}

TEST(Search, StopAndNodeLimit) {
    Rig s("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    s.analysis->set_action(stop_search);
    PrincipalVariation line;
    EXPECT_EQ(s.analysis->pv_search(6, -7, 9, line), -7);
    EXPECT_EQ(line.size(), 0);
    std::string before = s.position.fen();
    Rig limited("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    limited.analysis->set_nodes(1000);
    for (int d = 1; d <= 8; ++d) limited.analysis->fixed_depth_search(d);
    EXPECT_EQ(limited.analysis->get_action(), stop_search);
    EXPECT_EQ(limited.analysis->get_node_count(), 1000u);
    EXPECT_EQ(limited.position.fen(), before); // every move was taken back
    EXPECT_EQ(limited.analysis->ply(), 0);
}

} // namespace
