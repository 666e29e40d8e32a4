// Piece: a piece code, bit 3 = black, low three bits = kind (1 pawn .. 6 king).
#pragma once

#include <string>

// The piece codes; 7, 8 and 15 are no pieces.
enum piece_t : int {
    no_piece_t   = 0,
    white_pawn   = 1,
    white_knight = 2,
    white_bishop = 3,
    white_rook   = 4,
    white_queen  = 5,
    white_king   = 6,
    // Each black code is the white code plus 8, so bit 3 alone tells the colour: black pawn 9 =
    // white pawn 1 | 8.
    black_pawn   = 9,
    black_knight = 10,
    black_bishop = 11,
    black_rook   = 12,
    black_queen  = 13,
    black_king   = 14
};

// Holds one code with no check when it is built or set; a code outside the enum only shows up when
// value, abs_value or name throws.
class Piece {
  public:
    constexpr Piece() : m_id(0) {}
    // Not explicit, so a plain int code converts wherever a Piece is expected, for example in ==
    // against a Piece.
    constexpr Piece(int const& id) : m_id(id) {}

    constexpr int id() const { return m_id; }
    constexpr void set_id(int id) { m_id = id; }
    // True for every nonzero code, including the non-piece codes 7, 8 and 15.
    constexpr explicit operator bool() const { return m_id != 0; }
    constexpr bool operator==(Piece const& o) const { return m_id == o.m_id; }
    constexpr bool operator!=(Piece const& o) const { return m_id != o.m_id; }

    constexpr bool no_piece() const { return m_id == 0; }
    // Tests bit 3 only, so it is also true for code 0 (no piece).
    constexpr bool white_piece() const { return (m_id & 8) == 0; }
    constexpr bool black_piece() const { return (m_id & 8) != 0; }
    // The kind tests mask with 7 and ignore colour: code 9 & 7 = 1 makes a black pawn a pawn too.
    constexpr bool pawn() const { return (m_id & 7) == 1; }
    constexpr bool knight() const { return (m_id & 7) == 2; }
    constexpr bool bishop() const { return (m_id & 7) == 3; }
    constexpr bool rook() const { return (m_id & 7) == 4; }
    constexpr bool queen() const { return (m_id & 7) == 5; }
    constexpr bool king() const { return (m_id & 7) == 6; }
    constexpr bool white_pawn() const { return m_id == 1; }
    constexpr bool white_knight() const { return m_id == 2; }
    constexpr bool white_bishop() const { return m_id == 3; }
    constexpr bool white_rook() const { return m_id == 4; }
    constexpr bool white_queen() const { return m_id == 5; }
    constexpr bool white_king() const { return m_id == 6; }
    constexpr bool black_pawn() const { return m_id == 9; }
    constexpr bool black_knight() const { return m_id == 10; }
    constexpr bool black_bishop() const { return m_id == 11; }
    constexpr bool black_rook() const { return m_id == 12; }
    constexpr bool black_queen() const { return m_id == 13; }
    constexpr bool black_king() const { return m_id == 14; }
    constexpr void set_no_piece() { m_id = 0; }
    constexpr void set_white_pawn() { m_id = 1; }
    constexpr void set_white_knight() { m_id = 2; }
    constexpr void set_white_bishop() { m_id = 3; }
    constexpr void set_white_rook() { m_id = 4; }
    constexpr void set_white_queen() { m_id = 5; }
    constexpr void set_white_king() { m_id = 6; }
    constexpr void set_black_pawn() { m_id = 9; }
    constexpr void set_black_knight() { m_id = 10; }
    constexpr void set_black_bishop() { m_id = 11; }
    constexpr void set_black_rook() { m_id = 12; }
    constexpr void set_black_queen() { m_id = 13; }
    constexpr void set_black_king() { m_id = 14; }

    // Signed value, white positive; throws (after a note on stderr) for codes 7, 8, 15 and others.
    int value() const;
    // Value of the kind; throws when the kind is 7.
    int abs_value() const {
        static constexpr int kind_value[7] = {0, 100, 300, 300, 500, 900, 4000};
        // Colour is dropped by the mask, so a black rook, 12 & 7 = 4, gives 500; higher bits of
        // the code are dropped as well.
        int k                              = m_id & 7;
        // Only kind 7 (codes 7 and 15) throws; code 8 has kind 0 and returns 0.
        if (k == 7) throw_abs_value();
        return kind_value[k];
    }
    std::string name() const;

  private:
    // Keeping the throw out of line lets abs_value stay small in the header; [[noreturn]] tells
    // the compiler the return below is not reached after it.
    [[noreturn]] static void throw_abs_value();
    int m_id;
};
