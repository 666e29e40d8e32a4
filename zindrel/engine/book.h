// Book, Book_record and BKmove: the Polyglot-format opening book "Zindrel.bin".
#pragma once

#include <cstdint>
#include <string>

#include "chess_position.h"
#include "move.h"
#include "time_manager.h"

// The 16-bit move of a book record:
//   bits 0-5   destination square (a1 = 0 .. h8 = 63)
//   bits 6-11  origin square
//   bits 12-14 promotion piece: 0 none, 1 knight, 2 bishop, 3 rook, 4 queen
// Castling is the king moving onto its own rook's square. Code 0 is no move.
class BKmove {
  public:
    BKmove() = default;
    explicit BKmove(uint16_t code) : m_code(code) {}
    explicit BKmove(Move const& m);
    void clear() { m_code = 0; }
    bool nomove() const { return m_code == 0; }
    Square from() const { return Square((m_code >> 6) & 63); }
    Square to() const { return Square(m_code & 63); }
    int code() const { return (m_code >> 12) & 7; }
    void set_from(Square s);
    void set_to(Square s);
    void set_code(char c);
    uint16_t dump() const { return m_code; }
    // The code as a move of the position (the null move for code 0).
    Move operator()(ChessPosition const& p) const;

  private:
    uint16_t m_code = 0;
};

// One 16-byte record in file order; every field big-endian:
//   bytes 0-7 key   8-9 move   10-11 weight   12-15 learn
class Book_record {
  public:
    Book_record();
    explicit Book_record(char const* bytes);
    bool operator<(Book_record const& o) const { return compare(o) < 0; }
    bool operator<=(Book_record const& o) const { return compare(o) <= 0; }
    bool operator==(Book_record const& o) const { return compare(o) == 0; }
    bool operator>=(Book_record const& o) const { return compare(o) >= 0; }
    bool operator>(Book_record const& o) const { return compare(o) > 0; }
    uint64_t get_key() const { return get(0, 8); }
    // Bits 0-11, plus bits 12-14 when they hold a promotion piece (1 to 4).
    uint16_t get_move() const;
    uint16_t get_weight() const { return static_cast<uint16_t>(get(10, 2)); }
    uint32_t get_learn() const { return static_cast<uint32_t>(get(12, 4)); }
    void set_key(uint64_t k) { set(0, 8, k); }
    void set_move(BKmove const& m) { set(8, 2, m.dump() & 0x7FFFu); }
    void set_weight(uint16_t w) { set(10, 2, w); }
    void set_learn(uint32_t l) { set(12, 4, l); }
    unsigned char const* bytes() const { return m_bytes; }

  private:
    int compare(Book_record const& o) const;
    uint64_t get(int at, int n) const;
    void set(int at, int n, uint64_t v);
    unsigned char m_bytes[16];
};

// The book file, read by bisection on each look-up.
class Book {
  public:
    Book();
    explicit Book(std::string const& name);
    ~Book();
    Book(Book const&)            = delete;
    Book& operator=(Book const&) = delete;

    void set_name(std::string const& name) { m_name = name; }
    std::string get_name() const { return m_name; }
    // (Re)opens the named file without waiting on it; throws std::logic_error when it cannot be
    // read or is not a regular file.
    void open();
    void close();
    bool is_open() const { return m_fd >= 0; }
    // A weighted random choice among the records of the key; 0 when there is none to offer.
    uint16_t get_move(uint64_t key);
    // The same choice for a given random number (chance taken from the timer above).
    uint16_t get_move(uint64_t key, uint32_t random);

  private:
    bool read(int64_t at, Book_record& r);
    std::string m_name;
    int m_fd       = -1;
    int64_t m_size = 0;
    Timer m_timer;
};
