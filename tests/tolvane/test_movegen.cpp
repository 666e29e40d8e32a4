// Move generation: list contents, ordering scores, the capture list against the full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "make_move.h"
#include "movegen.h"
#include "search_tables.h"
#include "see.h"
#include "tolvane_test_support.h"

namespace {

using move_key = std::tuple<int, int, int>;

// The score is left out of the key, so the two lists are compared by their moves alone, whatever
// their order or ordering scores.
move_key key_of(const move_record& m) {
    return {m.from, m.to, m.type};
}

// Captures, en-passant captures and queen promotions of the full list.
std::set<move_key> expected_captures(const move_record* list, int count) {
    std::set<move_key> out;
    for (int i = 0; i < count; ++i) {
        const move_record& m = list[i];
        // A castling record is never counted as a capture; its to square may hold the mover's own
        // rook, which the occupancy test below would count.
        if (m.type == MOVE_CASTLE) continue;
        bool capture = board_piece[m.to] != NO_PIECE || m.type == MOVE_EN_PASSANT;
        // This relies on the rook, bishop and knight promotion types coming after
        // MOVE_PROMOTE_ROOK in value, so capturing under-promotions are left out while a quiet
        // queen promotion is kept.
        bool under   = m.type >= MOVE_PROMOTE_ROOK;
        if (m.type == MOVE_PROMOTE_QUEEN || (capture && !under)) out.insert(key_of(m));
    }
    return out;
}

} // namespace

// Four start positions, ten walks each, up to 60 random legal plies per walk; at every ply the
// capture list must equal the captures picked out of the full list.
TEST(MoveGen, CaptureListEqualsCapturesOfTheFullListAlongRandomWalks) {
    const char* starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    };
    std::mt19937 rng(7);
    int positions = 0;
    for (const char* fen : starts) {
        prepare_engine();
        for (int walk = 0; walk < 10; ++walk) {
            must_load(fen);
            for (int ply = 0; ply < 60; ++ply) {
                move_record list[MAX_MOVES], caps[MAX_MOVES];
                int count = generate_moves(list);
                int ncaps = generate_captures(caps);
                std::set<move_key> got;
                for (int i = 0; i < ncaps; ++i) {
                    EXPECT_TRUE(got.insert(key_of(caps[i])).second) << "duplicate capture";
                    // Exchange evaluation leaves the position as it was.
                    std::string before = current_fen();
                    // Both values of the last argument are tried, and neither call may change the
                    // position.
                    see(side_to_move, caps[i].to, caps[i].from, 0);
                    see(side_to_move, caps[i].to, caps[i].from, 1);
                    ASSERT_EQ(current_fen(), before);
                }
                ASSERT_EQ(got, expected_captures(list, count)) << current_fen();
                ++positions;
                std::vector<move_record> legal;
                // The generator gives pseudo-legal moves; a move is legal when make_move accepts
                // it, and it is undone at once.
                for (int i = 0; i < count; ++i)
                    if (make_move(list[i])) {
                        legal.push_back(list[i]);
                        unmake_move();
                    }
                // Mate or stalemate ends the walk early; the next walk reloads the start FEN.
                if (legal.empty()) break;
                // The chosen move is not undone, so the next ply continues from the new position.
                make_move(legal[rng() % legal.size()]);
            }
        }
    }
    // Checks that the walks were not mostly cut short by early mates.
    EXPECT_GT(positions, 1000);
}

// 22 generated records are 20 legal moves plus the two blocked castlings; generate_root_moves
// returns the 20 legal ones while root_move_count keeps 22.
TEST(MoveGen, StartPositionListsAndRootCount) {
    prepare_engine();
    must_load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    move_record list[MAX_MOVES];
    // Both castlings are generated (pieces in between) and refused by make_move.
    EXPECT_EQ(generate_moves(list), 22);
    EXPECT_EQ(generate_root_moves(), 20);
    EXPECT_EQ(root_move_count, 22);
    EXPECT_EQ(generate_captures(list), 0);
}

// The pawn on c7 (square 10) has c8 plus captures on b8 and d8: three targets times four pieces
// gives 12 records. The capture list keeps only the three queen promotions.
TEST(MoveGen, PawnOnSeventhWithTwoCapturesGivesTwelveRecords) {
    prepare_engine();
    must_load("1n1n3k/2P5/8/8/8/8/8/4K3 w - -");
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    int pawn  = 0;
    for (int i = 0; i < count; ++i)
        if (list[i].from == 10) ++pawn;
    EXPECT_EQ(pawn, 12);
    int q = generate_captures(list);
    EXPECT_EQ(q, 3);
    for (int i = 0; i < q; ++i) EXPECT_EQ(list[i].type, MOVE_PROMOTE_QUEEN);
}

