// Make and unmake: incremental state along random walks, castling and en-passant legality.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "attacks.h"
#include "hash_keys.h"
#include "make_move.h"
#include "move_input.h"
#include "movegen.h"
#include "see.h"
#include "tolvane_test_support.h"

namespace {

struct walk_start {
    const char* fen;
    bool fischer;
};

// Standard positions with castling, promotions and en passant, and Fischer positions given with
// file letters.
const walk_start walk_starts[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", false},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -", true},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe -", true},
    {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb -", true},
};

// Everything incremental equals a recomputation from the board.
void expect_state_from_scratch() {
    EXPECT_EQ(hash_key, position_key());
    int counts[2][5] = {}, material[2] = {0, 0}, pawns[2] = {0, 0};
    // Values per piece kind; pawns (kind 0) are summed at 100 each into pawn_material instead, and
    // kings are only checked against king_square.
    static const int values[5] = {0, 325, 325, 500, 975};
    for (int sq = 0; sq < 64; ++sq) {
        int c = board_color[sq], k = board_piece[sq];
        if (c == NO_COLOR) continue;
        if (k == KING) {
            EXPECT_EQ(king_square[c], sq);
            continue;
        }
        ++counts[c][k];
        if (k == PAWN)
            pawns[c] += 100;
        else
            material[c] += values[k];
    }
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 5; ++k) EXPECT_EQ(piece_counts[c][k], counts[c][k]);
        EXPECT_EQ(piece_material[c], material[c]);
        EXPECT_EQ(pawn_material[c], pawns[c]);
    }
    EXPECT_EQ(side_to_move_in_check(), in_check(side_to_move)) << "recorded check";
    // The side that just moved may never be left in check.
    EXPECT_EQ(in_check(1 - side_to_move), 0);
    EXPECT_TRUE(position_is_consistent());
}

} // namespace

TEST(MakeMove, RandomWalksKeepIncrementalStateExact) {
    // A fixed seed makes the walks reproducible.
    std::mt19937 rng(20261215);
    for (const walk_start& start : walk_starts) {
        SCOPED_TRACE(start.fen);
        for (int walk = 0; walk < 12; ++walk) {
            prepare_engine(start.fischer);
            must_load(start.fen);
            std::string initial_fen = current_fen();
            uint64_t initial_key    = hash_key;
            std::vector<std::string> fens;
            // Up to 80 plies; each ply first tries every generated move with make and unmake, then
            // plays one legal move at random.
            for (int ply = 0; ply < 80; ++ply) {
                move_record list[MAX_MOVES];
                int count = generate_moves(list);
                std::vector<move_record> legal;
                std::string before = current_fen();
                uint64_t key       = hash_key;
                for (int i = 0; i < count; ++i) {
                    // make_move returns 0 for moves it refuses, and a refused move must not grow
                    // the history.
                    int len          = game_history_len;
                    uint64_t forward = key_after_move(list[i]);
                    bool plain = list[i].type == MOVE_NORMAL || list[i].type == MOVE_DOUBLE_STEP;
                    if (make_move(list[i])) {
                        legal.push_back(list[i]);
                        EXPECT_EQ(game_history_len, len + 1);
                        // key_after_move must predict the new key for normal and double-step
                        // moves; for other types the test expects it to return the current key
                        // unchanged.
                        EXPECT_EQ(forward, plain ? hash_key : key) << "key_after_move";
                        expect_state_from_scratch();
                        unmake_move();
                    } else {
                        EXPECT_EQ(game_history_len, len);
                    }
                    // ASSERT because once a restore fails every later check would fail as well.
                    ASSERT_EQ(current_fen(), before);
                    ASSERT_EQ(hash_key, key);
                }
                // With no legal move the walk stops and unwinds from there.
                if (legal.empty()) break;
                // The position before each played move is kept so the unwinding can check every
                // step in reverse.
                fens.push_back(before);
                ASSERT_EQ(make_move(legal[rng() % legal.size()]), 1);
                expect_state_from_scratch();
            }
            // i-- > 0 tests before decrementing, so the unsigned index runs from size-1 down to 0
            // without wrapping.
            for (size_t i = fens.size(); i-- > 0;) {
                unmake_move();
                ASSERT_EQ(current_fen(), fens[i]);
                expect_state_from_scratch();
            }
            EXPECT_EQ(current_fen(), initial_fen);
            EXPECT_EQ(hash_key, initial_key);
            // Unwinding all plies must bring both the history length and search_ply back to zero.
            EXPECT_EQ(game_history_len, 0);
            EXPECT_EQ(search_ply, 0);
        }
    }
}

