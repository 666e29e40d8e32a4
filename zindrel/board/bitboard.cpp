// Program-wide lookup tables of the value types and the text forms of BitBoard.
#include "bitboard.h"

#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

// Slot table: entry slot(1 << s) = s; slot 0 (the empty word) = 64; unused slots 0.
constexpr std::array<uint8_t, 128> first_square_table() {
    std::array<uint8_t, 128> t{};
    for (int s = 0; s < 64; ++s) t[BitBoard::slot(1ULL << s)] = static_cast<uint8_t>(s);
    t[0] = 64;
    return t;
}

// Entry v = number of set bits of v.
constexpr std::array<uint8_t, 65536> popcount_table() {
    std::array<uint8_t, 65536> t{};
    for (unsigned v = 1; v < 65536; ++v) t[v] = static_cast<uint8_t>(t[v >> 1] + (v & 1));
    return t;
}

// Entry s = the one square s; entry 64 empty.
constexpr std::array<BitBoard, 65> square_sets() {
    std::array<BitBoard, 65> t{};
    for (int s = 0; s < 64; ++s) t[s] = BitBoard(1ULL << s);
    return t;
}

} // namespace

// All three are constant-initialised, so they exist before any dynamic initialisation.
const std::array<uint8_t, 128> BitBoard::m_first_square_id = first_square_table();
const std::array<uint8_t, 65536> BitBoard::m_popcnt16      = popcount_table();
const std::array<BitBoard, 65> Square::bb                  = square_sets();

std::vector<Square> BitBoard::get_squares() const {
    std::vector<Square> v;
    unsigned long long w = m_b;
    while (w) v.push_back(get_reset_square(w));
    return v;
}

std::string BitBoard::dump() const {
    std::ostringstream os;
    os << std::hex << std::setw(16) << std::setfill('0') << m_b << '\n';
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) os << (((m_b >> (8 * rank + file)) & 1) ? '1' : '0');
        os << '\n';
    }
    return os.str();
}

void BitBoard::write() const {
    std::cout << '\n' << dump();
}
