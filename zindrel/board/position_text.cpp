// ChessPosition: FEN and EPD text, move text, new games, Chess960 numbering and copying.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "chess_position.h"
#include "masks.h"
#include "move_generator.h"

namespace {

// Every FEN rejection throws std::logic_error carrying the offending text and the reason.
[[noreturn]] void refuse(std::string const& text, std::string const& why) {
    throw std::logic_error("ChessPosition::fen(" + text + ") \n" + why);
}

// A FEN number word held to 0..65535.
uint16_t counter(std::string const& word) {
    // strtol reads only a leading number, so a non-numeric word gives 0; the clamp turns "-5" into
    // 0 and "70000" into 65535.
    long v = std::strtol(word.c_str(), nullptr, 10);
    return static_cast<uint16_t>(std::clamp(v, 0L, 65535L));
}

// Castling rights of one colour's castling word characters, kept only for a rook that stands on
// its file of the home rank with the king on that rank.
uint16_t read_rights(BoardPosition const& b, std::string const& word) {
    // Bit f holds the white right for the rook on file f, bit f + 8 the black one: a black rook on
    // the h-file is bit 15.
    uint16_t rights = 0;
    // Runs first for Black (white == 0, home rank from square 56), then for White (rank 1 from
    // square 0).
    for (int white = 0; white < 2; ++white) {
        int base   = white ? 0 : 56;
        int rook   = white ? 4 : 12;
        // Without a king on its home rank a colour gets no rights at all.
        BitBoard k = b.piece(white ? 6 : 14) & (white ? rank1 : rank8);
        if (!k) continue;
        int kf       = k.get_first_square().file_number();
        auto rook_on = [&](int f) { return b[base + f] == rook; };
        auto add     = [&](int f) { rights |= static_cast<uint16_t>(1u << (f + (white ? 0 : 8))); };
        for (char c : word) {
            // Black takes only lowercase letters and White only uppercase; lowercase is shifted to
            // uppercase so both colours share the tests below.
            char upper = white ? c : static_cast<char>(c - 'a' + 'A');
            if (!white && (c < 'a' || c > 'z')) continue;
            if (white && (c < 'A' || c > 'Z')) continue;
            // A file letter names the rook directly and counts only when a rook of that colour
            // stands there and it is not the king's file.
            if (upper >= 'A' && upper <= 'H' && rook_on(upper - 'A') && upper - 'A' != kf)
                add(upper - 'A');
            // K takes the outermost rook on the king's side, searching from the h-file inward:
            // with the king on e and rooks on f and h, K gives h.
            if (upper == 'K')
                for (int f = 7; f > kf; --f)
                    if (rook_on(f)) {
                        add(f);
                        break;
                    }
            // Q searches from the a-file up to the king and takes the first rook found.
            if (upper == 'Q')
                for (int f = 0; f < kf; ++f)
                    if (rook_on(f)) {
                        add(f);
                        break;
                    }
        }
    }
    return rights;
}

// The en-passant square of the word when the side to move can take a pawn that has just made a
// double step (an own pawn beside it, the passed and start squares empty); else 64.
Square read_ep(BoardPosition const& b, std::string const& word) {
    // Any word not starting with a file letter, such as "-", gives square 64, which is off the
    // board.
    if (word.size() < 2 || word[0] < 'a' || word[0] > 'h') return Square(64);
    int file   = word[0] - 'a';
    bool white = b.white_to_move();
    // A rank digit '3' means rank index 2, any other digit rank index 5: "e6" gives 4 + 40 = 44.
    int ep     = file + 8 * (word[1] == '3' ? 2 : 5);
    int pawn   = white ? ep - 8 : ep + 8; // the pawn that made the double step
    int start  = white ? ep + 8 : ep - 8;
    // White to move can only take en passant onto rank index 5, Black only onto rank index 2.
    if ((ep / 8) != (white ? 5 : 2)) return Square(64);
    // The enemy pawn must stand just past ep, and both ep and the double step's start square must
    // be empty.
    if (b[pawn] != (white ? 9 : 1) || b[ep] != 0 || b[start] != 0) return Square(64);
    int own     = white ? 1 : 9;
    // The file checks keep pawn - 1 and pawn + 1 from wrapping onto the neighbouring rank.
    bool beside = (file > 0 && b[pawn - 1] == own) || (file < 7 && b[pawn + 1] == own);
    return beside ? Square(ep) : Square(64);
}

} // namespace