// The knight on f7 reaches h8 (square 7) on the last rank, but its capture stays MOVE_NORMAL.
TEST(MoveGen, OnlyPawnsPromoteInTheCaptureList) {
    prepare_engine();
    must_load("4k2r/5N2/8/8/8/8/8/4K3 w - -");
    move_record list[MAX_MOVES];
    int count = generate_captures(list);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].to, 7);
    EXPECT_EQ(list[0].type, MOVE_NORMAL);
}

namespace {

// The quiescence flag picks the capture list instead of the full list, since the two lists score
// the same move differently.
struct score_case {
    const char* name;
    const char* fen;
    const char* move;
    bool quiescence;
    int score;
};

// clang-format off
const score_case score_cases[] = {
    //name                        position                           move     capture list  score
    {"pawn takes queen",          "4k3/8/8/3q4/4P3/8/8/4K3 w - -",   "e4d5",  false,        3000400},
    {"queen takes free pawn",     "4k3/8/8/3p4/8/8/8/3QK3 w - -",    "d1d5",  false,        2999996},
    {"knight takes guarded pawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - -", "e3d5",  false,        899999},
    {"same in quiescence",        "4k3/8/2p5/3p4/8/4N3/8/4K3 w - -", "e3d5",  true,         -1},
    {"queen promotion",           "4k3/P7/8/8/8/8/8/4K3 w - -",      "a7a8q", false,        4000000},
    {"knight promotion",          "4k3/P7/8/8/8/8/8/4K3 w - -",      "a7a8n", false,        2300000},
    {"rook promotion",            "4k3/P7/8/8/8/8/8/4K3 w - -",      "a7a8r", false,        2200000},
    {"bishop promotion",          "4k3/P7/8/8/8/8/8/4K3 w - -",      "a7a8b", false,        2100000},
    {"en passant in quiescence",  "4k3/8/8/3pP3/8/8/8/4K3 w - d6",   "e5d6",  true,         3000000},
    {"en passant is quiet",       "4k3/8/8/3pP3/8/8/8/4K3 w - d6",   "e5d6",  false,        0},
    {"quiet move history",        "4k3/8/8/8/8/8/8/4K1N1 w - -",     "g1f3",  false,        77},
    {"killer one",                "4k3/8/8/8/8/8/8/4K1N1 w - -",     "g1h3",  false,        2800000},
    {"killer two",                "4k3/8/8/8/8/8/8/4K1N1 w - -",     "g1e2",  false,        2600000},
    {"mate killer",               "4k3/8/8/8/8/8/8/4K1N1 w - -",     "e1d1",  false,        5000000},
};
// clang-format on

} // namespace

// Every row loads its own position and puts the same history entry (from 62 to 45, g1 to f3) and
// the same three killers in place before generating. The rows show that a capture and an en
// passant score differently in the two lists: the guarded knight capture gets 899999 in the full
// list and -1 in the capture list, and the en passant gets 0 and 3000000.
TEST(MoveGen, OrderingScoreTable) {
    for (const score_case& c : score_cases) {
        SCOPED_TRACE(c.name);
        prepare_engine();
        must_load(c.fen);
        history_table[62][45] = 77;             // g1f3
        killer1[0]            = {0, 62, 47, 1}; // g1h3
        killer2[0]            = {0, 62, 52, 1}; // g1e2
        mate_killer[0]        = {0, 60, 59, 1}; // e1d1
        move_record list[MAX_MOVES];
        int count     = c.quiescence ? generate_captures(list) : generate_moves(list);
        move_record m = find_in(list, count, c.move);
        // find_in gives no_move when the text is not in the list, so this check stops a missing
        // move from being compared by its empty score.
        EXPECT_FALSE(same_move(m, no_move));
        EXPECT_EQ(m.score, c.score);
        // Killers are cleared after each row so that they cannot reach the next row's position.
        killer1[0] = killer2[0] = mate_killer[0] = no_move;
    }
}

// The king on b1 (57) takes the knight on a1 (56), a one-file step that both generators must
// produce.
TEST(MoveGen, KingOnFileBTakesOnFileAInBothLists) {
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/nK6 w - -");
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    EXPECT_FALSE(same_move(find_in(list, count, "b1a1"), no_move));
    count = generate_captures(list);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].from, 57);
    EXPECT_EQ(list[0].to, 56);
}
