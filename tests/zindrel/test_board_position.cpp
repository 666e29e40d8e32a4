// BoardPosition: placement reader, moves on the placement and mirrors.
#include <gtest/gtest.h>

#include <stdexcept>

#include "board_position.h"

namespace {

Square sq(const char* n) {
    return Square(std::string(n));
}

TEST(BoardPosition, PlacementReader) {
    BoardPosition b;
    // A placement with no pieces is accepted, and the letter after it sets the side to move.
    b.fen("8/8/8/8/8/8/8/8 b");
    EXPECT_TRUE(b.black_to_move());
    EXPECT_EQ(b.pieces(), BitBoard());
    b.fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
    EXPECT_EQ(b.pieces().popcount(), 32);
    EXPECT_TRUE(b.white_to_move());
    // With a1 as 0, square 4 is e1 and 59 is d8, so these read the white king and the black queen
    // of the start position.
    EXPECT_EQ(b[4], 6);
    EXPECT_EQ(b[59], 13);
    EXPECT_TRUE(b.consistent());
    EXPECT_FALSE(b.corrupt());
    // Each refused text must throw std::logic_error. A 9 is reported as an unknown piece rather
    // than nine empty squares, and wrong rank or square counts, including an empty text, all give
    // the rank message.
    struct Case {
        const char* fen;
        const char* error;
    } refused[] = {
        // text                                                 error ends with
        {"rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "unkown piece 0x58"},
        {"9/8/8/8/8/8/8/8 w", "unkown piece 0x39"},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "8 ranks of 8 squares"},
        {"8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w", "8 ranks of 8 squares"},
        {"44/8/8/8/8/8/8/8/8 w", "8 ranks of 8 squares"},
        {"7/8/8/8/8/8/8/8 w", "8 ranks of 8 squares"},
        {"8/8/8 w", "8 ranks of 8 squares"},
        {"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK w",
         "8 ranks of 8 squares"},
        {"", "8 ranks of 8 squares"},
    };
    // If fen() does not throw, what stays empty and both checks fail for that case.
    for (auto const& c : refused) {
        std::string what;
        try {
            b.fen(c.fen);
        } catch (std::logic_error const& e) {
            what = e.what();
        }
        // 19 is the length of "ChessPosition::fen(" and 3 is the length of ") " plus a newline, so
        // the message must start with the refused text wrapped in those.
        EXPECT_EQ(what.substr(0, 19 + std::string(c.fen).size() + 3),
                  "ChessPosition::fen(" + std::string(c.fen) + ") \n")
            << c.fen;
        EXPECT_NE(what.find(c.error), std::string::npos) << c.fen << ": " << what;
    }
}

// A castling move gives the king's square and its rook's square. King and rook end on the g or c
// castling squares wherever they start; c1 to b1 gives 2KR4.
TEST(BoardPosition, MovesAndTakeBacks) {
    struct Case {
        const char* fen;
        Move move;
        const char* after;
    } cases[] = {
        // position                 move                                           placement after
        {"4k3/8/8/8/8/8/8/4K2R w", Move(sq("e1"), sq("h1"), castling, white_king, no_piece_t),
         "4k3/8/8/8/8/8/8/5RK1 b"},
        {"4k3/8/8/8/8/8/8/R3K3 w", Move(sq("e1"), sq("a1"), castling, white_king, no_piece_t),
         "4k3/8/8/8/8/8/8/2KR4 b"},
        {"4k3/8/8/8/8/8/8/1RK5 w", Move(sq("c1"), sq("b1"), castling, white_king, no_piece_t),
         "4k3/8/8/8/8/8/8/2KR4 b"},
        {"4k3/8/8/8/8/8/8/5KR1 w", Move(sq("f1"), sq("g1"), castling, white_king, no_piece_t),
         "4k3/8/8/8/8/8/8/5RK1 b"},
        {"1r4k1/8/8/8/8/8/8/4K3 b", Move(sq("g8"), sq("b8"), castling, black_king, no_piece_t),
         "2kr4/8/8/8/8/8/8/4K3 w"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w", Move(sq("e5"), sq("d6"), en_passant, white_pawn, black_pawn),
         "4k3/8/3P4/8/8/8/8/4K3 b"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b", Move(sq("e4"), sq("d3"), en_passant, black_pawn, white_pawn),
         "4k3/8/8/8/8/3p4/8/4K3 w"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w", Move(sq("e7"), sq("d8"), promo_knight, white_pawn, black_rook),
         "3Nk3/8/8/8/8/8/8/4K3 b"},
        {"4k3/8/8/8/8/8/p7/4K3 b", Move(sq("a2"), sq("a1"), promo_queen, black_pawn, no_piece_t),
         "4k3/8/8/8/8/8/8/q3K3 w"},
        {"4k3/8/8/8/8/8/8/4K3 w", Move(), "4k3/8/8/8/8/8/8/4K3 b"},
    };
    for (auto const& c : cases) {
        // before is copied ahead of make_move, so unmake_move is checked against the exact
        // starting state.
        BoardPosition b, before, after;
        b.fen(c.fen);
        before = b;
        after.fen(c.after);
        // The default Move only hands the move to the other side.
        b.make_move(c.move);
        EXPECT_EQ(b, after) << c.fen;
        EXPECT_TRUE(b.consistent()) << c.fen;
        b.unmake_move(c.move);
        EXPECT_EQ(b, before) << c.fen;
        EXPECT_TRUE(b.consistent()) << c.fen;
        // Occupancy is compared directly as well as through the equality operator.
        EXPECT_EQ(b.pieces(), before.pieces()) << c.fen;
    }
}

TEST(BoardPosition, Mirrors) {
    BoardPosition b, start;
    start.fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
    b = start;
    // flip() gives Black the move. After switch_color_to_move the start position comes back, so
    // flip maps it onto itself apart from the side to move.
    b.flip();
    EXPECT_TRUE(b.black_to_move());
    b.switch_color_to_move();
    EXPECT_EQ(b, start);
    EXPECT_TRUE(b.consistent());
    // Squares 16 to 47 are the four middle ranks, which are empty at the start.
    for (int s = 16; s < 48; ++s) EXPECT_EQ(b[s], 0) << s;
    // flop() exchanges the files, so the kings end on d and the queens on e.
    b.flop();
    BoardPosition flopped;
    flopped.fen("rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w");
    EXPECT_EQ(b, flopped);
    EXPECT_TRUE(b.consistent());
    BoardPosition two_kings;
    two_kings.fen("4k3/8/8/8/8/8/8/K3K3 w");
    // Two white kings, or none, make the position corrupt.
    EXPECT_TRUE(two_kings.corrupt());
    two_kings.fen("4k3/8/8/8/8/8/8/8 w");
    EXPECT_TRUE(two_kings.corrupt());
}

} // namespace
