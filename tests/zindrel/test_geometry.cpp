// Leaper, line and distance tables, start-up tables and named masks.
#include <gtest/gtest.h>

#include <sstream>

#include "masks.h"
#include "test_tables.h"

namespace {

// The set of the blank-separated square names.
BitBoard squares(std::string const& names) {
    // Splits on any whitespace, so an empty string yields an empty set and a repeated name only
    // sets the same square again.
    std::istringstream in(names);
    BitBoard b;
    for (std::string n; in >> n;) b.set_square(Square(n));
    return b;
}
// Builds a single Square for the table calls that take a Square rather than a set.
Square sq(const char* n) {
    return Square(std::string(n));
}

// Each case's actual value is computed when the array is built, before any check runs. The rows
// show that line_segment excludes both ends and is empty for unaligned, equal or adjacent squares.
// closed_line_segment always holds both ends, even when nothing lies between them.
TEST(Geometry, SpotChecks) {
    Attacks const& a     = shared_tables().attacks;
    Connections const& c = shared_tables().connections;
    struct Case {
        const char* what;
        BitBoard actual;
        BitBoard expected;
    } cases[] = {
        // what                          actual                                   expected
        {"knight a1", a.knight(sq("a1")), squares("b3 c2")},
        {"knight h8", a.knight(sq("h8")), squares("g6 f7")},
        {"knight d4", a.knight(sq("d4")), squares("c2 e2 b3 f3 b5 f5 c6 e6")},
        {"knight b7 set", a.knight(squares("b7")), squares("a5 c5 d6 d8")},
        {"king a1", a.king(sq("a1")), squares("a2 b1 b2")},
        {"king e4", a.king(sq("e4")), squares("d3 e3 f3 d4 f4 d5 e5 f5")},
        {"king h5 set", a.king(squares("h5")), squares("g4 h4 g5 g6 h6")},
        {"segment a1 h8", c.line_segment(sq("a1"), sq("h8")), squares("b2 c3 d4 e5 f6 g7")},
        {"segment h8 a1", c.line_segment(sq("h8"), sq("a1")), squares("b2 c3 d4 e5 f6 g7")},
        {"segment a1 b3", c.line_segment(sq("a1"), sq("b3")), BitBoard()},
        {"segment e4 e4", c.line_segment(sq("e4"), sq("e4")), BitBoard()},
        {"segment e1 e2", c.line_segment(sq("e1"), sq("e2")), BitBoard()},
        {"segment h1 a8", c.line_segment(sq("h1"), sq("a8")), squares("g2 f3 e4 d5 c6 b7")},
        {"segment b5 f5", c.line_segment(sq("b5"), sq("f5")), squares("c5 d5 e5")},
        {"closed a1 b3", c.closed_line_segment(sq("a1"), sq("b3")), squares("a1 b3")},
        {"closed e4 e4", c.closed_line_segment(sq("e4"), sq("e4")), squares("e4")},
        {"closed a1 a8", c.closed_line_segment(sq("a1"), sq("a8")), a_file},
        {"rook ray d4", c.rook_attacks(sq("d4")), (d_file | rank4) & ~squares("d4")},
        {"bishop ray a1", c.bishop_attacks(sq("a1")), diagonal & ~squares("a1")},
        {"queen ray h1", c.queen_attacks(sq("h1")),
         (h_file | rank1 | antidiagonal) & ~squares("h1")},
    };
    // EXPECT keeps going after a mismatch, and the label names the failing row, so one bad entry
    // does not hide the others.
    for (Case const& k : cases) EXPECT_EQ(k.actual, k.expected) << k.what;
    // Checks all 4096 ordered pairs for symmetry. ASSERT stops at the first asymmetric pair rather
    // than reporting thousands.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(c.line_segment(Square(x), Square(y)), c.line_segment(Square(y), Square(x)));
}

// The distance is the king-move count to the nearest square of the target set. For example, e4 to
// a1 is max(4,3)=4 and e4 to h8 is max(3,4)=4, giving 4. b2 reaches g7 in 5, ahead of a8 and h1 at
// 6. An empty target set gives 8, one more than any real distance.
TEST(Geometry, Distances) {
    Distance d;
    struct Case {
        const char* from;
        BitBoard to;
        int distance;
    } cases[] = {
        // from  to                    distance
        {"a1", squares("h8"), 7}, {"e4", squares("f6"), 2},    {"e4", BitBoard(), 8},
        {"e4", squares("e4"), 0}, {"e4", squares("a1 h8"), 4}, {"b2", squares("a8 h1 g7"), 5},
    };
    for (Case const& k : cases) {
        EXPECT_EQ(d(sq(k.from), k.to), k.distance) << k.from;
        // The Square overload can only be compared when the set holds exactly one square.
        if (k.to.popcount() == 1) {
            EXPECT_EQ(d(sq(k.from), k.to.get_first_square()), k.distance);
        }
    }
    // A radius of 7 from d4 covers the whole board. A radius of 1 around a1 is clipped by the
    // edges to four squares.
    EXPECT_EQ(d.disc(sq("d4"), 7), BitBoard(~0ULL));
    EXPECT_EQ(d.disc(sq("a1"), 1), squares("a1 a2 b1 b2"));
}

// Square::bb has an extra empty entry after the 64 squares. Index 0 of m_first_square_id gives the
// matching id 64. m_popcnt16 counts the set bits of a 16-bit value: 0xffff gives 16 and 0x8001
// gives 2.
TEST(StartupTables, Entries) {
    EXPECT_EQ(Square::bb[64], BitBoard());
    EXPECT_EQ(BitBoard::to_ull(Square::bb[63]), 0x8000000000000000ULL);
    EXPECT_EQ(BitBoard::m_first_square_id[0], 64);
    EXPECT_EQ(BitBoard::m_first_square_id[6], 0);
    EXPECT_EQ(BitBoard::m_first_square_id[13], 1);
    EXPECT_EQ(BitBoard::m_first_square_id[27], 2);
    EXPECT_EQ(BitBoard::m_first_square_id[54], 3);
    EXPECT_EQ(BitBoard::m_popcnt16[65535], 16);
    EXPECT_EQ(BitBoard::m_popcnt16[0x8001], 2);
    // Every single-bit board maps back to its bit index, so bit s is square id s.
    for (int s = 0; s < 64; ++s) EXPECT_EQ(BitBoard(1ULL << s).get_first_square().id(), s);
}

// Several expectations are built from other masks, such as rank8 and h_file. A wrong base mask
// therefore also fails the rows built on it.
TEST(StartupTables, MasksMatchTheirNames) {
    struct Case {
        const char* name;
        BitBoard mask;
        BitBoard expected;
    } cases[] = {
        // name          mask              squares
        {"a_file", a_file, squares("a1 a2 a3 a4 a5 a6 a7 a8")},
        {"h_file", h_file, squares("h1 h2 h3 h4 h5 h6 h7 h8")},
        {"e_file", e_file, squares("e1 e2 e3 e4 e5 e6 e7 e8")},
        {"rank1", rank1, squares("a1 b1 c1 d1 e1 f1 g1 h1")},
        {"rank8", rank8, squares("a8 b8 c8 d8 e8 f8 g8 h8")},
        {"centre", centre, squares("d4 e4 d5 e5")},
        {"diagonal", diagonal, squares("a1 b2 c3 d4 e5 f6 g7 h8")},
        {"antidiagonal", antidiagonal, squares("h1 g2 f3 e4 d5 c6 b7 a8")},
        {"white_corner", white_corner, squares("h1 a8")},
        {"black_corner", black_corner, squares("a1 h8")},
        {"castlesquares", castlesquares,
         squares("a1 b1 c1 g1 h1 a2 b2 g2 h2 a7 b7 g7 h7 a8 b8 c8 g8 h8")},
        {"f1g1", f1g1, squares("f1 g1")},
        {"b8c8d8", b8c8d8, squares("b8 c8 d8")},
        {"g1h1h2", g1h1h2, squares("g1 h1 h2")},
        {"g8h8h7", g8h8h7, squares("g8 h8 h7")},
        {"a1b1c1a2", a1b1c1a2, squares("a1 b1 c1 a2")},
        {"a8b8c8a7", a8b8c8a7, squares("a8 b8 c8 a7")},
        {"a1b2c3d4", a1b2c3d4, squares("a1 b2 c3 d4")},
        {"d6e6", d6e6, squares("d6 e6")},
        {"c2f2b3g3b6g6c7f7", c2f2b3g3b6g6c7f7, squares("c2 f2 b3 g3 b6 g6 c7 f7")},
        {"a2_a4_c4", a2_a4_c4, squares("a2 a3 b3 a4 b4 c4")},
        {"a8_g8", a8_g8, rank8 & ~h_file},
        {"b1_h1", b1_h1, rank1 & ~a_file},
        {"border", border, rank1 | rank8 | a_file | h_file},
        {"border_minus1", border_minus1,
         squares("b2 c2 d2 e2 f2 g2 b3 g3 b4 g4 b5 g5 b6 g6 b7 c7 d7 e7 f7 g7")},
        {"white_kingside_battlefield", white_kingside_battlefield,
         kings_half & (rank1 | rank2 | rank3 | rank4 | rank5)},
        {"black_space", black_space,
         (c_file | d_file | e_file | f_file) & (rank5 | rank6 | rank7 | rank8)},
    };
    for (Case const& k : cases) EXPECT_EQ(k.mask, k.expected) << k.name;
    // Every square has exactly one colour. The color() checks agree with white_corner holding h1
    // and a8.
    EXPECT_EQ(white_squares, ~black_squares);
    EXPECT_TRUE(sq("h1").color());
    EXPECT_TRUE(sq("a8").color());
    EXPECT_FALSE(sq("a1").color());
    EXPECT_FALSE(sq("h8").color());
    // Counts: castlesquares lists 18 names, and border is 4 × 8 squares minus the 4 corners
    // counted twice, which gives 28.
    EXPECT_EQ(castlesquares.popcount(), 18);
    EXPECT_EQ(border.popcount(), 28);
    for (BitBoard b :
         {white_kingside_battlefield, black_kingside_battlefield, white_queenside_battlefield,
          black_queenside_battlefield, white_centre_battlefield, black_centre_battlefield})
        EXPECT_EQ(b.popcount(), 20);
    // The same size as black_space, which is four files by four ranks.
    EXPECT_EQ(white_space.popcount(), 16);
}

} // namespace
