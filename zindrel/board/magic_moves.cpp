// MagicMoves: masks, ray walks and construction of the magic look-up tables.
#include "magic_moves.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <stdexcept>

#include "masks.h"

namespace {

// Walks one direction from b: shift (left when positive), then keep only squares in `keep`.
BitBoard walk(BitBoard b, int shift, BitBoard keep, BitBoard const& occupancy) {
    // Takes at most seven steps, the longest ray on the board; result gathers every square
    // reached.
    BitBoard result;
    for (int step = 0; step < 7; ++step) {
        // The keep mask drops squares that wrapped round an edge: a step east from the h file
        // lands on the a file, so eastward shifts (1, 9, -7) keep not_a_file and westward ones
        // keep not_h_file.
        b = (shift > 0 ? b << shift : b >> -shift) & keep;
        if (!b) break;
        result |= b;
        // The first occupied square is kept, so a blocker is in the attack set, and the ray ends
        // there.
        if (b & occupancy) break;
    }
    return result;
}

// Vertical steps need no file mask, as bits shifted past either end of the 64-bit word are lost.
constexpr BitBoard all_squares(~0ULL);

} // namespace

RookMask::RookMask() {
    for (int s = 0; s < 64; ++s) {
        BitBoard sq   = Square::bb[s];
        // The line's end squares are dropped because their occupancy never changes the attack set;
        // e.g. d4 keeps d2, d3, d5-d7 and b4, c4, e4-g4, ten squares.
        BitBoard file = a_file << (s % 8), rank = rank1 << (8 * (s / 8));
        m_mask[s] = ((file & ~hborder) | (rank & ~vborder)) & ~sq;
    }
}

BishopMask::BishopMask() {
    for (int s = 0; s < 64; ++s)
        m_mask[s] = MagicMoves::bishop_moves(Square(s), BitBoard()) & ~border;
}

BitBoard MagicMoves::rook_moves(Square const& s, BitBoard const& occupancy) {
    BitBoard b = s.bitboard();
    return walk(b, 8, all_squares, occupancy) | walk(b, -8, all_squares, occupancy) |
           walk(b, 1, not_a_file, occupancy) | walk(b, -1, not_h_file, occupancy);
}

BitBoard MagicMoves::bishop_moves(Square const& s, BitBoard const& occupancy) {
    BitBoard b = s.bitboard();
    return walk(b, 9, not_a_file, occupancy) | walk(b, -7, not_a_file, occupancy) |
           walk(b, 7, not_h_file, occupancy) | walk(b, -9, not_h_file, occupancy);
}

std::vector<BitBoard> MagicMoves::possible_occupancies(BitBoard const& mask) {
    std::vector<Square> squares = mask.get_squares();
    std::size_t n               = squares.size();
    // A mask of n squares gives 2^n subsets, e.g. 4096 for a 12-square rook mask.
    std::vector<BitBoard> subsets(std::size_t{1} << n);
    for (std::size_t i = 0; i < subsets.size(); ++i)
        for (std::size_t k = 0; k < n; ++k)
            if ((i >> k) & 1) subsets[i].set_square(squares[k]);
    return subsets;
}

MagicMoves::FullTables MagicMoves::construct_full(bool rook) const {
    FullTables t;
    for (int s = 0; s < 64; ++s) {
        MagicEntry const& e = numbers[rook ? 64 + s : s];
        BitBoard const& mask =
            rook ? rook_mask.get_mask(Square(s)) : bishop_mask.get_mask(Square(s));
        // Slots that no subset reaches stay empty sets; a later subset overwrites an earlier one
        // in the same slot, so the table is right only if the numbers send subsets with different
        // attack sets to different slots.
        t[s].assign(std::size_t{1} << (64 - e.shift), BitBoard());
        for (BitBoard const& o : possible_occupancies(mask))
            t[s][slot(o, mask, e)] = rook ? rook_moves(Square(s), o) : bishop_moves(Square(s), o);
    }
    return t;
}

MagicMoves::FullTables MagicMoves::construct_magic_bishop_moves() const {
    return construct_full(false);
}
MagicMoves::FullTables MagicMoves::construct_magic_rook_moves() const {
    return construct_full(true);
}

namespace {

// Distinct sets of a full table in ascending order, and the byte index of every slot.
bool build_lists(std::vector<BitBoard> const& full, std::vector<BitBoard>& list,
                 std::vector<uint8_t>& index) {
    std::vector<BitBoard> sorted = full;
    // Sorting and then skipping equal neighbours leaves each distinct set once, in ascending
    // order, ready for lower_bound.
    std::sort(sorted.begin(), sorted.end());
    list.clear();
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (i == 0 || sorted[i] != sorted[i - 1]) list.push_back(sorted[i]);
    index.clear();
    for (BitBoard const& b : full) {
        auto it = std::lower_bound(list.begin(), list.end(), b);
        // A set past position 255 of the list gets no byte index, which leaves index shorter than
        // full.
        if (it != list.end() && *it == b && it - list.begin() < 256)
            index.push_back(static_cast<uint8_t>(it - list.begin()));
    }
    return index.size() == full.size();
}

} // namespace

