// MaterialIndex: the material signature, piece counts packed into one 64-bit word.
#pragma once

#include <cstdint>
#include <string>

#include "move.h"

// Layout: White in the high 32 bits, Black in the low 32 bits; in each half four bits per count:
// pawns 0-3, knights 4-7, bishops 8-11, rooks 12-15, queens 16-19. Kings are not counted.
class MaterialIndex {
  public:
    constexpr MaterialIndex() : m_index(0) {}

    unsigned long long index() const { return m_index; }
    void set_index(unsigned long long const& i) { m_index = i; }

    int get_whitepawn() const { return field(32); }
    int get_whiteknight() const { return field(36); }
    int get_whitebishop() const { return field(40); }
    int get_whiterook() const { return field(44); }
    int get_whitequeen() const { return field(48); }
    int get_blackpawn() const { return field(0); }
    int get_blackknight() const { return field(4); }
    int get_blackbishop() const { return field(8); }
    int get_blackrook() const { return field(12); }
    int get_blackqueen() const { return field(16); }
    void set_whitepawn(int n) { set(32, n); }
    void set_whiteknight(int n) { set(36, n); }
    void set_whitebishop(int n) { set(40, n); }
    void set_whiterook(int n) { set(44, n); }
    void set_whitequeen(int n) { set(48, n); }
    void set_blackpawn(int n) { set(0, n); }
    void set_blackknight(int n) { set(4, n); }
    void set_blackbishop(int n) { set(8, n); }
    void set_blackrook(int n) { set(12, n); }
    void set_blackqueen(int n) { set(16, n); }

    void add_piece(int code) { m_index += inc_table[code]; }
    void remove_piece(int code) { m_index -= inc_table[code]; }
    // Follow a move: the captured piece leaves, a promoted pawn becomes its new piece.
    void make_move(Move const& m) {
        m_index -= inc_table[m.capture_id()];
        m_index += promotion_change(m);
    }
    void unmake_move(Move const& m) {
        m_index += inc_table[m.capture_id()];
        m_index -= promotion_change(m);
    }

    bool equal() const { return (m_index >> 32) == (m_index & 0xFFFFFFFFULL); }
    bool white_wins() const { return (m_index >> 32) > (m_index & 0xFFFFFFFFULL); }
    bool black_wins() const { return (m_index >> 32) < (m_index & 0xFFFFFFFFULL); }
    void flip_colors() { m_index = (m_index >> 32) | (m_index << 32); }

    bool operator<(MaterialIndex const& o) const { return m_index < o.m_index; }
    bool operator==(MaterialIndex const& o) const { return m_index == o.m_index; }
    bool operator!=(MaterialIndex const& o) const { return m_index != o.m_index; }

    // Material balance in centipawns from White's point of view.
    int value() const;
    // "K" + white pieces by letter, "k" + black pieces, e.g. "KBNk".
    std::string str() const;

    // Increment of one piece by code (0 for no piece, kings and unused codes).
    static constexpr unsigned long long inc_table[15] = {
        0, 1ULL << 32, 1ULL << 36, 1ULL << 40, 1ULL << 44, 1ULL << 48, 0, 0,
        0, 1,          16,         256,        4096,       65536,      0};

  private:
    int field(int shift) const { return static_cast<int>((m_index >> shift) & 15); }
    void set(int shift, int n) { m_index |= static_cast<unsigned long long>(n) << shift; }
    static unsigned long long promotion_change(Move const& m) {
        unsigned code = m.code();
        if (code < promo_queen || code > promo_knight) return 0;
        int shift = 16 - 4 * static_cast<int>(code - promo_queen); // queen 16 .. knight 4
        return m.piece_id() == 1 ? (1ULL << (32 + shift)) - (1ULL << 32) : (1ULL << shift) - 1;
    }
    unsigned long long m_index;
};
