// MagicMoves: slider attack sets looked up by magic multiplication.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bitboard.h"

// Rook relevant occupancy: the empty-board rook lines of a square without their end squares.
class RookMask {
  public:
    RookMask();
    BitBoard const& get_mask(Square s) const { return m_mask[s.id()]; }

  private:
    std::array<BitBoard, 64> m_mask;
};

// Bishop relevant occupancy: the empty-board diagonals of a square without the border squares.
class BishopMask {
  public:
    BishopMask();
    BitBoard const& get_mask(Square s) const { return m_mask[s.id()]; }

  private:
    std::array<BitBoard, 64> m_mask;
};

// One magic multiplier with the right shift applied to the 64-bit product.
struct MagicEntry {
    uint64_t magic;
    int shift;
};

// The 128 built-in magics: entries 0-63 bishops of squares 0-63, 64-127 rooks.
class MagicNumber {
  public:
    MagicNumber() : m_entry(builtin) {}
    MagicEntry const& operator[](int i) const { return m_entry[i]; }
    static const std::array<MagicEntry, 128> builtin;

  private:
    std::array<MagicEntry, 128> m_entry;
};

class MagicMoves {
  public:
    using FullTables = std::array<std::vector<BitBoard>, 64>;

    // Builds masks, full tables, distinct-set lists and byte index tables; throws
    // std::logic_error "MagicMoves error(1|2) in constructor" if an index table is incomplete.
    MagicMoves();
    // Copies re-point their look-up entries at their own lists.
    MagicMoves(MagicMoves const& o);
    MagicMoves& operator=(MagicMoves const& o);

    // Attack sets by walking the rays (the reference computation).
    static BitBoard rook_moves(Square const& s, BitBoard const& occupancy);
    static BitBoard bishop_moves(Square const& s, BitBoard const& occupancy);
    // All 2^n subsets of a set of n squares; subset i holds the k-th lowest square when bit k
    // of i is set.
    static std::vector<BitBoard> possible_occupancies(BitBoard const& mask);
    // Slot of an occupancy in a table with the given mask, magic and shift.
    static unsigned slot(BitBoard const& occupancy, BitBoard const& mask, MagicEntry const& e) {
        return static_cast<unsigned>(((BitBoard::to_ull(occupancy & mask)) * e.magic) >> e.shift);
    }

    FullTables construct_magic_bishop_moves() const;
    FullTables construct_magic_rook_moves() const;

    // Magic look-ups: mask, multiply, shift, index byte, list entry.
    BitBoard const& bishop(Square const& s, BitBoard const& occupancy) const {
        return m_lookup[s.id()].attack(occupancy);
    }
    BitBoard const& rook(Square const& s, BitBoard const& occupancy) const {
        return m_lookup[64 + s.id()].attack(occupancy);
    }

    // Bytes held by the six table arrays.
    std::size_t size() const;
    // Duplicate-free lists and index tables agreeing with the full tables (valid only while the
    // full tables are complete, which they are not after construction).
    bool selftest_ok() const;

    RookMask rook_mask;
    BishopMask bishop_mask;
    MagicNumber numbers;
    FullTables magic_bishop_moves;
    std::array<std::vector<uint8_t>, 64> bishop_index;
    std::array<std::vector<BitBoard>, 64> bishop_attacks;
    FullTables magic_rook_moves;
    std::array<std::vector<uint8_t>, 64> rook_index;
    std::array<std::vector<BitBoard>, 64> rook_attacks;

  private:
    // The mask, number, index table and list of one square and kind side by side, so that a
    // look-up reads one entry (entries 0-63 bishops, 64-127 rooks, as the numbers).
    struct Lookup {
        uint64_t mask;
        uint64_t magic;
        unsigned shift;
        uint8_t const* index;
        BitBoard const* attacks;
        BitBoard const& attack(BitBoard const& occupancy) const {
            return attacks[index[((BitBoard::to_ull(occupancy) & mask) * magic) >> shift]];
        }
    };
    FullTables construct_full(bool rook) const;
    void build_lookup();
    std::array<Lookup, 128> m_lookup;
};