namespace {

struct legality_case {
    const char* name;
    bool fischer;
    const char* fen;
    const char* move; // coordinate text; castling as king to destination or king takes rook
    int made;
    const char* after; // position after the move when made
};

// clang-format off
const legality_case legality_cases[] = {
    //name                         fischer  position                          move     made  position after
    // after
    {"castle short",               false,   "4k3/8/8/8/8/8/8/R3K2R w KQ -",   "e1g1",  1,    "4k3/8/8/8/8/8/8/R4RK1 b - -"},
    {"castle long",                false,   "4k3/8/8/8/8/8/8/R3K2R w KQ -",   "e1c1",  1,    "4k3/8/8/8/8/8/8/2KR3R b - -"},
    {"black castle long",          false,   "r3k2r/8/8/8/8/8/8/4K3 b kq -",   "e8c8",  1,    "2kr3r/8/8/8/8/8/8/4K3 w - -"},
    {"through attacked f1",        false,   "4kr2/8/8/8/8/8/8/R3K2R w KQ -",  "e1g1",  0,    nullptr},
    {"into attacked g1",           false,   "4k1r1/8/8/8/8/8/8/R3K2R w KQ -", "e1g1",  0,    nullptr},
    {"out of check short",         false,   "4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1g1",  0,    nullptr},
    {"out of check long",          false,   "4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1c1",  0,    nullptr},
    {"b1 attacked is allowed",     false,   "1r2k3/8/8/8/8/8/8/R3K3 w Q -",   "e1c1",  1,    "1r2k3/8/8/8/8/8/8/2KR4 b - -"},
    {"piece between",              false,   "4k3/8/8/8/8/8/8/R3K1NR w KQ -",  "e1g1",  0,    nullptr},
    {"knight on b1",               false,   "4k3/8/8/8/8/8/8/RN2K2R w KQ -",  "e1c1",  0,    nullptr},
    {"king takes own rook",        false,   "4k3/8/8/8/8/8/8/R3K2R w KQ -",   "e1h1",  1,    "4k3/8/8/8/8/8/8/R4RK1 b - -"},
    {"no right",                   false,   "4k3/8/8/8/8/8/8/R3K2R w Q -",    "e1g1",  0,    nullptr},
    {"en passant",                 false,   "4k3/8/8/KPp5/8/8/8/8 w - c6",    "b5c6",  1,    "4k3/8/2P5/K7/8/8/8/8 b - -"},
    {"en passant rank pin",        false,   "4k3/8/8/KPp4r/8/8/8/8 w - c6",   "b5c6",  0,    nullptr},
    {"en passant pinned capturer", false,   "4k3/2b5/8/4Pp2/8/8/7K/8 w - f6", "e5f6",  0,    nullptr},
    {"en passant opens diagonal",  false,   "4k3/3b4/8/4Pp2/8/7K/8/8 w - f6", "e5f6",  0,    nullptr},
    {"en passant ends check",      false,   "8/8/8/2pP4/1K6/8/8/7k w - c6",   "d5c6",  1,    "8/8/2P5/8/1K6/8/8/7k b - -"},
    {"black en passant",           false,   "4k3/8/8/8/3Pp3/8/8/4K3 b - d3",  "e4d3",  1,    "4k3/8/8/8/8/3p4/8/4K3 w - -"},
    {"promotion with capture",     false,   "1r2k3/P7/8/8/8/8/8/4K3 w - -",   "a7b8n", 1,    "1N2k3/8/8/8/8/8/8/4K3 b - -"},
    {"960 king f1 rook g1",        true,    "1k6/8/8/8/8/8/8/5KR1 w G -",     "f1g1",  1,    "1k6/8/8/8/8/8/8/5RK1 b - -"},
    {"960 king already on g1",     true,    "1k6/8/8/8/8/8/8/6KR w H -",      "g1h1",  1,    "1k6/8/8/8/8/8/8/5RK1 b - -"},
    {"960 king and rook swap",     true,    "1k6/8/8/8/8/8/8/2RK4 w C -",     "d1c1",  1,    "1k6/8/8/8/8/8/8/2KR4 b - -"},
    {"960 king on c1 stays",       true,    "1k6/8/8/8/8/8/8/R1K5 w A -",     "c1a1",  1,    "1k6/8/8/8/8/8/8/2KR4 b - -"},
    {"960 b1 blocked",             true,    "1k6/8/8/8/8/8/8/RNK5 w A -",     "c1a1",  0,    nullptr},
    {"960 king b1 long",           true,    "1k6/8/8/8/8/8/8/RK6 w A -",      "b1a1",  1,    "1k6/8/8/8/8/8/8/2KR4 b - -"},
    {"960 transit attacked",       true,    "3r1k2/8/8/8/8/8/8/1K5R w H -",   "b1h1",  0,    nullptr},
    {"960 rook uncovers g1",       true,    "1k4r1/8/8/8/8/8/8/5KR1 w G -",   "f1g1",  0,    nullptr},
    {"960 rook destination taken", true,    "1k6/8/8/8/8/8/8/4KBR1 w G -",    "e1g1",  0,    nullptr},
    {"960 black long",             true,    "1rk5/8/8/8/8/8/8/6K1 b b -",     "c8b8",  1,    "2kr4/8/8/8/8/8/8/6K1 w - -"},
    {"960 e1g1 is a king move",    true,    "4k3/8/8/8/8/8/8/4K2R w H -",     "e1g1",  0,    nullptr},
};
// clang-format on

} // namespace

