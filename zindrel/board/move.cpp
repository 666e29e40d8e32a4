// Move: text forms.
#include "move.h"

namespace {
// Indexed by code(), 0..7; the trailing spaces separate each label from the next in dump.
const char* const move_t_text[8]   = {"nullmove  ",   "normal_move  ",  "promo_queen  ",
                                      "promo_rook  ", "promo_bishop  ", "promo_knight  ",
                                      "castling  ",   "en_passant  "};
const char* const xmove_t_text[13] = {
    "hashtable_move", "mate_attack",      "promotion",        "good_capture",     "killer",
    "counter_move",   "historical_move1", "historical_move2", "historical_move3", "xnormal_move",
    "bad move",       "losing_capture",   "no_xmove_t"};
} // namespace

std::string Move::algebraic(bool chess960) const {
    if (m_w == 0) return "0000";
    // From is bits 6-11 and to bits 0-5; file is id % 8 and rank id / 8, so from 12 and to 28 give
    // "e2e4".
    unsigned f = (m_w >> 6) & 63, t = m_w & 63;
    std::string s{static_cast<char>('a' + f % 8), static_cast<char>('1' + f / 8),
                  static_cast<char>('a' + t % 8), static_cast<char>('1' + t / 8)};
    switch (code()) {
    case promo_queen:
        s += 'q';
        break;
    case promo_rook:
        s += 'r';
        break;
    case promo_bishop:
        s += 'b';
        break;
    case promo_knight:
        s += 'n';
        break;
    case castling:
        // Stored king to rook; only the four standard texts become king-two-squares text, and any
        // other castling keeps its king-to-rook form.
        if (!chess960) {
            if (s == "e1h1")
                s = "e1g1";
            else if (s == "e1a1")
                s = "e1c1";
            else if (s == "e8h8")
                s = "e8g8";
            else if (s == "e8a8")
                s = "e8c8";
        }
        break;
    default:
        break;
    }
    return s;
}

std::string Move::dump() const {
    std::string s = "from:" + from().name() + "  to:" + to().name() +
                    "  code:" + move_t_text[code()] + "piece:" + piece().name() +
                    "  capture:" + capture().name() + "  check:" + (check() ? "true" : "false") +
                    "   xcode:";
    // xcode has eight bits; values above no_xmove_t add no label.
    if (xcode() <= no_xmove_t) s += xmove_t_text[xcode()];
    return s;
}
