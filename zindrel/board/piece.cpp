// Piece: values and names by code.
#include "piece.h"

#include <iostream>
#include <stdexcept>

namespace {
// code:                       0  1    2    3    4    5    6     7  8  9     10    11    12    13 14
constexpr int piece_value[15] = {0, 100,  300,  300,  500,  900,  4000, 0,
                                 0, -100, -300, -300, -500, -900, -4000};
constexpr bool piece_valid(int c) {
    return c >= 0 && c <= 14 && c != 7 && c != 8;
}
const char* const piece_name[15] = {"no piece",   "white pawn",  "white knight", "white bishop",
                                    "white rook", "white queen", "white king",   nullptr,
                                    nullptr,      "black pawn",  "black knight", "black bishop",
                                    "black rook", "black queen", "black king"};
} // namespace

// Signed lookup by code: a black knight, code 10, gives -300; code 0 gives 0.
int Piece::value() const {
    if (!piece_valid(m_id)) {
        std::cerr << "Piece: " << m_id << '\n';
        throw std::logic_error("Piece::value out of range");
    }
    return piece_value[m_id];
}

void Piece::throw_abs_value() {
    throw std::logic_error("Piece::abs_value out of range:");
}

// The nullptr entries at 7 and 8 are never read, because the check rejects those codes first.
std::string Piece::name() const {
    if (!piece_valid(m_id)) throw std::logic_error("Piece::unknown piece");
    return piece_name[m_id];
}
