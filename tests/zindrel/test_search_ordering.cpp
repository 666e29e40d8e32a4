// Tests of move ordering, exchange evaluation, extensions and the table paths of the searches.
#include "search_rig.h"

#include <gtest/gtest.h>

#include <string>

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
