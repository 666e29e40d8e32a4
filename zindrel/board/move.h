// Move: one 32-bit word describing a move; MoveList: a list of up to 256 moves.
#pragma once

#include <cstdint>
#include <string>

#include "piece.h"
#include "square.h"

// Move kinds (bits 12-14).
enum move_t : unsigned {
    nullmove     = 0,
    normal_move  = 1,
    promo_queen  = 2,
    promo_rook   = 3,
    promo_bishop = 4,
    promo_knight = 5,
    castling     = 6,
    en_passant   = 7
};

// Move ordering classes (bits 24-31); lower sorts first.
enum xmove_t : unsigned {
    hashtable_move   = 0,
    mate_attack      = 1,
    promotion        = 2,
    good_capture     = 3,
    killer           = 4,
    counter_move     = 5,
    historical_move1 = 6,
    historical_move2 = 7,
    historical_move3 = 8,
    xnormal_move     = 9,
    bad_move         = 10,
    losing_capture   = 11,
    no_xmove_t       = 12
};

// Bit layout of the word:
//   bits  0-5  to square        bits 16-19  captured piece code
//   bits  6-11 from square      bits 20-23  moving piece code
//   bits 12-14 move_t           bits 24-31  xmove_t ordering class
//   bit  15    gives check
// Castling is stored as the king moving onto its own rook's square. The word 0 is the null move.
class Move {
  public:
    constexpr Move() : m_w(0) {}
    Move(Square from, Square to, unsigned code, Piece piece, Piece capture)
        : m_w(make(from.id(), to.id(), code, static_cast<unsigned>(piece.id()),
                   static_cast<unsigned>(capture.id()))) {}
    Move(Square from, Square to, unsigned code, piece_t piece, piece_t capture)
        : m_w(make(from.id(), to.id(), code, static_cast<unsigned>(piece),
                   static_cast<unsigned>(capture))) {}
    // The move of a raw word.
    static constexpr Move from_word(uint32_t w) {
        Move m;
        m.m_w = w;
        return m;
    }
    constexpr uint32_t word() const { return m_w; }

    Square from() const { return m_w ? Square(static_cast<int>((m_w >> 6) & 63)) : Square(64); }
    Square to() const { return m_w ? Square(static_cast<int>(m_w & 63)) : Square(64); }
    void from(Square const& s) { set_field(6, 63, static_cast<unsigned>(s.id())); }
    void to(Square const& s) { set_field(0, 63, static_cast<unsigned>(s.id())); }
    move_t code() const { return static_cast<move_t>((m_w >> 12) & 7); }
    void code(move_t const& c) { set_field(12, 7, c); }
    xmove_t xcode() const { return static_cast<xmove_t>(m_w >> 24); }
    void xcode(xmove_t const& x) { set_field(24, 255, x); }
    Piece piece() const { return Piece(piece_id()); }
    int piece_id() const { return static_cast<int>((m_w >> 20) & 15); }
    void piece(Piece const& p) { set_field(20, 15, static_cast<unsigned>(p.id())); }
    void piece(unsigned int&& p) { set_field(20, 15, p); }
    void piece_id(int p) { set_field(20, 15, static_cast<unsigned>(p)); }
    Piece capture() const { return Piece(capture_id()); }
    int capture_id() const { return static_cast<int>((m_w >> 16) & 15); }
    void capture(Piece const& p) { set_field(16, 15, static_cast<unsigned>(p.id())); }
    void capture(unsigned int&& p) { set_field(16, 15, p); }
    void capture_id(int p) { set_field(16, 15, static_cast<unsigned>(p)); }
    bool check() const { return (m_w >> 15) & 1; }
    void check(bool c) { m_w = (m_w & ~(1u << 15)) | (static_cast<uint32_t>(c) << 15); }
    void clear() { m_w = 0; }

    // Equal when bits 0-23 agree (the ordering class is ignored).
    bool operator==(Move const& o) const { return ((m_w ^ o.m_w) & 0xFFFFFF) == 0; }
    bool operator!=(Move const& o) const { return !(*this == o); }
    // Whole words compared: sorts by ordering class first.
    bool operator<(Move const& o) const { return m_w < o.m_w; }

    // Coordinate text; castling as king-to-rook text when chess960 is set, else e1g1-style for
    // the four standard castlings.
    std::string algebraic(bool chess960) const;
    std::string dump() const;

  private:
    static uint32_t make(int from, int to, unsigned code, unsigned piece, unsigned capture) {
        return (static_cast<uint32_t>(to) & 63) | ((static_cast<uint32_t>(from) & 63) << 6) |
               (code << 12) | (capture << 16) | (piece << 20) | (uint32_t{xnormal_move} << 24);
    }
    // Replaces a field; the value is not masked, so a wide value spills into the next field.
    void set_field(unsigned shift, uint32_t mask, uint32_t v) {
        m_w = (m_w & ~(mask << shift)) | (v << shift);
    }
    uint32_t m_w;
};

// A count and a buffer of 256 moves, owned (heap, zeroed) or provided by the caller.
class MoveList {
  public:
    static constexpr int capacity = 256;
    MoveList() : m_size(0), m_moves(new Move[capacity]()), m_owner(true) {}
    explicit MoveList(Move* buffer) : m_size(0), m_moves(buffer), m_owner(false) {}
    MoveList(MoveList const& o) : m_size(o.m_size), m_moves(new Move[capacity]()), m_owner(true) {
        for (int i = 0; i < m_size; ++i) m_moves[i] = o.m_moves[i];
    }
    MoveList& operator=(MoveList const& o) {
        if (this != &o) {
            m_size = o.m_size;
            for (int i = 0; i < m_size; ++i) m_moves[i] = o.m_moves[i];
        }
        return *this;
    }
    ~MoveList() {
        if (m_owner) delete[] m_moves;
    }

    int size() const { return m_size; }
    void set_size(int n) { m_size = n; }
    void clear() { m_size = 0; }
    Move& operator[](int const& i) { return m_moves[i]; }
    Move const& operator[](int const& i) const { return m_moves[i]; }
    Move* begin() { return m_moves; }
    Move* end() { return m_moves + m_size; }
    Move const* begin() const { return m_moves; }
    Move const* end() const { return m_moves + m_size; }
    Move const* cbegin() const { return m_moves; }
    Move const* cend() const { return m_moves + m_size; }

  private:
    int m_size;
    Move* m_moves;
    bool m_owner;
};

// Room for a list's moves on the caller's stack, left unwritten until a list fills it (a plain
// array of Move would set every word to 0 first). A list reads only the moves it holds.
struct MoveBuffer {
    MoveBuffer() {}
    union {
        Move moves[MoveList::capacity];
    };
};
