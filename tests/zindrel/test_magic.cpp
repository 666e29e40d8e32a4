// Magic slider look-ups against plain ray walks, and the shape of the magic tables.
#include <gtest/gtest.h>

#include <random>

#include "masks.h"
#include "test_tables.h"

namespace {

// Exhaustive: for each square, every occupancy drawn from subsets of the relevant mask is looked
// up and compared with the reference ray walk. ASSERT stops at the first wrong square.
TEST(Magic, EverySubsetOfEveryMaskMatchesRayWalk) {
    Attacks const& a     = shared_tables().attacks;
    MagicMoves const& mm = a.magic();
    for (int s = 0; s < 64; ++s) {
        Square sq(s);
        for (BitBoard const& o : MagicMoves::possible_occupancies(mm.bishop_mask.get_mask(sq)))
            ASSERT_EQ(a.bishop(sq, o), MagicMoves::bishop_moves(sq, o)) << "bishop " << sq.name();
        for (BitBoard const& o : MagicMoves::possible_occupancies(mm.rook_mask.get_mask(sq)))
            ASSERT_EQ(a.rook(sq, o), MagicMoves::rook_moves(sq, o)) << "rook " << sq.name();
    }
}

// rng() & rng() sets each bit with probability 1/4, so rays often run several squares. Bits
// outside the masks are also set and must not change the result. The fixed seed 7 makes a failure
// reproducible.
TEST(Magic, SquaresOutsideTheMaskDoNotMatter) {
    Attacks const& a = shared_tables().attacks;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        Square s(static_cast<int>(rng() % 64));
        BitBoard o(rng() & rng());
        ASSERT_EQ(a.bishop(s, o), MagicMoves::bishop_moves(s, o));
        ASSERT_EQ(a.rook(s, o), MagicMoves::rook_moves(s, o));
        ASSERT_EQ(a.queen(s, o), a.bishop(s, o) | a.rook(s, o));
        // The set overload given a one-square set must match the Square overload.
        ASSERT_EQ(a.rook(s.bitboard(), o), a.rook(s, o));
    }
}

// Blockers are included in the attack set, and each ray stops on its blocker. From a1, pieces on
// a2 and b1 leave only those two squares.
TEST(Magic, RayWalkExamples) {
    EXPECT_EQ(MagicMoves::rook_moves(Square(0), BitBoard()), (a_file | rank1) & ~Square::bb[0]);
    EXPECT_EQ(MagicMoves::rook_moves(Square(0), BitBoard({Square(8), Square(1)})),
              BitBoard({Square(8), Square(1)}));
    BitBoard expected({Square("c3"), Square("b2"), Square("e5"), Square("f6"), Square("c5"),
                       Square("b6"), Square("a7"), Square("e3"), Square("f2"), Square("g1")});
    EXPECT_EQ(MagicMoves::bishop_moves(Square("d4"), BitBoard({Square("f6"), Square("b2")})),
              expected);
    // h1 and a8 end the rays anyway, so occupying them changes nothing.
    EXPECT_EQ(shared_tables().attacks.rook(Square(0), BitBoard({Square("h1"), Square("a8")})),
              shared_tables().attacks.rook(Square(0), BitBoard()));
}

// The sets column is the number of distinct attack boards, and slots is the index size. For rook
// d4, the ray lengths are 4, 3, 3 and 4, giving 4·3·3·4=144 sets. Its 10-bit mask gives 1024
// slots. Bishop d4, rook f6 and rook e8 have twice the slots their masks imply.
TEST(Magic, TableShapes) {
    MagicMoves const& mm = shared_tables().attacks.magic();
    struct Case {
        bool rook;
        const char* square;
        std::size_t sets;
        std::size_t slots;
    } cases[] = {
        // kind   square  distinct sets  slots
        {true, "a1", 49, 4096},   {true, "d4", 144, 1024}, {true, "e4", 144, 1024},
        {true, "d5", 144, 1024},  {true, "e5", 144, 1024}, {false, "a1", 7, 64},
        {false, "d4", 109, 1024}, {true, "f6", 101, 2048}, {true, "e8", 85, 4096},
    };
    for (Case const& c : cases) {
        int s             = Square(std::string(c.square)).id();
        auto const& list  = c.rook ? mm.rook_attacks[s] : mm.bishop_attacks[s];
        auto const& index = c.rook ? mm.rook_index[s] : mm.bishop_index[s];
        EXPECT_EQ(list.size(), c.sets) << c.square;
        EXPECT_EQ(index.size(), c.slots) << c.square;
    }
    std::size_t slots = 0, bytes = 0;
    for (int s = 0; s < 64; ++s) {
        slots += mm.bishop_index[s].size() + mm.rook_index[s].size();
        bytes += 8 * (mm.bishop_attacks[s].size() + mm.rook_attacks[s].size());
    }
    EXPECT_EQ(slots, 111232u);
    // size() counts one unit per index slot and eight per stored board, plus the fixed 2*64*10*8
    // term.
    EXPECT_EQ(mm.size(), 2u * 64 * 10 * 8 + slots + bytes);
    // The fixed numbers and the extra index bits.
    EXPECT_EQ(mm.numbers[0].magic, 0x014501040C040041ULL);
    EXPECT_EQ(mm.numbers[27].magic, 0x0C01001214004202ULL);
    EXPECT_EQ(mm.numbers[63].magic, 0x0C40020821002482ULL);
    EXPECT_EQ(mm.numbers[64].magic, 0x108001228011C002ULL);
    EXPECT_EQ(mm.numbers[127].magic, 0x82010000820C2145ULL);
    // Entries 0–63 are bishops and 64–127 are rooks, by square. The shift is 64 minus the mask's
    // bit count. Entries 27 (bishop d4), 109 (rook f6) and 124 (rook e8) use one more index bit,
    // which matches the doubled slot counts above.
    for (int e = 0; e < 128; ++e) {
        BitBoard mask =
            e < 64 ? mm.bishop_mask.get_mask(Square(e)) : mm.rook_mask.get_mask(Square(e - 64));
        int extra = e == 27 || e == 109 || e == 124;
        EXPECT_EQ(mm.numbers[e].shift, 64 - mask.popcount() - extra) << e;
    }
}

// The masks leave out the board edges. Rook a1 has a2–a7 plus b1–g1 for 12 squares, and bishop a1
// has b2–g7 for 6.
TEST(Magic, MaskSizes) {
    MagicMoves const& mm = shared_tables().attacks.magic();
    EXPECT_EQ(mm.rook_mask.get_mask(Square(0)).popcount(), 12);
    EXPECT_EQ(mm.rook_mask.get_mask(Square("d4")).popcount(), 10);
    EXPECT_EQ(mm.bishop_mask.get_mask(Square(0)).popcount(), 6);
    EXPECT_EQ(mm.bishop_mask.get_mask(Square("d4")).popcount(), 9);
}

} // namespace
