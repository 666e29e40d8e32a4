// BitBoard: a set of squares in one 64-bit word, bit n = square n.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "square.h"

class BitBoard {
  public:
    constexpr BitBoard() : m_b(0) {}
    constexpr BitBoard(unsigned long long const& b) : m_b(b) {}
    // The union of the listed squares; squares off the board add nothing.
    constexpr BitBoard(std::initializer_list<Square> squares) : m_b(0) {
        for (Square s : squares) set_square(s);
    }

    constexpr void clear() { m_b = 0; }
    constexpr void set_square(Square const& s) {
        if (s.on_board()) m_b |= 1ULL << s.id();
    }
    constexpr void reset_square(Square const& s) {
        if (s.on_board()) m_b &= ~(1ULL << s.id());
    }
    // Mirrors the ranks (byte order reversed).
    void flip() { m_b = __builtin_bswap64(m_b); }
    // Mirrors the files (bit order reversed within every byte).
    void flop() {
        uint64_t b = m_b;
        b          = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
        b          = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
        b          = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
        m_b        = b;
    }

    // Slot of a word in m_first_square_id; one-bit words reach distinct non-zero slots.
    static constexpr unsigned slot(uint64_t w) {
        return static_cast<unsigned>((w * 0x0DB8F3FB14C8C21DULL) >> 57);
    }
    // Lowest member, 64 for the empty set.
    Square get_first_square() const { return Square(m_first_square_id[slot(m_b & (0 - m_b))]); }
    // The member of a set of one square (the word is not reduced to its lowest bit).
    Square get_unique_square() const { return Square(m_first_square_id[slot(m_b)]); }
    // Removes the lowest member and returns it as a one-square set.
    BitBoard get_reset_square() {
        uint64_t low = m_b & (0 - m_b);
        m_b ^= low;
        return BitBoard(low);
    }
    // Removes the lowest set bit of the word and returns its square (64 for 0).
    static Square get_reset_square(unsigned long long& w) {
        uint64_t low = w & (0 - w);
        w ^= low;
        return Square(m_first_square_id[slot(low)]);
    }
    std::vector<Square> get_squares() const;
    int popcount() const { return popcount(m_b); }
    static int popcount(unsigned long long w) {
        return m_popcnt16[w & 0xFFFF] + m_popcnt16[(w >> 16) & 0xFFFF] +
               m_popcnt16[(w >> 32) & 0xFFFF] + m_popcnt16[(w >> 48) & 0xFFFF];
    }

    constexpr bool operator<(BitBoard const& o) const { return m_b < o.m_b; }
    constexpr bool operator>(BitBoard const& o) const { return m_b > o.m_b; }
    constexpr bool operator==(BitBoard const& o) const { return m_b == o.m_b; }
    constexpr bool operator!=(BitBoard const& o) const { return m_b != o.m_b; }
    constexpr explicit operator bool() const { return m_b != 0; }

    constexpr BitBoard& operator&=(BitBoard const& o) {
        m_b &= o.m_b;
        return *this;
    }
    constexpr BitBoard& operator|=(BitBoard const& o) {
        m_b |= o.m_b;
        return *this;
    }
    constexpr BitBoard& operator^=(BitBoard const& o) {
        m_b ^= o.m_b;
        return *this;
    }
    constexpr BitBoard& operator&=(unsigned long long o) {
        m_b &= o;
        return *this;
    }
    constexpr BitBoard& operator|=(unsigned long long o) {
        m_b |= o;
        return *this;
    }
    constexpr BitBoard& operator^=(unsigned long long o) {
        m_b ^= o;
        return *this;
    }
    constexpr BitBoard operator~() const { return BitBoard(~m_b); }
    // Shifts of 64 or more, and negative shifts, give the empty set.
    constexpr BitBoard& operator>>=(int n) {
        m_b = static_cast<unsigned>(n) < 64u ? m_b >> n : 0;
        return *this;
    }
    constexpr BitBoard& operator<<=(int n) {
        m_b = static_cast<unsigned>(n) < 64u ? m_b << n : 0;
        return *this;
    }

    static constexpr unsigned long long to_ull(BitBoard const& b) { return b.m_b; }
    // Hex word, then eight lines of 0/1, rank 8 first, a file first.
    std::string dump() const;
    void write() const;

    // Square of each slot of the multiply-shift lookup (slot 0: 64).
    static const std::array<uint8_t, 128> m_first_square_id;
    // Set bits of every 16-bit value.
    static const std::array<uint8_t, 65536> m_popcnt16;

  private:
    unsigned long long m_b;
};

constexpr BitBoard operator<<(BitBoard const& b, int n) {
    BitBoard r = b;
    return r <<= n;
}
constexpr BitBoard operator>>(BitBoard const& b, int n) {
    BitBoard r = b;
    return r >>= n;
}
constexpr BitBoard operator&(BitBoard const& a, BitBoard const& b) {
    return BitBoard(BitBoard::to_ull(a) & BitBoard::to_ull(b));
}
constexpr BitBoard operator|(BitBoard const& a, BitBoard const& b) {
    return BitBoard(BitBoard::to_ull(a) | BitBoard::to_ull(b));
}
constexpr BitBoard operator^(BitBoard const& a, BitBoard const& b) {
    return BitBoard(BitBoard::to_ull(a) ^ BitBoard::to_ull(b));
}

inline BitBoard const& Square::bitboard() const {
    return bb[on_board() ? m_id : 64];
}
