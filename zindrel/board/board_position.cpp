// BoardPosition: placement changes, mirrors and the FEN placement reader.
#include "board_position.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

// The side to move starts at 1, which is White; a default position therefore has an empty board
// with White to move.
BoardPosition::BoardPosition() : m_piece{}, m_board{}, m_stm(1) {}

void BoardPosition::clear() {
    m_piece.fill(BitBoard());
    m_board.fill(0);
    m_stm = 1;
}

void BoardPosition::compute_pieces() {
    // Codes 1 to 6 are White and 9 to 14 are Black, so bit 8 of a code marks Black. Slots 0, 7 and
    // 8 never enter the union sets.
    m_white = m_piece[1] | m_piece[2] | m_piece[3] | m_piece[4] | m_piece[5] | m_piece[6];
    m_black = m_piece[9] | m_piece[10] | m_piece[11] | m_piece[12] | m_piece[13] | m_piece[14];
    m_all   = m_white | m_black;
}

void BoardPosition::flip() {
    // The copy is needed because each pass writes both slots c and c + 8 while still reading the
    // other colour's old set.
    std::array<BitBoard, 15> old = m_piece;
    for (int c = 1; c <= 6; ++c) {
        m_piece[c] = old[c + 8];
        m_piece[c].flip();
        m_piece[c + 8] = old[c];
        m_piece[c + 8].flip();
    }
    std::array<int, 64> board = m_board;
    for (int s = 0; s < 64; ++s) {
        // Here s ^ 56 mirrors the rank, so a1 (0) reads a8 (56), and code ^ 8 swaps the colour, so
        // a white pawn (1) becomes a black pawn (9).
        int code   = board[s ^ 56];
        m_board[s] = code ? code ^ 8 : 0;
    }
    switch_color_to_move();
    compute_pieces();
}

void BoardPosition::flop() {
    for (BitBoard& b : m_piece) b.flop();
    std::array<int, 64> board = m_board;
    // This keeps the rank bits and reverses the file, so b1 (1) reads g1 (6).
    for (int s = 0; s < 64; ++s) m_board[s] = board[(s & 56) + 7 - (s & 7)];
    compute_pieces();
}

std::vector<std::string> split_fen(std::string const& text) {
    // Six slots, so missing trailing words stay empty and any words past the sixth are ignored.
    std::vector<std::string> w(6);
    std::istringstream in(text);
    for (std::string& word : w)
        if (!(in >> word)) break;
    // A number word that does not read as an int becomes the default.
    auto number_or = [](std::string& word, char const* fallback) {
        // strtol sets errno only on overflow and never clears it, so errno is reset first.
        errno     = 0;
        char* end = nullptr;
        long v    = std::strtol(word.c_str(), &end, 10);
        if (end == word.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) word = fallback;
    };
    if (w[4].empty()) w[4] = "0";
    if (w[5].empty()) w[5] = "1";
    number_or(w[4], "0");
    number_or(w[5], "1");
    return w;
}

void BoardPosition::fen(std::string const& text) {
    clear();
    std::vector<std::string> w   = split_fen(text);
    std::string const& placement = w[0];
    auto fail                    = [&](std::string const& why) {
        throw std::logic_error("ChessPosition::fen(" + text + ") \n" + why);
    };
    static const std::string letters = "PNBRQKpnbrqk";
    static const int codes[12]       = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};
    // FEN lists rank 8 first, so reading starts at a8 (56); rank_start is always the a-file square
    // of the current rank.
    int index = 56, rank_start = 56;
    for (std::size_t i = 0; i < placement.size(); ++i) {
        char c        = placement[i];
        std::size_t k = letters.find(c);
        if (c == '/') {
            // A slash is accepted only after exactly eight squares and not after the first rank.
            // For example, "8/" on rank 8 leaves index at 64 = 56 + 8, and rank_start then drops
            // to 48.
            if (index != rank_start + 8 || rank_start == 0)
                fail("placement is not 8 ranks of 8 squares");
            rank_start -= 8;
            index = rank_start;
        } else if (c >= '1' && c <= '8') {
            index += c - '0';
            // A digit may fill the rank exactly to its end, but not past it.
            if (index > rank_start + 8) fail("placement is not 8 ranks of 8 squares");
        } else if (k != std::string::npos) {
            if (index >= rank_start + 8) fail("placement is not 8 ranks of 8 squares");
            put(Square(index), codes[k]);
            ++index;
        } else {
            std::ostringstream os;
            os << "unkown piece 0x" << std::hex
               << static_cast<unsigned>(static_cast<unsigned char>(c));
            fail(os.str());
        }
    }
    // A complete placement ends on the first rank with index 8, just past h1.
    if (rank_start != 0 || index != 8) fail("placement is not 8 ranks of 8 squares");
    // Any side word other than "w" gives Black, including an empty one.
    m_stm = w[1] == "w" ? 1 : 0;
    compute_pieces();
}

bool BoardPosition::operator==(BoardPosition const& o) const {
    // The board array and the union sets are not compared.
    return m_stm == o.m_stm && m_piece == o.m_piece;
}

bool BoardPosition::corrupt(unsigned long long) const {
    if (m_piece[6].popcount() != 1 || m_piece[14].popcount() != 1) return true;
    BitBoard seen;
    // Slots 7 and 8 are scanned too, so a square set there and in a real code also counts as an
    // overlap.
    for (int c = 1; c <= 14; ++c) {
        if (seen & m_piece[c]) return true;
        seen |= m_piece[c];
    }
    return false;
}

bool BoardPosition::consistent() const {
    int members = 0;
    for (int c = 0; c < 15; ++c) {
        unsigned long long w = BitBoard::to_ull(m_piece[c]);
        while (w) {
            // Slot 0 must be empty, and each square in set c must hold code c in the board array.
            if (c == 0 || m_board[BitBoard::get_reset_square(w).id()] != c) return false;
            ++members;
        }
    }
    int occupied = 0;
    for (int code : m_board) occupied += code != 0;
    // The count catches board entries that no set claims.
    return occupied == members;
}

std::string BoardPosition::dump() const {
    static const char* labels[12] = {
        "white pawn: ",   "white knight: ", "white bishop: ", "white rook: ",
        "white queen: ",  "white king: ",   "black pawn: ",   "black knight: ",
        "black bishop: ", "black rook: ",   "black queen: ",  "black king: "};
    std::string s = "side to move: " + std::to_string(m_stm) + "\n";
    for (int k = 0; k < 12; ++k)
        s += std::string(labels[k]) + "\n" + m_piece[k < 6 ? k + 1 : k + 3].dump();
    return s;
}