void ChessPosition::fen(std::string const& text) {
    // Words 0 to 5 of the split are read below: placement, side, castling, en passant and the two
    // counters.
    std::vector<std::string> w = split_fen(text);
    BoardPosition b;
    b.fen(text);
    if (b.white_king().popcount() != 1 || b.black_king().popcount() != 1)
        refuse(text, "each side needs exactly one king");
    if ((b.white_pawn() | b.black_pawn()) & (rank1 | rank8))
        refuse(text, "pawn on the first or last rank");
    if (b.white_pawn().popcount() > 8 || b.black_pawn().popcount() > 8)
        refuse(text, "more than 8 pawns on one side");
    if (b.white_pieces().popcount() > 16 || b.black_pieces().popcount() > 16)
        refuse(text, "more than 16 pieces on one side");
    // Empty side, castling or en-passant words become "-", so m_initial always has six words.
    for (std::size_t i = 1; i < 4; ++i)
        if (w[i].empty()) w[i] = "-";
    m_initial = w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " + w[5];
    // Rights and en passant are taken only as far as the board bears them; the counters are
    // clamped.
    set_up(b, read_rights(b, w[2]), read_ep(b, w[3]), counter(w[4]), counter(w[5]));
    assert_consistent();
}

std::string ChessPosition::fen() const {
    static const char letters[15] = {'.', 'P', 'N', 'B', 'R', 'Q', 'K', '.',
                                     '.', 'p', 'n', 'b', 'r', 'q', 'k'};
    std::string s;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            // Squares run a1 = 0 to h8 = 63, so rank 7 first writes the FEN from the eighth rank
            // down.
            int code = m_board[8 * rank + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            // A run of empty squares is written as a digit before the next piece: ". . P . . . .
            // ." gives "2P5".
            if (empty) s += static_cast<char>('0' + empty);
            empty = 0;
            s += letters[code];
        }
        if (empty) s += static_cast<char>('0' + empty);
        if (rank) s += '/';
    }
    s += stm() == 1 ? " w " : " b ";
    unsigned r = castlingrights();
    std::string c;
    // The mask 0x7E7E is the b- to g-file bits of both colours; with none set and no Chess960,
    // rights print as KQkq, e.g. 0x8081 gives "KQk".
    if ((r & 0x7E7E) == 0 && !m_chess960) {
        if (r & 0x0080) c += 'K';
        if (r & 0x0001) c += 'Q';
        if (r & 0x8000) c += 'k';
        if (r & 0x0100) c += 'q';
    } else {
        // Otherwise each right is written as its rook's file letter: bit 2 gives 'C', bit 12 gives
        // 'e'.
        for (int b = 0; b < 16; ++b)
            if (r & (1u << b)) c += static_cast<char>(b < 8 ? 'A' + b : 'a' + b - 8);
    }
    s += c.empty() ? "-" : c;
    s += ep().on_board() ? " " + ep().name() + " " : " - ";
    s += std::to_string(get_dfz()) + " " + std::to_string(m_move_number);
    return s;
}

// Drops the last two words (the counters) by scanning back to the second blank from the end: "...
// - 0 1" becomes "... -".
std::string ChessPosition::epd() const {
    std::string f   = fen();
    std::size_t cut = f.size();
    for (int blanks = 0; cut > 0; --cut)
        if (f[cut - 1] == ' ' && ++blanks == 2) break;
    return f.substr(0, cut - 1);
}

Move ChessPosition::convert_to_move(Square from, Square to, move_t code) const {
    int piece   = m_board[from.id()];
    int capture = m_board[to.id()];
    Move m(from, to, code, Piece(piece), Piece(capture));
    // An empty from-square or a move onto its own square yields a null move.
    if (piece == 0 || from == to) {
        m.code(nullmove);
        return m;
    }
    // Castling is encoded as the king moving onto its own rook, and it captures nothing.
    if ((piece == 6 && capture == 4) || (piece == 14 && capture == 12)) {
        m.code(castling);
        m.capture_id(0);
        return m;
    }
    int d         = to - from;
    // The file test keeps an id difference of 7 or 9 from wrapping: a2 (8) to h2 (15) has d = 7
    // but a file gap of 7.
    bool diagonal = std::abs(to.file_number() - from.file_number()) == 1;
    // A pawn moving diagonally onto an empty square with an enemy pawn just behind it: white e5
    // (36) to d6 (43), d = 7, needs a black pawn on 35.
    if (diagonal && capture == 0 &&
        ((piece == 1 && (d == 7 || d == 9) && to.id() >= 8 && m_board[to.id() - 8] == 9) ||
         (piece == 9 && (d == -7 || d == -9) && to.id() < 56 && m_board[to.id() + 8] == 1))) {
        m.code(en_passant);
        m.capture_id(piece == 1 ? 9 : 1);
        return m;
    }
    // Castling, en passant and promotions only where the board allows them.
    bool last_rank = (piece == 1 && to.rank_number() == 7) || (piece == 9 && to.rank_number() == 0);
    // This range test relies on promo_queen..promo_knight being consecutive in move_t.
    bool promo     = code >= promo_queen && code <= promo_knight;
    // A castling, en-passant or promotion code that the board does not bear falls back to a normal
    // move.
    if (code == castling || code == en_passant || (promo && !last_rank)) m.code(normal_move);
    return m;
}

