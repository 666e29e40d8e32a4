// Square, Piece, BitBoard and Move: text forms, errors and edge values.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bitboard.h"
#include "masks.h"
#include "move.h"

namespace {

// Runs f and returns the message of any std::logic_error it throws, or an empty string when f
// returns normally. std::out_of_range and std::invalid_argument derive from std::logic_error, so
// they are caught too; any other exception passes through to the test.
template <class F> std::string error_of(F f) {
    try {
        f();
    } catch (std::logic_error const& e) {
        return e.what();
    }
    return "";
}

// Squares number a1 as 0 and h8 as 63, eight to a rank: e2 is 4 + 8 * 1 = 12. flip takes e1 (4) to
// e8 (60) and flop takes it to d1 (3). Bad strings and bad ids are rejected with the exact
// messages checked here.
TEST(Square, Text) {
    EXPECT_EQ(Square(std::string("h8")).id(), 63);
    EXPECT_EQ(Square(std::string("i1")).id(), 8);
    EXPECT_EQ(error_of([] { Square(std::string("a9")); }), "Square::Square(string)  out of range");
    EXPECT_EQ(error_of([] { Square(std::string("a")); }), "Square::Square(string)  size() error");
    EXPECT_EQ(Square(64).name(), "no_square");
    EXPECT_EQ(Square(12).name(), "e2");
    EXPECT_EQ(error_of([] { Square(65).name(); }), "Square::name()const msquare=65");
    EXPECT_EQ(error_of([] { Square(-1).name(); }), "Square::name()const msquare=-1");
    EXPECT_EQ(flip(Square(4)).id(), 60);
    EXPECT_EQ(flop(Square(4)).id(), 3);
    EXPECT_EQ(7 - Square(10), Square(3));
}

// Squares outside 0..63 give the empty set and are ignored by set_square. An empty set reports
// square 64. Shifts by 64 or more, or by a negative count, give the empty set.
TEST(BitBoard, EdgeValues) {
    EXPECT_EQ(Square(64).bitboard(), BitBoard());
    EXPECT_EQ(Square(-3).bitboard(), BitBoard());
    EXPECT_EQ(BitBoard({Square(64)}), BitBoard());
    BitBoard b;
    b.set_square(Square(-1));
    b.set_square(Square(70));
    EXPECT_EQ(b, BitBoard());
    EXPECT_EQ(BitBoard().get_first_square().id(), 64);
    EXPECT_EQ(BitBoard(1ULL << 63).get_first_square().id(), 63);
    EXPECT_EQ(BitBoard(~0ULL).popcount(), 64);
    BitBoard a1 = Square::bb[0];
    a1.flip();
    EXPECT_EQ(a1, Square::bb[56]);
    a1 = Square::bb[0];
    a1.flop();
    EXPECT_EQ(a1, Square::bb[7]);
    for (int n : {64, 65, 200, -1, -64}) {
        EXPECT_EQ(BitBoard(~0ULL) << n, BitBoard()) << n;
        EXPECT_EQ(BitBoard(~0ULL) >> n, BitBoard()) << n;
    }
    EXPECT_EQ(BitBoard(1) << 63, Square::bb[63]);
    // 0x90 has bits 4 and 7 set: the lowest is returned and cleared, leaving 0x80. The member form
    // on 0x180 (bits 7 and 8) does the same to the board itself.
    unsigned long long w = 0x90;
    EXPECT_EQ(BitBoard::get_reset_square(w).id(), 4);
    EXPECT_EQ(w, 0x80ULL);
    BitBoard two(0x180);
    EXPECT_EQ(two.get_reset_square(), Square::bb[7]);
    EXPECT_EQ(two, Square::bb[8]);
    EXPECT_EQ(BitBoard(0x8000000000000001ULL).get_squares().size(), 2u);
    // dump starts with 16 hex digits and a newline, then eight rows of 9 characters. The last row
    // begins with a1, so bit 0 shows as its leading 1.
    EXPECT_EQ(Square::bb[0].dump().substr(0, 17), "0000000000000001\n");
    EXPECT_EQ(Square::bb[0].dump().substr(17 + 7 * 9), "10000000\n");
}

// Code 7 is rejected by both abs_value and name. Code 8 has abs_value 0, yet value throws on it,
// so the two accessors accept different codes.
TEST(Piece, CodesValuesNames) {
    EXPECT_TRUE(Piece(0).white_piece());
    EXPECT_EQ(error_of([] { Piece(7).abs_value(); }), "Piece::abs_value out of range:");
    EXPECT_EQ(Piece(8).abs_value(), 0);
    EXPECT_EQ(error_of([] { Piece(7).name(); }), "Piece::unknown piece");
    EXPECT_EQ(error_of([] { Piece(8).value(); }), "Piece::value out of range");
    EXPECT_EQ(Piece(13).value(), -900);
    EXPECT_EQ(Piece(13).abs_value(), 900);
    EXPECT_EQ(Piece(6).name(), "white king");
    EXPECT_TRUE(Piece(12).rook());
    EXPECT_TRUE(Piece(12).black_rook());
}

// Capture must start before the call, and each Get call ends it. The throwing value writes the
// code to standard error and nothing to standard output.
TEST(Piece, ValueDiagnosticGoesToStandardError) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(Piece(15).value(), std::logic_error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Piece: 15\n");
}

// A castling move is stored king to rook. It prints as the king's landing square (e1g1, e8c8)
// unless chess960 asks for king-takes-rook. A king on b1 beside its rook, and a normal move, keep
// their own squares in both modes.
TEST(Move, TextAndComparison) {
    struct Case {
        Move move;
        bool chess960;
        const char* text;
    } cases[] = {
        // move                                                        960    text
        {Move(), false, "0000"},
        {Move(Square(52), Square(60), promo_queen, Piece(1), Piece(0)), false, "e7e8q"},
        {Move(Square(52), Square(59), promo_knight, Piece(1), Piece(12)), false, "e7d8n"},
        {Move(Square(4), Square(7), castling, Piece(6), Piece(0)), false, "e1g1"},
        {Move(Square(4), Square(7), castling, Piece(6), Piece(0)), true, "e1h1"},
        {Move(Square(60), Square(56), castling, Piece(14), Piece(0)), false, "e8c8"},
        {Move(Square(1), Square(0), castling, Piece(6), Piece(0)), false, "b1a1"},
        {Move(Square(1), Square(0), castling, Piece(6), Piece(0)), true, "b1a1"},
        {Move(Square(4), Square(7), normal_move, Piece(6), Piece(0)), false, "e1h1"},
    };
    for (Case const& c : cases) EXPECT_EQ(c.move.algebraic(c.chess960), c.text);
    EXPECT_EQ(Move().from().id(), 64);
    EXPECT_EQ(Move().to().id(), 64);
    // xcode is left out of == but not out of <, and the check flag takes part in ==. So a and b
    // compare equal with b ordered first, until a's check flag is set.
    Move a(Square(12), Square(28), normal_move, white_pawn, no_piece_t);
    Move b = a;
    b.xcode(hashtable_move);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b < a);
    EXPECT_EQ(a.xcode(), xnormal_move);
    a.check(true);
    EXPECT_TRUE(a.check());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.dump(), "from:e2  to:e4  code:normal_move  piece:white pawn  capture:no piece  "
                        "check:true   xcode:xnormal_move");
}

// A default MoveList owns its moves and copies them when copied. One built on a caller's array is
// a view, so assigning to it writes the moves into that array.
TEST(MoveList, OwningAndViews) {
    MoveList l;
    l[0] = Move(Square(1), Square(18), normal_move, white_knight, no_piece_t);
    l.set_size(1);
    MoveList copy(l);
    EXPECT_EQ(copy.size(), 1);
    EXPECT_EQ(copy[0], l[0]);
    Move buffer[MoveList::capacity];
    MoveList view(buffer);
    view = l;
    EXPECT_EQ(buffer[0], l[0]);
    EXPECT_EQ(view.end() - view.begin(), 1);
}

} // namespace
