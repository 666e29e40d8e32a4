// Attack tests: rays, edges, pawns, knights and kings.
#include <gtest/gtest.h>

#include <random>

#include "attacks.h"
#include "make_move.h"
#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

// One row of the attack table: a position, the square asked about, the colour that owns it, and
// the expected results of square_attacked and square_attacked_no_king. The two expectations differ
// only in "next to enemy king", where the black king on d2 touches e1 and counts only for the
// first.
struct attack_case {
    const char* name;
    const char* fen;
    const char* square;
    int defender;
    int attacked;
    int attacked_no_king;
};

// clang-format off
const attack_case attack_cases[] = {
    //name                     position                       square  defender  attacked  without king
    {"queen on diagonal",      "7k/8/8/8/8/2q5/8/K7 w - -",   "a1",   WHITE,    1,        1},
    {"diagonal blocked",       "7k/8/8/8/8/2q5/1P6/K7 w - -", "a1",   WHITE,    0,        0},
    {"blocked by enemy piece", "7k/8/8/8/8/2q5/1n6/K7 w - -", "a1",   WHITE,    0,        0},
    {"pawn d7 checks e8",      "4k3/3P4/8/8/8/8/8/4K3 b - -", "e8",   BLACK,    1,        1},
    {"pawn e7 does not",       "4k3/4P3/8/8/8/8/8/4K3 b - -", "e8",   BLACK,    0,        0},
    {"black pawn d2 checks",   "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1",   WHITE,    1,        1},
    {"black pawn e2 does not", "4k3/8/8/8/8/8/4p3/4K3 w - -", "e1",   WHITE,    0,        0},
    {"bishop across edge",     "4k3/8/8/7K/8/b7/8/8 w - -",   "h5",   WHITE,    0,        0},
    {"rook across edge",       "4k3/8/8/7K/r7/8/8/8 w - -",   "h5",   WHITE,    0,        0},
    {"rook along rank",        "4k3/8/8/r6K/8/8/8/8 w - -",   "h5",   WHITE,    1,        1},
    {"knight",                 "4k3/8/8/8/8/5n2/8/4K3 w - -", "e1",   WHITE,    1,        1},
    {"knight across edge",     "4k3/8/8/8/8/8/n7/7K w - -",   "h1",   WHITE,    0,        0},
    {"next to enemy king",     "8/8/8/8/8/8/3k4/6K1 w - -",   "e1",   WHITE,    1,        0},
    {"king two away",          "8/8/8/8/8/3k4/8/4K3 w - -",   "e1",   WHITE,    0,        0},
    {"queen adjacent",         "4k3/8/8/8/8/8/4q3/4K3 w - -", "e1",   WHITE,    1,        1},
    {"empty square by rook",   "4k3/8/8/8/8/8/8/r3K3 w - -",  "c1",   WHITE,    1,        1},
};
// clang-format on

} // namespace

TEST(Attacks, Table) {
    for (const attack_case& c : attack_cases) {
        SCOPED_TRACE(c.name);
        prepare_engine();
        must_load(c.fen);
        int sq = square_of(c.square);
        EXPECT_EQ(square_attacked(sq, c.defender), c.attacked);
        EXPECT_EQ(square_attacked_no_king(sq, c.defender), c.attacked_no_king);
        // in_check is compared only when the square holds the defender's king. In "knight", e1 is
        // White's king square, so in_check(WHITE) must be 1. "empty square by rook" asks about c1
        // and skips this check.
        if (king_square[c.defender] == sq) {
            EXPECT_EQ(in_check(c.defender), c.attacked);
        }
    }
}

// Outside check, a man is pinned exactly when the king is attacked with the man lifted off the
// board; checked on every man along random games.
TEST(Attacks, PinnedMenAreThoseThatShieldTheKing) {
    // Each start is walked 20 times for up to 60 plies of random moves.
    static const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "4k3/8/8/1b2r3/8/3N4/2R1K2q/8 w - -",
    };
    // A fixed seed makes every run play the same games, so a failure reported with its FEN and
    // square can be replayed.
    std::mt19937 rng(7);
    int pins_seen = 0;
    for (const char* fen : starts) {
        SCOPED_TRACE(fen);
        for (int walk = 0; walk < 20; ++walk) {
            prepare_engine();
            must_load(fen);
            for (int ply = 0; ply < 60; ++ply) {
                const int side = side_to_move;
                // The rule holds only outside check: with the king already attacked, lifting any
                // man leaves it attacked, so every man would look pinned.
                if (!in_check(side)) {
                    uint64_t pinned = pinned_men(side);
                    for (int sq = 0; sq < 64; ++sq) {
                        if (board_color[sq] != side || board_piece[sq] == KING) continue;
                        const int kind  = board_piece[sq];
                        // Only board_color and board_piece of sq are cleared, and both are
                        // restored to the saved side and kind, so the position is unchanged when
                        // the loop moves on.
                        board_color[sq] = NO_COLOR;
                        board_piece[sq] = NO_PIECE;
                        const bool shields = in_check(side) != 0;
                        board_color[sq]    = side;
                        board_piece[sq]    = kind;
                        EXPECT_EQ((pinned >> sq & 1) != 0, shields) << current_fen() << " " << sq;
                        // Counting shields lets the last check demand that pins really occurred,
                        // so an always-empty pinned mask cannot pass.
                        pins_seen += shields;
                    }
                }
                move_record list[MAX_MOVES];
                int count = generate_moves(list), made = 0;
                // Random picks are retried up to four times the move count until make_move accepts
                // one. With no moves generated the loop never runs, so rng() % 0 is never reached.
                for (int tries = 0; tries < 4 * count && !made; ++tries)
                    made = make_move(list[rng() % count]);
                if (!made) break;
            }
        }
    }
    EXPECT_GT(pins_seen, 20);
}
