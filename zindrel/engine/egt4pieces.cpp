// Egt4Pieces: construction by retrograde analysis, key mapping, move rules and text/file forms.
#include "egt4pieces.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// Mirror of a square in the a1-h8 diagonal (file and rank exchanged).
constexpr int diagonal_mirror(int s) {
    // Square ids run 0..63 with the file in the low three bits and the rank above them, so
    // swapping the two fields mirrors in a1-h8; for example c2 = 10 (file 2, rank 1) becomes 2 <<
    // 3 | 1 = 17, which is b3.
    return ((s & 7) << 3) | (s >> 3);
}

// Board symmetries that bring the White king into the triangle a1-d1-d4.
//   transform[wk]    bit 0 mirror ranks, bit 1 mirror files, bit 2 mirror in a1-h8, in that order
//   square[t][s]     square s after transform t
//   triangle[s]      triangle index 0..9 of a1 b1 c1 d1 b2 c2 d2 c3 d3 d4; 64 elsewhere
struct Symmetry {
    unsigned char transform[64];
    unsigned char square[8][64];
    unsigned char triangle[64];
};

// The triangle index of a key is decoded through this array by set_key, get_key_str and
// is_legal_key, so its order fixes the key layout.
constexpr int triangle_square[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
// a2 a3 b3 a4 b4 c4: the squares of the a1-d4 quadrant above the diagonal.
constexpr uint64_t above_diagonal = 0x0000000007030100ULL;

// Fills both tables at compile time; the per-square transform applies the rank, file and diagonal
// mirrors in the same order as square[t], so square[transform[wk]][wk] always lands in the
// triangle. Example: g6 = 46 is in the upper half (t = 1, 46 ^ 56 = 22, g3), on files e-h (t = 3,
// 22 ^ 7 = 17, b3), and b3 lies above the diagonal (t = 7), giving c2, triangle index 5.
constexpr Symmetry make_symmetry() {
    Symmetry y{};
    for (int t = 0; t < 8; ++t) {
        for (int s = 0; s < 64; ++s) {
            int r = s;
            if (t & 1) r ^= 56;
            if (t & 2) r ^= 7;
            if (t & 4) r = diagonal_mirror(r);
            y.square[t][s] = static_cast<unsigned char>(r);
        }
    }
    for (int s = 0; s < 64; ++s) {
        int t = 0, r = s;
        // A square on ranks 5-8 is mirrored to ranks 1-4 first, then files e-h to a-d, and last
        // the six quadrant squares above the diagonal are mirrored across it.
        if (r >= 32) t |= 1, r ^= 56;
        if ((r & 7) >= 4) t |= 2, r ^= 7;
        if ((above_diagonal >> r) & 1) t |= 4;
        y.transform[s] = static_cast<unsigned char>(t);
        // Squares outside the triangle keep index 64, so only the ten listed squares receive an
        // index.
        y.triangle[s]  = 64;
    }
    for (int i = 0; i < 10; ++i) y.triangle[triangle_square[i]] = static_cast<unsigned char>(i);
    return y;
}

// Built once and shared by get_key for every lookup.
constexpr Symmetry symmetry = make_symmetry();

// Long diagonals a1-h8 and h1-a8.
constexpr uint64_t long_diagonals = 0x8142241818244281ULL;

// The colour is bit 3 of a piece code; piece_attacks reads the kind from the low three bits.
constexpr bool is_white_code(int code) {
    return (code & 8) == 0;
}

// Knight, bishop, rook and queen of either colour: the pieces the generator handles.
constexpr bool supported_piece(int code) {
    return code == white_knight || code == white_bishop || code == white_rook ||
           code == white_queen || code == black_knight || code == black_bishop ||
           code == black_rook || code == black_queen;
}

// FEN letter of a piece code; '?' for codes without one.
char piece_letter(int code) {
    // Indexed by piece code: the low three bits give the kind and bit 3 the colour, matching
    // is_white_code.
    static const char letters[] = "?PNBRQK??pnbrqk?";
    return (code >= 0 && code < 16) ? letters[code] : '?';
}

char swap_case(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

Square square_of(BitBoard const& b) {
    return b.get_unique_square();
}

} // namespace

// The two move lists are reserved up front because they are reused for every key during
// construction.
Egt4Pieces::Egt4Pieces(Attacks const& attacks, piece_t piece1, piece_t piece2)
    : m_attacks(attacks), m_piece1(piece1), m_piece2(piece2) {
    set_names();
    m_previous.reserve(128);
    m_next.reserve(128);
}

Egt4Pieces::~Egt4Pieces() {
    // Memory lent through set_memory clears m_owns and is left to its lender.
    if (m_owns) delete[] m_table;
}

// Name of the table from its piece codes.
void Egt4Pieces::set_names() {
    if (m_piece1 == white_knight && m_piece2 == white_bishop)
        m_name = "KBNK";
    else if (m_piece1 == white_queen && m_piece2 == black_rook)
        m_name = "KQKR";
    else if (m_piece1 == white_rook && m_piece2 == black_knight)
        m_name = "KRKN";
    else
        m_name = "unknown";
}

// Any owned table is freed first and m_owns is cleared, so afterwards neither create nor load
// allocates and the destructor leaves the memory alone. Progress is reset, so a build restarts
// from the first key; with null or short memory the table stays null and create then returns 1.
bool Egt4Pieces::set_memory(unsigned char* memory, uint64_t bytes) {
    m_step         = -1;
    m_cursor       = 0;
    m_initialising = false;
    if (m_owns) delete[] m_table;
    m_table = nullptr;
    m_owns  = false;
    if (memory == nullptr || bytes < m_size) {
        assert(!"Egt4Pieces::set_memory  lent memory smaller than the table");
        return false;
    }
    m_table = memory;
    return true;
}

// Frees an owned table and resets progress but keeps m_owns, so an owning instance allocates again
// on the next create; a lent table is only forgotten.
void Egt4Pieces::clear() {
    m_step         = -1;
    m_cursor       = 0;
    m_initialising = false;
    if (m_owns) delete[] m_table;
    m_table = nullptr;
}

// Builds the table a slice at a time: each call handles at most `keys` keys from m_cursor, first
// initialising every key and then running the retrograde passes step by step. It returns 0 while
// work remains and 1 when the table is finished, was already finished, or has no memory. Example:
// with m_cursor 1000 and keys 500 the call covers keys 1000..1499 when the table is larger; with
// keys 0 it does no work and returns 0.
int Egt4Pieces::create(unsigned keys) {
    m_start       = std::chrono::steady_clock::now();
    m_timing_open = true;
    int result    = 0;
    if (m_step < 0) {
        // Only an owning instance allocates, and only on the first call of a build.
        if (m_table == nullptr && m_owns) m_table = new unsigned char[m_size];
        if (m_table == nullptr) {
            result = 1; // memory refused or taken back: nothing may be built
        } else {
            m_step         = 0;
            m_initialising = true;
            m_cursor       = 0;
        }
    } else if (m_step > last_step) {
        result = 1;
    }
    if (result == 0 && m_initialising) {
        // Comparing the remaining count avoids computing m_cursor + keys when keys is huge; the
        // last slice is clipped at m_size.
        unsigned end = m_size - m_cursor > keys ? m_cursor + keys : m_size;
        for (unsigned k = m_cursor; k < end; ++k) {
            m_table[k] = unknown;
            set_initial_eval(k);
        }
        // The cursor wraps to 0 at the end of a sweep, so the next phase or step starts at key 0.
        m_cursor = end == m_size ? 0 : end;
        if (end == m_size) m_initialising = false;
    } else if (result == 0) {
        unsigned end = m_size - m_cursor > keys ? m_cursor + keys : m_size;
        // Values written in this pass carry step + 1, so they are not picked up again within the
        // same step even when their key lies ahead of the cursor.
        retrograde_pass(m_cursor, end);
        m_cursor = end == m_size ? 0 : end;
        if (end == m_size) ++m_step;
        // After the final step every position still unknown was never reached by a forced mate in
        // the steps run, and is recorded as a draw.
        if (end == m_size && m_step >= last_step) {
            for (unsigned k = 0; k < m_size; ++k)
                if (m_table[k] == unknown) m_table[k] = draw;
            result = 1;
        }
    }
    // Time spent inside calls is summed in m_create_seconds and counted in m_timed_calls.
    m_create_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    ++m_timed_calls;
    m_timing_open = false;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Keys

void Egt4Pieces::set_key(unsigned key) {
    // Key layout: bit 0 side to move (1 is White), bits 1-6 piece 1, bits 7-12 piece 2, bits 13-18
    // the black king, bits 19 and up the triangle index of the White king.
    m_stm          = static_cast<int>(key & 1);
    int a          = static_cast<int>((key >> 1) & 63);
    int b          = static_cast<int>((key >> 7) & 63);
    int bk         = static_cast<int>((key >> 13) & 63);
    unsigned index = key >> 19;
    int wk         = index < 10 ? triangle_square[index] : 64;
    m_white_king   = Square(wk).bitboard();
    m_black_king   = Square(bk).bitboard();
    // A piece square equal to a king's square means the piece is off the board; get_key writes
    // absent pieces on the black king's square.
    m_p1           = (a == bk || a == wk) ? BitBoard() : Square(a).bitboard();
    m_p2           = (b == bk || b == wk) ? BitBoard() : Square(b).bitboard();
    // A key always describes the table's own colours, so the sign is reset; only fen() with
    // reversed colours sets -1.
    m_sign         = 1;
}

// The transform that brings the White king into the triangle is applied to every square, so all
// symmetric forms of a position share one key.
unsigned Egt4Pieces::get_key() const {
    assert(m_white_king.popcount() == 1 && m_black_king.popcount() == 1);
    int wk                 = square_of(m_white_king).id();
    int bk                 = square_of(m_black_king).id();
    int a                  = m_p1 ? square_of(m_p1).id() : bk;
    int b                  = m_p2 ? square_of(m_p2).id() : bk;
    unsigned char const* t = symmetry.square[symmetry.transform[wk]];
    return static_cast<unsigned>(m_stm) | unsigned{t[a]} << 1 | unsigned{t[b]} << 7 |
           unsigned{t[bk]} << 13 | unsigned{symmetry.triangle[t[wk]]} << 19;
}

// Mirrors the three free squares in a1-h8 and keeps the side to move and the White king index; the
// result is the same position again only when the White king is on a1, b2, c3 or d4, where a
// position has two keys.
unsigned Egt4Pieces::get_mirror_key(unsigned key) {
    unsigned a  = static_cast<unsigned>(diagonal_mirror(static_cast<int>((key >> 1) & 63)));
    unsigned b  = static_cast<unsigned>(diagonal_mirror(static_cast<int>((key >> 7) & 63)));
    unsigned bk = static_cast<unsigned>(diagonal_mirror(static_cast<int>((key >> 13) & 63)));
    return (key & 1) | a << 1 | b << 7 | bk << 13 | (key >> 19) << 19;
}

// Rejects triangle indices above 9 and any other square equal to the White king's; the two pieces
// may share a square only on the black king's square, the code for both off the board. Checks and
// king contact are left to is_legal.
bool Egt4Pieces::is_legal_key(unsigned key) {
    unsigned index = key >> 19;
    if (index > 9) return false;
    unsigned a  = (key >> 1) & 63;
    unsigned b  = (key >> 7) & 63;
    unsigned bk = (key >> 13) & 63;
    unsigned wk = static_cast<unsigned>(triangle_square[index]);
    if (wk == a || wk == b || wk == bk) return false;
    if (a != bk && a == b) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rules

BitBoard Egt4Pieces::piece_attacks(int code, Square sq, BitBoard const& occupancy) const {
    // Dispatches on the kind in the low three bits; any other kind, pawns included, gets an empty
    // board.
    switch (code & 7) {
    case 2:
        return m_attacks.knight(sq);
    case 3:
        return m_attacks.bishop(sq, occupancy);
    case 4:
        return m_attacks.rook(sq, occupancy);
    case 5:
        return m_attacks.queen(sq, occupancy);
    case 6:
        return m_attacks.king(sq);
    default:
        return BitBoard();
    }
}

// True when a further piece of the given colour attacks the target square.
bool Egt4Pieces::pieces_attack(bool white, Square target) const {
    // Kings are part of the occupancy so they block sliding pieces; king attacks themselves are
    // not tested here.
    BitBoard occupancy = m_white_king | m_black_king | m_p1 | m_p2;
    BitBoard const& t  = target.bitboard();
    if (m_p1 && is_white_code(m_piece1) == white &&
        (piece_attacks(m_piece1, square_of(m_p1), occupancy) & t))
        return true;
    if (m_p2 && is_white_code(m_piece2) == white &&
        (piece_attacks(m_piece2, square_of(m_p2), occupancy) & t))
        return true;
    return false;
}

bool Egt4Pieces::side_to_move_in_check() const {
    // m_stm 1 means White to move, so the White king is tested against the black pieces.
    return m_stm ? pieces_attack(false, square_of(m_white_king))
                 : pieces_attack(true, square_of(m_black_king));
}

// Both kings must be present and not adjacent, and the king of the side that just moved must not
// be attacked. Unsupported piece codes throw instead of returning false.
bool Egt4Pieces::is_legal() const {
    if (!supported_piece(m_piece1)) throw std::logic_error("Egt4Pieces::is_legal() unkown piece 1");
    if (!supported_piece(m_piece2)) throw std::logic_error("Egt4Pieces::is_legal() unkown piece 2");
    if (m_white_king.popcount() != 1 || m_black_king.popcount() != 1) return false;
    if (m_attacks.king(square_of(m_white_king)) & m_black_king) return false;
    return m_stm ? !pieces_attack(true, square_of(m_black_king))
                 : !pieces_attack(false, square_of(m_white_king));
}

// Applies a pseudo-legal move without checks; legality is judged afterwards by is_legal or by the
// stored value of the resulting key. The captured piece is cleared before the mover is moved, so
// the piece arriving on the target is not the one cleared.
void Egt4Pieces::make_move(Move& m) {
    BitBoard from = m.from().bitboard();
    BitBoard to   = m.to().bitboard();
    BitBoard both = from | to;
    if (m.capture_id()) {
        if (m_p1 & to)
            m_p1.clear();
        else if (m_p2 & to)
            m_p2.clear();
    }
    if (m_white_king & from)
        m_white_king ^= both;
    else if (m_black_king & from)
        m_black_king ^= both;
    else if (m_p1 & from)
        m_p1 ^= both;
    else
        m_p2 ^= both;
    m_stm ^= 1;
    ++m_moves_made;
}

// Also takes back the moves of generate_previous_moves: the piece on `to` returns to `from`, and a
// capture code puts that piece back on `to`, into slot 1 when the code is piece 1 and slot 1 is
// empty, else into slot 2.
void Egt4Pieces::unmake_move(Move& m) {
    BitBoard from = m.from().bitboard();
    BitBoard to   = m.to().bitboard();
    BitBoard both = from | to;
    m_stm ^= 1;
    if (m_white_king & to)
        m_white_king ^= both;
    else if (m_black_king & to)
        m_black_king ^= both;
    else if (m_p1 & to)
        m_p1 ^= both;
    else
        m_p2 ^= both;
    if (m.capture_id()) {
        if (m.capture_id() == m_piece1 && !m_p1)
            m_p1 = to;
        else
            m_p2 = to;
    }
}

// Throws for piece codes that the generators cannot handle; `previous` picks the texts of the
// take-back generator.
void Egt4Pieces::check_pieces(char const* where, bool previous) const {
    // Returns at once when both pieces are supported, so the message text is only built for the
    // throw.
    if (supported_piece(m_piece1) && supported_piece(m_piece2)) return;
    auto text = [&](int code, int n) -> std::string {
        std::string no_id =
            "no_piece_id(" + std::to_string(n) + ") " + (previous ? "not supported yet" : "error");
        std::string p = "piece" + std::to_string(n);
        switch (code) {
        case white_pawn:
            return "pawns(" + std::to_string(2 * n - 1) + ") not supported yet";
        case black_pawn:
            return "pawns(" + std::to_string(2 * n) + ") not supported yet";
        case white_king:
            return p + "==white_king";
        case black_king:
            return p + "==black_king";
        default:
            return no_id;
        }
    };
    if (!supported_piece(m_piece1)) throw std::logic_error(std::string(where) + text(m_piece1, 1));
    throw std::logic_error(std::string(where) + text(m_piece2, 2));
}

// Calls add(square, attacked squares, piece code) for the king and the pieces of side `White`.
template <int White, class Add> void Egt4Pieces::for_each_piece(Add&& add) const {
    // The side's king is always reported first, then each of its pieces still on the board.
    BitBoard occupancy = m_white_king | m_black_king | m_p1 | m_p2;
    Square ksq         = square_of(White ? m_white_king : m_black_king);
    add(ksq, m_attacks.king(ksq), White ? white_king : black_king);
    if (m_p1 && is_white_code(m_piece1) == bool(White)) {
        Square s = square_of(m_p1);
        add(s, piece_attacks(m_piece1, s, occupancy), m_piece1);
    }
    if (m_p2 && is_white_code(m_piece2) == bool(White)) {
        Square s = square_of(m_p2);
        add(s, piece_attacks(m_piece2, s, occupancy), m_piece2);
    }
}

// Pseudo-legal moves of the side to move: moves that leave the mover's king attacked or beside the
// other king are kept, so callers must filter them.
void Egt4Pieces::generate_moves(std::vector<Move>& moves) const {
    check_pieces("Egt4Pieces::generate_moves   ", false);
    if (m_stm)
        generate_moves_for<1>(moves);
    else
        generate_moves_for<0>(moves);
}

template <int White> void Egt4Pieces::generate_moves_for(std::vector<Move>& moves) const {
    moves.clear();
    BitBoard const& king     = White ? m_white_king : m_black_king;
    BitBoard const& opp_king = White ? m_black_king : m_white_king;
    bool own1                = m_p1 && is_white_code(m_piece1) == bool(White);
    bool own2                = m_p2 && is_white_code(m_piece2) == bool(White);
    BitBoard own             = king | (own1 ? m_p1 : BitBoard()) | (own2 ? m_p2 : BitBoard());
    // The opponent king is in `blocked`, so no move ever captures it.
    BitBoard blocked         = own | opp_king;

    auto add = [&](Square from, BitBoard targets, int code) {
        unsigned long long w = BitBoard::to_ull(targets & ~blocked);
        while (w) {
            Square to         = BitBoard::get_reset_square(w);
            BitBoard const& t = to.bitboard();
            // A target holds a capturable piece only when that piece is not one of the mover's
            // own; its code is recorded as the capture.
            int capture = (!own1 && (m_p1 & t)) ? m_piece1 : (!own2 && (m_p2 & t)) ? m_piece2 : 0;
            moves.emplace_back(from, to, normal_move, static_cast<piece_t>(code),
                               static_cast<piece_t>(capture));
        }
    };
    for_each_piece<White>(add);
}

// Takes back moves of the side that is not to move: when White is to move, the last move was
// Black's.
void Egt4Pieces::generate_previous_moves(std::vector<Move>& moves) const {
    check_pieces("Egt4Pieces::generate_previous_moves   ", true);
    if (m_stm)
        generate_previous_moves_for<0>(moves);
    else
        generate_previous_moves_for<1>(moves);
}

// Moves by which the side `White` (not to move) can have reached the position: every piece of
// it taken back to an empty square it attacks, once plain and once putting back the opponent
// piece that is off the board (White puts back piece 2, Black piece 1, when of the other colour).
template <int White> void Egt4Pieces::generate_previous_moves_for(std::vector<Move>& moves) const {
    // Only an empty square can have been the origin, so sources exclude the whole occupancy; for
    // kings, knights and sliders the squares attacked from the current square are the squares the
    // piece can have come from.
    moves.clear();
    BitBoard occupancy = m_white_king | m_black_king | m_p1 | m_p2;
    // A restored piece must belong to the opponent of the side taking back, so the restore case
    // exists only when that piece is off the board.
    int restore        = 0;
    if (White) {
        if (!m_p2 && !is_white_code(m_piece2)) restore = m_piece2;
    } else {
        if (!m_p1 && is_white_code(m_piece1)) restore = m_piece1;
    }

    auto add = [&](Square at, BitBoard sources, int code) {
        unsigned long long w = BitBoard::to_ull(sources & ~occupancy);
        while (w) {
            Square from = BitBoard::get_reset_square(w);
            moves.emplace_back(from, at, normal_move, static_cast<piece_t>(code), no_piece_t);
            // The second form undoes a capture: unmake_move puts the restored piece on the square
            // the mover leaves.
            if (restore)
                moves.emplace_back(from, at, normal_move, static_cast<piece_t>(code),
                                   static_cast<piece_t>(restore));
        }
    };
    for_each_piece<White>(add);
}

// ---------------------------------------------------------------------------------------------
// Construction

void Egt4Pieces::set_initial_eval(unsigned key) {
    // Classifies one key before the passes: illegal keys and positions, mate as distance 0 for the
    // winner, stalemate as draw, and unknown for positions with a legal move. Example: Black to
    // move, in check, with no legal move gives 0, a White win at distance 0.
    if (!supported_piece(m_piece1))
        throw std::logic_error("Egt4Pieces::set_initial_eval(unsigned key)  unknown piece1");
    if (!supported_piece(m_piece2))
        throw std::logic_error("Egt4Pieces::set_initial_eval(unsigned key)  unknown piece2");
    unsigned char& slot = m_table[key];
    if (!is_legal_key(key)) {
        slot = illegal;
        return;
    }
    set_key(key);
    if (!is_legal()) {
        slot = illegal;
        return;
    }
    generate_moves(m_next);
    // One legal move is enough to leave the value to the retrograde passes.
    for (Move& m : m_next) {
        make_move(m);
        bool legal = is_legal();
        unmake_move(m);
        if (legal) {
            slot = unknown;
            return;
        }
    }
    if (side_to_move_in_check())
        slot = m_stm ? white_mated : 0;
    else
        slot = draw;
}

// Whole-table form of the initialisation that create performs in slices.
void Egt4Pieces::set_initial_eval() {
    for (unsigned k = 0; k < m_size; ++k) {
        m_table[k] = unknown;
        set_initial_eval(k);
    }
}

// Stores a value for a key, and for its diagonal twin when the White king is on a long diagonal.
void Egt4Pieces::store(unsigned key, unsigned char value) {
    // A White king on a long diagonal is brought by the symmetries to a1, b2, c3 or d4, where the
    // key has a diagonal twin; both forms must carry the same value or a lookup through the other
    // form would still read unknown.
    m_table[key] = value;
    if ((long_diagonals >> square_of(m_white_king).id()) & 1) m_table[get_mirror_key(key)] = value;
}

// True when every move of the current position leads to a mate against its side to move.
bool Egt4Pieces::all_moves_lose() {
    // Uses m_next while retrograde_pass walks m_previous, which is why the two lists are kept
    // apart. Illegal successors are skipped by their stored value; an unknown or drawn successor,
    // or one the mover wins, means the position is not lost. With no moves it returns true, but
    // such keys were already settled by the initialisation.
    generate_moves(m_next);
    for (Move& m : m_next) {
        make_move(m);
        unsigned char v = m_table[get_key()];
        unmake_move(m);
        if (v == illegal) continue;
        if (v == unknown || v == draw) return false;
        bool white_mates = v < white_mated;
        if (white_mates == bool(m_stm)) return false; // a mate by the side to move
    }
    return true;
}

void Egt4Pieces::create_next() {
    retrograde_pass(0, m_size);
    ++m_step;
}

// The keys first..end-1 of the retrograde pass of the current step; the keys are visited in the
// same order whether a pass is run at once or in parts.
void Egt4Pieces::retrograde_pass(unsigned first, unsigned end) {
    // Step n handles exactly the won or lost keys at distance n (value modulo 128), so keys are
    // handled in increasing distance and the first value stored for a key is its shortest.
    unsigned const n = static_cast<unsigned>(m_step);
    for (unsigned k = first; k < end; ++k) {
        unsigned char v = m_table[k];
        // Draws, the codes above draw, and keys of other distances are skipped.
        if (v >= draw || v % 128 != n) continue;
        bool white_mates = v < white_mated;
        set_key(k);
        // If the loser is to move here, the predecessor had the winner to move, who may choose
        // this move, so it wins at once; otherwise the predecessor had the loser to move and is
        // lost only if every one of its moves loses.
        bool loser_to_move = white_mates != bool(m_stm);
        auto const next    = static_cast<unsigned char>(v + 1);
        generate_previous_moves(m_previous);
        for (Move& m : m_previous) {
            // Each take-back is undone by make_move in the same iteration, so key k's position is
            // back in place for the next take-back.
            unmake_move(m);
            unsigned p = get_key();
            // Only unknown entries are written, which also skips illegal predecessors and those
            // already valued at a shorter distance. Example: a White mate at distance 0 with Black
            // to move gives each unknown White-to-move predecessor the value 1.
            if (m_table[p] == unknown && (loser_to_move || all_moves_lose())) store(p, next);
            make_move(m);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Scores

int Egt4Pieces::score(unsigned char value) {
    // Example: a White win at distance 3 scores 29997; a Black-band code of 131 gives 3 - 30000 =
    // -29997, so shorter wins rank further from zero.
    if (value < white_mated) return 30000 - value;
    if (value < draw) return (value - 128) - 30000;
    if (value == draw) return 0;
    return value;
}

int Egt4Pieces::eval() const {
    // Returns unknown while the table is missing, not started or still initialising; during the
    // retrograde steps it reads the partial table.
    if (m_table == nullptr || m_step < 0 || m_initialising) return unknown;
    unsigned char v = m_table[get_key()];
    // m_sign flips the score of positions entered with reversed colours; codes above draw pass
    // through unchanged.
    return v <= draw ? m_sign * score(v) : v;
}

int Egt4Pieces::eval(unsigned key) const {
    if (m_table == nullptr || m_step < 0 || m_initialising) return unknown;
    // Keys past the table read as illegal; this form applies no sign.
    if (key >= m_size) return illegal;
    return score(m_table[key]);
}

// Parses the text into the current position fields, replacing them, and then looks the position
// up.
int Egt4Pieces::eval(std::string const& fen_text) {
    fen(fen_text);
    return eval();
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::string Egt4Pieces::fen() const {
    // Writes ranks 8 down to 1, with runs of empty squares as digits; castling, en passant and the
    // counters are fixed text.
    std::string out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            BitBoard const& b = Square(rank * 8 + file).bitboard();
            char c            = 0;
            if (m_white_king & b)
                c = 'K';
            else if (m_black_king & b)
                c = 'k';
            else if (m_p1 & b)
                c = piece_letter(m_piece1);
            else if (m_p2 & b)
                c = piece_letter(m_piece2);
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += c;
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (rank) out += '/';
    }
    out += m_stm ? " w" : " b";
    out += " - - 0 1";
    return out;
}

// Letters may match the table's colours or the reversed ones, not both. Reversed input is turned
// into the table's colours by swapping the kings, taking the reversed pieces and flipping the side
// to move, with m_sign -1 so eval negates the score. A missing side counts as White to move.
void Egt4Pieces::fen(std::string const& fen_text) {
    auto fail = [&](char const* why) {
        throw std::logic_error("Egt4Pieces::fen(" + fen_text + ")  " + why);
    };
    std::istringstream in(fen_text);
    std::string placement, side;
    in >> placement >> side;

    // Letters: white king, black king, the two pieces, the two pieces in reversed colours.
    char const letters[6] = {'K',
                             'k',
                             piece_letter(m_piece1),
                             piece_letter(m_piece2),
                             swap_case(piece_letter(m_piece1)),
                             swap_case(piece_letter(m_piece2))};
    int sq[6]             = {64, 64, 64, 64, 64, 64};
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            // A rank separator is accepted only after exactly eight files and while ranks remain.
            if (file != 8 || rank == 0) fail("bad placement");
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) fail("bad placement");
        } else {
            int i = 0;
            while (i < 6 && (letters[i] == '?' || letters[i] != c)) ++i;
            if (i == 6) fail("unexpected letter");
            if (file >= 8) fail("bad placement");
            if (sq[i] != 64) fail("piece given twice");
            sq[i] = rank * 8 + file;
            ++file;
        }
    }
    // The placement must end on rank 1 with all eight files filled.
    if (rank != 0 || file != 8) fail("bad placement");
    if (sq[0] == 64 || sq[1] == 64) fail("missing king");
    bool normal   = sq[2] != 64 || sq[3] != 64;
    bool reversed = sq[4] != 64 || sq[5] != 64;
    if (normal && reversed) fail("mixed colours");
    int stm = 1;
    if (side == "b")
        stm = 0;
    else if (!side.empty() && side != "w")
        fail("bad side to move");

    if (reversed) {
        m_white_king = Square(sq[1]).bitboard();
        m_black_king = Square(sq[0]).bitboard();
        m_p1         = Square(sq[4]).bitboard();
        m_p2         = Square(sq[5]).bitboard();
        m_stm        = stm ^ 1;
        m_sign       = -1;
    } else {
        m_white_king = Square(sq[0]).bitboard();
        m_black_king = Square(sq[1]).bitboard();
        m_p1         = Square(sq[2]).bitboard();
        m_p2         = Square(sq[3]).bitboard();
        m_stm        = stm;
        m_sign       = 1;
    }
}

// Text form of a key without any normalising; a piece on a king's square is off the board and left
// out.
std::string Egt4Pieces::get_key_str(unsigned key) const {
    unsigned index  = key >> 19;
    int wk          = index < 10 ? triangle_square[index] : 64;
    int bk          = static_cast<int>((key >> 13) & 63);
    int a           = static_cast<int>((key >> 1) & 63);
    int b           = static_cast<int>((key >> 7) & 63);
    std::string out = "K: " + Square(wk).name() + "  k: " + Square(bk).name();
    if (a != bk && a != wk)
        out += std::string("  ") + piece_letter(m_piece1) + ": " + Square(a).name();
    if (b != bk && b != wk)
        out += std::string("  ") + piece_letter(m_piece2) + ": " + Square(b).name();
    out += (key & 1) ? "  (white)" : "  (black)";
    return out;
}

// Lists each key whose stored code equals `value` as a FEN line; the raw code is compared, so a
// Black win is asked for by its Black-band code. The position fields are saved and restored around
// the set_key calls.
std::string Egt4Pieces::mate_in(int value) {
    std::string out;
    if (m_table == nullptr) return out;
    int stm = m_stm, sign = m_sign;
    BitBoard wk = m_white_king, bk = m_black_king, p1 = m_p1, p2 = m_p2;
    for (unsigned k = 0; k < m_size; ++k) {
        if (m_table[k] != value) continue;
        set_key(k);
        out += "mate in " + std::to_string(value) + ":   " + fen() + "\n";
    }
    m_stm = stm, m_sign = sign, m_white_king = wk, m_black_king = bk, m_p1 = p1, m_p2 = p2;
    return out;
}

// Histogram of all 256 codes, eight per line; all counts are zero when there is no table.
std::string Egt4Pieces::stats() const {
    uint64_t count[256] = {};
    if (m_table)
        for (unsigned k = 0; k < m_size; ++k) ++count[m_table[k]];
    std::ostringstream out;
    for (int v = 0; v < 256; ++v) {
        if (v % 8 == 0) out << '\n';
        out << std::setw(7) << count[v] << "  ";
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// File form

void Egt4Pieces::save(std::string const& file) const {
    // Text format: "begin{NAME}", then the decimal code of each key in key order, 16 per line,
    // each followed by a space, then "end{NAME}"; load reads it back.
    std::ofstream out(file, std::ios::binary);
    if (!out || m_table == nullptr) throw std::runtime_error("Egt4Pieces::save  error");
    std::string text = "begin{" + m_name + "}";
    text.reserve(text.size() + m_size * 4 + m_size / 16 + 32);
    // Three digits and a space fit, the most a code up to 255 needs; for example 207 is written as
    // "207 ".
    char number[4];
    for (unsigned k = 0; k < m_size; ++k) {
        if (k % 16 == 0) text += '\n';
        unsigned v = m_table[k];
        int n      = 0;
        if (v >= 100) number[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) number[n++] = static_cast<char>('0' + v / 10 % 10);
        number[n++] = static_cast<char>('0' + v % 10);
        number[n++] = ' ';
        text.append(number, static_cast<size_t>(n));
    }
    text += "\nend{" + m_name + "}";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw std::runtime_error("Egt4Pieces::save  error");
}

// The first word selects the KQKR or KBNK pieces and otherwise keeps the current ones; exactly
// m_size numbers in 0..255 must follow, then a word beginning with "end". On success the step is
// set past last_step, so create reports completion and eval answers.
void Egt4Pieces::load(std::string const& file) {
    std::ifstream in(file, std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    // Next blank-separated word of the text; empty at the end.
    auto word = [&]() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        return text.substr(start, pos - start);
    };
    std::string first = word();
    if (first.find("begin") == std::string::npos)
        throw std::runtime_error("Error: EGT not recognized");
    if (first.find("KQKR") != std::string::npos) {
        m_piece1 = white_queen;
        m_piece2 = black_rook;
    } else if (first.find("KBNK") != std::string::npos) {
        m_piece1 = white_knight;
        m_piece2 = white_bishop;
    }
    set_names();
    if (m_table == nullptr) {
        if (!m_owns) throw std::runtime_error("Egt4Pieces::load(" + file + ")  no memory");
        m_table = new unsigned char[m_size];
    }
    // The table is marked not ready before reading, so a file that throws part way leaves eval
    // returning unknown.
    m_step         = -1;
    m_initialising = false;
    for (unsigned k = 0; k < m_size; ++k) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        unsigned v = 0;
        int digits = 0;
        // At most four digits are read, so a longer number fails the following whitespace test
        // instead of growing without bound; 1234 fails the range test.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            v = v * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos, ++digits;
        }
        bool ends = pos >= text.size() || std::isspace(static_cast<unsigned char>(text[pos]));
        if (digits == 0 || !ends || v > 255)
            throw std::runtime_error("Egt4Pieces::load(" + file +
                                     ") failed    i=" + std::to_string(k) + "\n");
        m_table[k] = static_cast<unsigned char>(v);
    }
    if (word().rfind("end", 0) != 0) throw std::runtime_error("Error while reading EGT");
    m_step   = last_step + 1;
    m_cursor = 0;
}

// ---------------------------------------------------------------------------------------------
// Checks

bool Egt4Pieces::is_consistent() {
    if (m_table == nullptr) return false;
    int stm = m_stm, sign = m_sign;
    BitBoard wk = m_white_king, bk = m_black_king, p1 = m_p1, p2 = m_p2;
    unsigned faults = 0;
    std::vector<Move> moves;
    auto report = [&](char const* test, char const* what, std::string const& orig,
                      std::string const& next, int value, unsigned key) {
        if (++faults > 20) return;
        std::cerr << test << "\n"
                  << what << "\norig fen: " << orig << "\nnext fen: " << next
                  << "\n  eval()=" << value << "   key=" << key << "\n";
    };
    for (unsigned k = 0; k < m_size; ++k) {
        unsigned char v = m_table[k];
        bool legal      = is_legal_key(k);
        if (legal) {
            set_key(k);
            legal = is_legal();
        }
        if (!legal) {
            if (v != illegal)
                report("test0 for illegal keys", "legal value on an illegal key", "", "", v, k);
            continue;
        }
        std::string orig = fen();
        if (v == illegal || v == unknown) {
            report("test0 for illegal keys", "illegal or unknown value on a legal key", orig, "", v,
                   k);
            continue;
        }
        unsigned tri = k >> 19;
        // Triangle indices 0, 4, 7 and 9 are a1, b2, c3 and d4, where get_mirror_key gives a
        // second key for the same position.
        if ((tri == 0 || tri == 4 || tri == 7 || tri == 9) && m_table[get_mirror_key(k)] != v)
            report("test0 for mirror keys", "mirror key differs", orig, "", v, k);

        bool stm_white = m_stm != 0;
        // Successor values: legal moves only, as side-to-move-relative outcomes.
        int legal_moves = 0, best_win = 1000, worst_loss = -1, draws = 0;
        std::string best_win_fen;
        generate_moves(moves);
        for (Move& m : moves) {
            make_move(m);
            if (is_legal()) {
                ++legal_moves;
                unsigned char w = m_table[get_key()];
                // Unknown and illegal successors are counted with the draws.
                if (w == draw || w == unknown || w == illegal) {
                    ++draws;
                } else {
                    bool mover_wins = (w < white_mated) == stm_white;
                    int d           = w % 128;
                    if (!mover_wins)
                        worst_loss = std::max(worst_loss, d);
                    else if (d < best_win)
                        best_win = d, best_win_fen = fen();
                }
            }
            unmake_move(m);
        }
        char const* test = v == draw         ? "test3 for draws"
                           : v < white_mated ? "test1 for white winning"
                                             : "test2 for black winning";
        if (v == draw) {
            if (best_win < 1000)
                report(test, "draw with a winning move", orig, best_win_fen, v, k);
            else if (legal_moves > 0 && draws == 0)
                report(test, "draw with only losing moves", orig, "", v, k);
            else if (legal_moves == 0 && side_to_move_in_check())
                report(test, "draw while mated", orig, "", v, k);
            continue;
        }
        int d             = v % 128;
        bool winner_moves = (v < white_mated) == stm_white;
        if (winner_moves) {
            // A winner to move at distance d must have a best move to distance d - 1; for example
            // a White win at 5 with White to move needs a successor at 4.
            if (best_win > d - 1)
                report(test, "new eval > old eval + 1", orig, best_win_fen, v, k);
            else if (best_win < d - 1)
                report(test, "new eval < old eval - 1", orig, best_win_fen, v, k);
        } else if (d == 0) {
            if (legal_moves != 0 || !side_to_move_in_check())
                report(test, "mate value without mate", orig, "", v, k);
        } else if (draws != 0 || best_win < 1000 || worst_loss != d - 1) {
            report(test, "loss not forced in exactly old eval - 1", orig, "", v, k);
        }
    }
    m_stm = stm, m_sign = sign, m_white_king = wk, m_black_king = bk, m_p1 = p1, m_p2 = p2;
    if (faults) std::cerr << "Egt4Pieces::is_consistent  faults: " << faults << "\n";
    return faults == 0;
}

// Returns the key holding this table's smallest code among keys where the two tables differ, the
// first such key on ties; it also returns 0 when nothing differs or either table is missing.
unsigned Egt4Pieces::diff(Egt4Pieces const& other) const {
    if (m_table == nullptr || other.m_table == nullptr) return 0;
    unsigned n    = std::min(m_size, other.m_size);
    unsigned best = 0;
    int least     = 256;
    for (unsigned k = 0; k < n; ++k) {
        if (m_table[k] != other.m_table[k] && m_table[k] < least) {
            least = m_table[k];
            best  = k;
        }
    }
    return best;
}

// Requires equal piece codes and size, then equal contents; two missing tables compare equal, one
// missing table does not.
bool Egt4Pieces::operator==(Egt4Pieces const& other) const {
    if (m_piece1 != other.m_piece1 || m_piece2 != other.m_piece2 || m_size != other.m_size)
        return false;
    if (m_table == nullptr || other.m_table == nullptr) return m_table == other.m_table;
    for (unsigned k = 0; k < m_size; ++k)
        if (m_table[k] != other.m_table[k]) return false;
    return true;
}