MagicMoves::MagicMoves() {
    magic_bishop_moves = construct_magic_bishop_moves();
    magic_rook_moves   = construct_magic_rook_moves();
    // Construction fails if any square's table has more than 256 distinct sets, empty filler slots
    // included.
    for (int s = 0; s < 64; ++s)
        if (!build_lists(magic_bishop_moves[s], bishop_attacks[s], bishop_index[s]))
            throw std::logic_error("MagicMoves error(1) in constructor");
    for (int s = 0; s < 64; ++s)
        if (!build_lists(magic_rook_moves[s], rook_attacks[s], rook_index[s]))
            throw std::logic_error("MagicMoves error(2) in constructor");
    // The look-up reads only masks, numbers, index tables and lists from here on.
    for (int s = 0; s < 64; ++s) {
        // Swapping with a fresh 10-element vector gives back the full tables' storage; each keeps
        // ten empty sets, which size() counts.
        std::vector<BitBoard>(10).swap(magic_bishop_moves[s]);
        std::vector<BitBoard>(10).swap(magic_rook_moves[s]);
    }
    // This must run last: the entries keep raw pointers into the final index and list vectors.
    build_lookup();
}

MagicMoves::MagicMoves(MagicMoves const& o)
    : rook_mask(o.rook_mask), bishop_mask(o.bishop_mask), numbers(o.numbers),
      magic_bishop_moves(o.magic_bishop_moves), bishop_index(o.bishop_index),
      bishop_attacks(o.bishop_attacks), magic_rook_moves(o.magic_rook_moves),
      rook_index(o.rook_index), rook_attacks(o.rook_attacks) {
    // m_lookup is not copied, since o's entries point into o's vectors; rebuilding points them at
    // this copy's own.
    build_lookup();
}

MagicMoves& MagicMoves::operator=(MagicMoves const& o) {
    if (this != &o) {
        rook_mask          = o.rook_mask;
        bishop_mask        = o.bishop_mask;
        numbers            = o.numbers;
        magic_bishop_moves = o.magic_bishop_moves;
        bishop_index       = o.bishop_index;
        bishop_attacks     = o.bishop_attacks;
        magic_rook_moves   = o.magic_rook_moves;
        rook_index         = o.rook_index;
        rook_attacks       = o.rook_attacks;
        // Rebuilt for the same reason as in the copy constructor; self-assignment skips all of it.
        build_lookup();
    }
    return *this;
}

// One entry per square and kind from the masks, numbers, index tables and lists.
void MagicMoves::build_lookup() {
    for (int s = 0; s < 64; ++s) {
        MagicEntry const& b = numbers[s];
        MagicEntry const& r = numbers[64 + s];
        m_lookup[s]         = Lookup{BitBoard::to_ull(bishop_mask.get_mask(Square(s))), b.magic,
                             static_cast<unsigned>(b.shift), bishop_index[s].data(),
                             bishop_attacks[s].data()};
        m_lookup[64 + s] =
            Lookup{BitBoard::to_ull(rook_mask.get_mask(Square(s))), r.magic,
                   static_cast<unsigned>(r.shift), rook_index[s].data(), rook_attacks[s].data()};
    }
}

// Counts 8 bytes per set and one per index byte, from sizes rather than capacities.
std::size_t MagicMoves::size() const {
    std::size_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += 8 * (magic_bishop_moves[s].size() + bishop_attacks[s].size() +
                  magic_rook_moves[s].size() + rook_attacks[s].size()) +
             bishop_index[s].size() + rook_index[s].size();
    return n;
}

bool MagicMoves::selftest_ok() const {
    const char* kinds[2] = {"bishop", "rook"};
    for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 64; ++s) {
            auto const& list = k ? rook_attacks[s] : bishop_attacks[s];
            // Compares every pair in each list, which is quadratic in the list length (at most 256
            // after construction).
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = i + 1; j < list.size(); ++j)
                    if (list[i] == list[j]) {
                        std::cout << "\nMagicMoves::selftest_ok() error in " << kinds[k]
                                  << "attacks   square=" << s << "   i=" << i << "   j=" << j
                                  << '\n';
                        return false;
                    }
        }
    for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 64; ++s) {
            auto const& full  = k ? magic_rook_moves[s] : magic_bishop_moves[s];
            auto const& index = k ? rook_index[s] : bishop_index[s];
            auto const& list  = k ? rook_attacks[s] : bishop_attacks[s];
            // Checks that each slot's byte leads to the same set the full table holds; only the
            // first min(full, index) slots are compared.
            for (std::size_t i = 0; i < full.size() && i < index.size(); ++i)
                if (list[index[i]] != full[i]) {
                    std::cout << "square=" << s << "\nindex=" << i << "\nmagic_" << kinds[k]
                              << "_moves: " << std::hex << BitBoard::to_ull(full[i]) << '\n'
                              << kinds[k] << "_attacks: " << BitBoard::to_ull(list[index[i]])
                              << std::dec << '\n';
                    return false;
                }
        }
    return true;
}
