// Square: text conversions and colour.
#include "square.h"

#include <stdexcept>

#include "masks.h"

Square::Square(std::string const& text) {
    if (text.size() != 2) throw std::logic_error("Square::Square(string)  size() error");
    // Subtracting before the cast turns a character below 'a' or '1' into a large value, which the
    // id test rejects; "b3" gives f = 1, r = 2, id = 1 + 16 = 17.
    unsigned f  = static_cast<unsigned char>(text[0] - 'a');
    unsigned r  = static_cast<unsigned char>(text[1] - '1');
    unsigned id = f + 8 * r;
    if (id > 63) throw std::logic_error("Square::Square(string)  out of range");
    m_id = static_cast<int>(id);
}

bool Square::color() const {
    // Id 64 has the empty one-square set, so it gives false.
    return static_cast<bool>(bitboard() & white_squares);
}

std::string Square::name() const {
    if (m_id == 64) return "no_square";
    if (!on_board()) throw std::logic_error("Square::name()const msquare=" + std::to_string(m_id));
    return std::string{file(), rank()};
}