Move ChessPosition::convert_to_move(std::string const& text) const {
    auto fail = [&]() -> Move {
        throw std::logic_error("ChessPosition::convert_to_move(const string& " + text + ")");
    };
    // Only four or five characters with two squares a1..h8 pass; anything else throws.
    if (text.size() < 4 || text.size() > 5 || text[0] < 'a' || text[0] > 'h' || text[2] < 'a' ||
        text[2] > 'h' || text[1] < '1' || text[1] > '8' || text[3] < '1' || text[3] > '8')
        return fail();
    std::string t        = text.substr(0, 4);
    // Two-square king text is rewritten to king-takes-rook form when the king is home, its target
    // empty and the corner holds its rook (king code - 2 is that colour's rook).
    auto standard_castle = [&](const char* king_text, const char* rook_text, int king, int king_sq,
                               int target, int rook_sq) {
        if (t == king_text && m_board[king_sq] == king && m_board[target] == 0 &&
            m_board[rook_sq] == king - 2)
            t = rook_text;
    };
    standard_castle("e1g1", "e1h1", 6, 4, 6, 7);
    standard_castle("e1c1", "e1a1", 6, 4, 2, 0);
    standard_castle("e8g8", "e8h8", 14, 60, 62, 63);
    standard_castle("e8c8", "e8a8", 14, 60, 58, 56);
    Square from(t.substr(0, 2)), to(t.substr(2, 2));
    if (from == to) return fail();
    move_t code = normal_move;
    // Any other fifth character leaves the code normal, which fails below if a pawn reaches the
    // last rank.
    if (text.size() == 5) {
        switch (text[4]) {
        case 'q':
        case 'Q':
            code = promo_queen;
            break;
        case 'r':
        case 'R':
            code = promo_rook;
            break;
        case 'b':
        case 'B':
            code = promo_bishop;
            break;
        case 'n':
        case 'N':
            code = promo_knight;
            break;
        default:
            break;
        }
    }
    int piece      = m_board[from.id()];
    bool last_rank = (piece == 1 && to.rank_number() == 7) || (piece == 9 && to.rank_number() == 0);
    if (last_rank && code == normal_move) return fail();
    // Only a generated legal move is taken (with its check bit); nothing is played here, so
    // texts of impossible moves cannot disturb the board.
    Move m = convert_to_move(from, to, code);
    // Generation needs exactly one king per side; otherwise the converted move is returned with
    // its check bit cleared.
    if (white_king().popcount() == 1 && black_king().popcount() == 1) {
        // The list writes into this stack buffer sized by MoveList::capacity.
        Move buffer[MoveList::capacity];
        MoveList list(buffer);
        MoveGenerator(m_tables).generate_moves(*this, list);
        // Matches on from, to and code only; the generated move supplies the check bit.
        for (Move const& l : list)
            if (l.from() == m.from() && l.to() == m.to() && l.code() == m.code()) return l;
    }
    // A move not among the generated ones comes back as converted, with the check bit cleared.
    m.check(false);
    return m;
}

void ChessPosition::newgame() {
    fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Replaces the six words stored by fen(text) with the text fen() writes back.
    m_initial = fen();
}

