// BoardPosition: the piece placement (per-code sets, union sets, board array) and side to move.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "bitboard.h"
#include "move.h"

class BoardPosition {
  public:
    BoardPosition();

    // Empties the per-code sets and the board array; White to move. Union sets follow at the
    // next compute_pieces().
    void clear();
    // Add or remove one piece in its set and the board array; union sets untouched.
    void set_piece_on(Square const& s, int code) {
        m_piece[code].set_square(s);
        m_board[s.id()] = code;
    }
    void remove_piece_from(Square const& s, int code) {
        m_piece[code].reset_square(s);
        m_board[s.id()] = 0;
    }
    void compute_pieces();

    // Apply or undo a move on the placement and pass the turn.
    void make_move(Move const& m);
    void unmake_move(Move const& m);

    int stm() const { return m_stm; }
    bool white_to_move() const { return m_stm == 1; }
    bool black_to_move() const { return m_stm == 0; }
    void set_white_to_move() { m_stm = 1; }
    void set_black_to_move() { m_stm = 0; }
    void switch_color_to_move() { m_stm ^= 1; }

    BitBoard const& white_pieces() const { return m_white; }
    BitBoard const& black_pieces() const { return m_black; }
    BitBoard const& pieces() const { return m_all; }
    BitBoard const& piece(int code) const { return m_piece[code]; }
    BitBoard const& white_pawn() const { return m_piece[1]; }
    BitBoard const& white_knight() const { return m_piece[2]; }
    BitBoard const& white_bishop() const { return m_piece[3]; }
    BitBoard const& white_rook() const { return m_piece[4]; }
    BitBoard const& white_queen() const { return m_piece[5]; }
    BitBoard const& white_king() const { return m_piece[6]; }
    BitBoard const& black_pawn() const { return m_piece[9]; }
    BitBoard const& black_knight() const { return m_piece[10]; }
    BitBoard const& black_bishop() const { return m_piece[11]; }
    BitBoard const& black_rook() const { return m_piece[12]; }
    BitBoard const& black_queen() const { return m_piece[13]; }
    BitBoard const& black_king() const { return m_piece[14]; }
    int const& operator[](int const& s) const { return m_board[s]; }

    // Vertical mirror with colours exchanged and side to move flipped.
    void flip();
    // Left-right mirror; side to move kept.
    void flop();

    // Placement and side from FEN text. Throws std::logic_error for an unknown character or a
    // placement that does not describe eight ranks of eight squares.
    void fen(std::string const& text);

    // Equal side to move and per-code sets.
    bool operator==(BoardPosition const& o) const;
    bool operator!=(BoardPosition const& o) const { return !(*this == o); }
    // Not exactly one king a side, or two per-code sets sharing a square.
    bool corrupt(unsigned long long unused = 0) const;
    // Board array and per-code sets agree.
    bool consistent() const;
    std::string dump() const;

  private:
    // Moves on the board squares only: the piece's set, the board array and the union sets of
    // its colour and of all pieces change together, so compute_pieces() would find them as they
    // are.
    static void castled_squares(Move const& m, bool white, Square& king, Square& rook);
    void take(Square s, int code) {
        uint64_t const b = 1ULL << s.id();
        m_piece[code] &= ~b;
        (code & 8 ? m_black : m_white) &= ~b;
        m_all &= ~b;
        m_board[s.id()] = 0;
    }
    void put(Square s, int code) {
        uint64_t const b = 1ULL << s.id();
        m_piece[code] |= b;
        (code & 8 ? m_black : m_white) |= b;
        m_all |= b;
        m_board[s.id()] = code;
    }
    // take(from, code) then put(to, code), for a man of that code on from and an empty to.
    void shift(Square from, Square to, int code) {
        uint64_t const b = (1ULL << from.id()) | (1ULL << to.id());
        m_piece[code] ^= b;
        (code & 8 ? m_black : m_white) ^= b;
        m_all ^= b;
        m_board[from.id()] = 0;
        m_board[to.id()]   = code;
    }

    BitBoard m_white;
    BitBoard m_black;
    BitBoard m_all;
    std::array<BitBoard, 15> m_piece;
    std::array<int, 64> m_board;
    int m_stm;
};

// The FEN text split at white space: placement, side, castling, en passant, half-move count,
// move number (missing words empty; the numbers default to "0" and "1", and a word that is not a
// number becomes the default).
std::vector<std::string> split_fen(std::string const& text);

// The moves of the search and of the exchange evaluation, defined here so that their callers
// carry no call for them.

// King and rook destinations of a castling stored as king (from) onto rook (to).
inline void BoardPosition::castled_squares(Move const& m, bool white, Square& king, Square& rook) {
    bool a_side = m.to().file_number() < m.from().file_number();
    int base    = white ? 0 : 56;
    king        = Square(base + (a_side ? 2 : 6));
    rook        = Square(base + (a_side ? 3 : 5));
}

inline void BoardPosition::make_move(Move const& m) {
    Square from = m.from(), to = m.to();
    int piece = m.piece_id();
    switch (m.code()) {
    case normal_move:
        if (m.capture_id()) take(to, m.capture_id());
        shift(from, to, piece);
        break;
    case promo_queen:
    case promo_rook:
    case promo_bishop:
    case promo_knight:
        if (m.capture_id()) take(to, m.capture_id());
        take(from, piece);
        put(to, piece + 6 - static_cast<int>(m.code()));
        break;
    case castling: {
        bool white = piece == 6;
        int king = white ? 6 : 14, rook = white ? 4 : 12;
        Square kd, rd;
        castled_squares(m, white, kd, rd);
        take(from, king);
        take(to, rook);
        put(kd, king);
        put(rd, rook);
        break;
    }
    case en_passant:
        take(m_stm == 1 ? to - 8 : to + 8, m.capture_id());
        shift(from, to, piece);
        break;
    case nullmove:
        break;
    }
    switch_color_to_move();
}

inline void BoardPosition::unmake_move(Move const& m) {
    switch_color_to_move();
    Square from = m.from(), to = m.to();
    int piece = m.piece_id();
    switch (m.code()) {
    case normal_move:
        shift(to, from, piece);
        if (m.capture_id()) put(to, m.capture_id());
        break;
    case promo_queen:
    case promo_rook:
    case promo_bishop:
    case promo_knight:
        take(to, piece + 6 - static_cast<int>(m.code()));
        put(from, piece);
        if (m.capture_id()) put(to, m.capture_id());
        break;
    case castling: {
        bool white = piece == 6;
        int king = white ? 6 : 14, rook = white ? 4 : 12;
        Square kd, rd;
        castled_squares(m, white, kd, rd);
        take(kd, king);
        take(rd, rook);
        put(from, king);
        put(to, rook);
        break;
    }
    case en_passant:
        shift(to, from, piece);
        put(m_stm == 1 ? to - 8 : to + 8, m.capture_id());
        break;
    case nullmove:
        break;
    }
}
