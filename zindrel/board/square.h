// Square: one board square, 0 = a1 .. 63 = h8, 64 = no square.
#pragma once

#include <array>
#include <string>

class BitBoard;

class Square {
  public:
    constexpr Square() : m_id(64) {}
    constexpr Square(int id) : m_id(id) {}
    // Reads "a1".."h8"; throws std::logic_error on a bad length or an id above 63.
    explicit Square(std::string const& text);

    constexpr int id() const { return m_id; }
    constexpr int file_number() const { return m_id % 8; }
    constexpr int rank_number() const { return m_id / 8; }
    char file() const { return static_cast<char>('a' + m_id % 8); }
    char rank() const { return static_cast<char>('1' + m_id / 8); }
    // True on a valid board square (0..63).
    constexpr bool on_board() const { return static_cast<unsigned>(m_id) < 64u; }
    // True for a light square.
    bool color() const;
    // The one-square set; the empty set for 64 and for ids off the board.
    BitBoard const& bitboard() const;
    // "a1".."h8", "no_square" for 64; throws for other ids.
    std::string name() const;

    constexpr bool operator==(Square const& o) const { return m_id == o.m_id; }
    constexpr bool operator!=(Square const& o) const { return m_id != o.m_id; }
    constexpr bool operator<(Square const& o) const { return m_id < o.m_id; }
    constexpr bool operator>(Square const& o) const { return m_id > o.m_id; }
    constexpr bool operator<=(Square const& o) const { return m_id <= o.m_id; }
    constexpr bool operator>=(Square const& o) const { return m_id >= o.m_id; }
    Square& operator+=(int n) {
        m_id += n;
        return *this;
    }
    Square& operator-=(int n) {
        m_id -= n;
        return *this;
    }
    Square& operator++() {
        ++m_id;
        return *this;
    }
    Square& operator--() {
        --m_id;
        return *this;
    }
    Square operator++(int) {
        Square s = *this;
        ++m_id;
        return s;
    }
    Square operator--(int) {
        Square s = *this;
        --m_id;
        return s;
    }

    // One-square sets of squares 0..63; entry 64 is empty. Built at compile time.
    static const std::array<BitBoard, 65> bb;

  private:
    int m_id;
};

constexpr Square operator+(Square s, int n) {
    return Square(s.id() + n);
}
constexpr Square operator+(int n, Square s) {
    return Square(s.id() + n);
}
constexpr Square operator-(Square s, int n) {
    return Square(s.id() - n);
}
constexpr Square operator-(int n, Square s) {
    return Square(s.id() - n);
}
constexpr int operator-(Square a, Square b) {
    return a.id() - b.id();
}

// The same file on the mirrored rank (a1 <-> a8).
constexpr Square flip(Square s) {
    return Square(s.id() ^ 56);
}
// The same rank on the mirrored file (a1 <-> h1).
constexpr Square flop(Square s) {
    return Square((s.id() & 56) + 7 - (s.id() & 7));
}