void ChessPosition::newgame960(int n) {
    if (n < 0 || n > 959) {
        // Minimal-standard generator seeded from the clock in milliseconds.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        uint64_t seed = static_cast<uint64_t>(ms) % 2147483647u;
        if (seed == 0) seed = 1;
        // One step of the 16807 multiplier modulo 2^31 - 1; the seed is kept nonzero because zero
        // would stay zero.
        uint64_t x = seed * 16807 % 2147483647u;
        n          = static_cast<int>(x % 960);
    }
    // Knight square pairs among the five free squares, by n mod 10.
    static const int knight_i[10]  = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
    static const int knight_j[10]  = {1, 2, 3, 4, 2, 3, 4, 3, 4, 4};
    int rank[8]                    = {0};
    // n / 240 puts one bishop on an even file, (n % 240) / 60 the other on an odd file; n = 0
    // gives files a and b.
    rank[2 * (n / 240)]            = 3;
    rank[2 * ((n % 240) / 60) + 1] = 3;
    // Returns the k-th still-empty file counted from a and from 0, or -1 if there are fewer.
    auto free_square               = [&](int k) {
        for (int f = 0; f < 8; ++f)
            if (rank[f] == 0 && k-- == 0) return f;
        return -1;
    };
    rank[free_square((n % 60) / 10)] = 5;
    // Both knight files are chosen among the same free files before either is placed; continuing n
    // = 0, queen c, knights d and e.
    int ni = free_square(knight_i[n % 10]), nj = free_square(knight_j[n % 10]);
    rank[ni] = rank[nj]  = 2;
    // The three files left take rook, king, rook in order, so the king always stands between its
    // rooks; n = 0 ends as BBQNNRKR.
    int r1               = free_square(0);
    rank[r1]             = 4;
    rank[free_square(0)] = 6;
    int r2               = free_square(0);
    rank[r2]             = 4;
    BoardPosition b;
    for (int f = 0; f < 8; ++f) {
        // Black's back rank mirrors White's with code + 8; pawns fill ranks 2 and 7.
        b.set_piece_on(Square(f), rank[f]);
        b.set_piece_on(Square(8 + f), 1);
        b.set_piece_on(Square(48 + f), 9);
        b.set_piece_on(Square(56 + f), rank[f] + 8);
    }
    // Both colours get rights on both rook files: rooks on f and h give 0xA0A0.
    uint16_t rights = static_cast<uint16_t>((1u << r1) | (1u << r2));
    rights          = static_cast<uint16_t>(rights | (rights << 8));
    set_up(b, rights, Square(64), 0, 1);
    m_initial = fen();
    // Feeding the text back through fen runs its board checks and stores the normalised six words
    // as m_initial.
    fen(m_initial);
}

// A copy gets a new id from the counter and shares the tables, then takes the game state through
// operator=.
ChessPosition::ChessPosition(ChessPosition const& o)
    : m_id(++cp_id), m_tables(o.m_tables), m_attacks(o.m_attacks), m_connections(o.m_connections),
      m_hasher(o.m_tables), m_move_number(1), m_chess960(false), m_make_move_counter(0),
      m_log_on(false) {
    clear();
    *this = o;
}

ChessPosition& ChessPosition::operator=(ChessPosition const& o) {
    if (this == &o) return *this;
    // Leaves m_id, the table pointers, m_chess960 and the log file of this object as they are.
    m_make_move_counter = o.m_make_move_counter;
    m_board             = o.m_board;
    m_move_number       = o.m_move_number;
    m_history           = o.m_history;
    m_initial           = o.m_initial;
    m_key_history       = o.m_key_history;
    m_material          = o.m_material;
    m_log_on            = o.m_log_on;
    // The key stacks start afresh: moves made before the copy cannot be taken back here.
    m_hasher.init(this);
    return *this;
}

void ChessPosition::set_logging(bool on) {
    if (on && !m_log.is_open()) {
        m_log.open("cposition_" + std::to_string(m_id) + ".log");
        // On failure only a note goes to stderr; m_log_on is still set below.
        if (!m_log) std::cerr << "ChessPosition open file error\n";
    }
    if (!on && m_log.is_open()) m_log.close();
    m_log_on = on;
}

// TTmove operations that read the board.
int TTmove::piece(ChessPosition const& p) const {
    // The piece is read from the board as it is now, so this is meaningful only before the move is
    // made.
    return code() == nullmove ? 0 : p[from().id()];
}

int TTmove::capture(ChessPosition const& p) const {
    switch (code()) {
    case nullmove:
    case castling:
        return 0;
    case en_passant:
        // A pawn moving up the board (to > from) is white and takes a black pawn, code 9.
        return to() > from() ? 9 : 1;
    default:
        return p[to().id()];
    }
}

std::string TTmove::algebraic(ChessPosition const& p) const {
    // An all-zero word is the empty move, written as "0000".
    if (m_w == 0) return "0000";
    std::string s = from().name() + to().name();
    int piece     = p[from().id()];
    // The suffix is added only for a pawn on the rank before its last; codes 2 to 5 give q, r, b,
    // n and any other code adds nothing.
    if ((piece == 1 && from().rank_number() == 6) || (piece == 9 && from().rank_number() == 1)) {
        static const char letter[8] = {0, 0, 'q', 'r', 'b', 'n', 0, 0};
        if (letter[code()]) s += letter[code()];
    }
    return s;
}

Move TTmove::operator()(ChessPosition const& p) const {
    if (m_w == 0) return Move();
    uint32_t piece   = static_cast<uint32_t>(p[from().id()]);
    uint32_t capture = static_cast<uint32_t>(p[to().id()]);
    if (code() == castling) capture = 0;
    if (code() == en_passant) capture = piece == 1 ? 9 : 1;
    // The piece code is packed from bit 20 and the captured code from bit 16 over the stored word.
    return Move::from_word(m_w | (capture << 16) | (piece << 20));
}