TEST(MakeMove, CastlingAndEnPassantLegalityTable) {
    for (const legality_case& c : legality_cases) {
        SCOPED_TRACE(c.name);
        prepare_engine(c.fischer);
        must_load(c.fen);
        std::string before = current_fen();
        uint64_t key       = hash_key;
        testing::internal::CaptureStdout();
        // In Fischer mode castling is written as king takes rook, so e1g1 with the rook on h1 is a
        // two-square king move and is refused; b1 under attack still allows long castling.
        int made = parse_and_make_move(c.move);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(made, c.made);
        if (made) {
            EXPECT_EQ(current_fen(), c.after);
            expect_state_from_scratch();
            unmake_move();
        }
        EXPECT_EQ(current_fen(), before);
        EXPECT_EQ(hash_key, key);
        // Each case must leave no history after an unmake or a refusal.
        EXPECT_EQ(game_history_len, 0);
    }
}

TEST(MakeMove, FiftyCounterAndRefusedMoveLeaveNoTrace) {
    prepare_engine();
    must_load("4k3/8/8/8/8/8/4P3/4K1N1 w - -");
    ASSERT_TRUE(parse_and_make_move("g1f3"));
    // Knight and king moves count the fifty counter up; the pawn double step resets it to 0 and
    // sets e3 (44) as en-passant square.
    EXPECT_EQ(fifty_counter, 1);
    ASSERT_TRUE(parse_and_make_move("e8d8"));
    EXPECT_EQ(fifty_counter, 2);
    ASSERT_TRUE(parse_and_make_move("e2e4"));
    EXPECT_EQ(fifty_counter, 0);
    EXPECT_EQ(ep_square, 44);
    unmake_move();
    // Unmaking restores both the counter and the absence of an en-passant square.
    EXPECT_EQ(fifty_counter, 2);
    EXPECT_EQ(ep_square, -1);
}

TEST(MakeMove, FullHistoryRefusesFurtherMoves) {
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/4K1N1 w - -");
    const char* cycle[4] = {"g1f3", "e8d8", "f3g1", "d8e8"};
    int made             = 0;
    // The four moves bring back the same position every cycle, and the repetitions don't stop
    // make_move from filling the history.
    while (game_history_len < MAX_GAME_HISTORY) {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(parse_and_make_move(cycle[made % 4]));
        testing::internal::GetCapturedStdout();
        ++made;
    }
    EXPECT_EQ(made, MAX_GAME_HISTORY);
    std::string before = current_fen();
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    ASSERT_GT(count, 0);
    // Once the history is full every generated move is refused and the position stays.
    for (int i = 0; i < count; ++i) EXPECT_EQ(make_move(list[i]), 0);
    EXPECT_EQ(current_fen(), before);
    EXPECT_EQ(game_history_len, MAX_GAME_HISTORY);
    move_record last = game_history[MAX_GAME_HISTORY - 1].move;
    unmake_move();
    // One unmake frees an entry, so the last move can be made again.
    EXPECT_EQ(make_move(last), 1);
}
