// ChessPosition: state records, make and unmake, attack queries and draw rules.
#include "chess_position.h"

#include <cassert>
#include <iomanip>
#include <sstream>

#include "masks.h"

std::atomic<int> ChessPosition::cp_id{0};

ChessPosition::ChessPosition(Tables const& tables)
    : m_id(++cp_id), m_tables(tables), m_attacks(&tables.attacks),
      m_connections(&tables.connections), m_hasher(tables), m_move_number(1), m_chess960(false),
      m_make_move_counter(0), m_log_on(false) {
    clear();
}

ChessPosition::~ChessPosition() {
    if (m_log.is_open()) m_log.close();
}

void ChessPosition::clear() {
    m_board.clear();
    m_board.compute_pieces();
    m_history.assign(1, history_t());
    m_move_number = 1;
    m_hasher.init(this);
    m_key_history.assign(1, m_hasher.hash());
    m_initial = "8/8/8/8/8/8/8/8 w - - 0 1";
    compute_materialindex();
}

void ChessPosition::set_up(BoardPosition const& board, uint16_t rights, Square ep, uint16_t dfz,
                           uint16_t move_number) {
    m_board = board;
    m_board.compute_pieces();
    history_t h;
    h.make_move_counter = m_make_move_counter;
    h.castlingrights    = rights;
    h.ep                = ep;
    h.dfz               = dfz;
    m_history.assign(1, h);
    m_move_number = move_number;
    compute_pins();
    m_hasher.init(this);
    m_key_history.assign(1, m_hasher.hash());
    look_for_check();
    compute_materialindex();
}

void ChessPosition::compute_pins() {
    compute_pins(m_history.back());
}

// The king of colour `side` (1 White) against the sliders of the other colour: the pieces alone
// between them join the pinned set (own pieces) or the discovering set (the slider's side), and
// the king's square and its queen-check squares (for the other side) are set.
inline void ChessPosition::scan_pins(int side, history_t& h) const {
    BitBoard const occ   = pieces();
    BitBoard const king  = side ? white_king() : black_king();
    Square& king_square  = side ? h.white_king : h.black_king;
    BitBoard& queencheck = side ? h.black_queencheck : h.white_queencheck;
    king_square          = king.get_first_square();
    queencheck.clear();
    if (!king) return;
    int o           = side ? 8 : 0; // enemy code offset
    BitBoard queens = piece(5 + o);
    BitBoard cand   = ((piece(4 + o) | queens) & m_connections->rook_attacks(king_square)) |
                    ((piece(3 + o) | queens) & m_connections->bishop_attacks(king_square));
    BitBoard own         = side ? white_pieces() : black_pieces();
    unsigned long long w = BitBoard::to_ull(cand);
    while (w) {
        Square c         = BitBoard::get_reset_square(w);
        BitBoard between = m_connections->line_segment(c, king_square) & occ;
        // Exactly one piece: a set that is not empty and loses all when its lowest square goes.
        uint64_t const b = BitBoard::to_ull(between);
        if (b && !(b & (b - 1))) {
            if (between & own)
                h.pinned |= between;
            else
                h.discovering |= between;
        }
    }
    queencheck = m_attacks->queen(king_square, occ);
}

void ChessPosition::compute_pins(history_t& h) const {
    h.pinned.clear();
    h.discovering.clear();
    scan_pins(0, h);
    scan_pins(1, h);
}

// The pins, discovery and queen-check squares of one king are read off the lines that run from
// its square, so a move can change them only when it moves that king or changes a square on
// such a line: its from or to square, or the pawn taken en passant (a castling, which moves two
// men, and a board without both kings redo both). The record copied from the one before holds
// the rest. The part of a king whose lines the move left alone is kept: its pinned pieces are of
// that king's colour and its discovering pieces of the other, all on those lines.
inline void ChessPosition::update_pins(Move const& m, history_t& h) const {
    if (m.code() == nullmove) return;
    if (!h.white_king.on_board() || !h.black_king.on_board() || m.code() == castling) {
        compute_pins(h);
        return;
    }
    BitBoard changed = m.from().bitboard() | m.to().bitboard();
    if (m.code() == en_passant)
        changed |= Square::bb[m.from() < m.to() ? m.to().id() - 8 : m.to().id() + 8];
    int const piece       = m.piece_id();
    BitBoard const black  = m_connections->queen_attacks(h.black_king);
    BitBoard const white  = m_connections->queen_attacks(h.white_king);
    bool const redo_black = piece == 14 || static_cast<bool>(changed & black);
    bool const redo_white = piece == 6 || static_cast<bool>(changed & white);
    if (redo_black && redo_white) {
        compute_pins(h);
    } else if (redo_black) {
        h.pinned &= white_pieces() & white;
        h.discovering &= black_pieces() & white;
        scan_pins(0, h);
    } else if (redo_white) {
        h.pinned &= black_pieces() & black;
        h.discovering &= white_pieces() & black;
        scan_pins(1, h);
    }
}

void ChessPosition::make_move(Move const& m) {
    ++m_make_move_counter;
    m_board.make_move(m);
    history_t const& prev = m_history.back();
    uint16_t rights       = prev.castlingrights;
    int piece_id          = m.piece_id();
    bool pawn             = (piece_id & 7) == 1;
    bool capture          = m.capture_id() != 0;
    if (rights && m.code() != nullmove) {
        if (piece_id == 6) rights &= 0xFF00;
        if (piece_id == 14) rights &= 0x00FF;
        for (Square s : {m.from(), m.to()}) {
            if (s.rank_number() == 0) rights &= static_cast<uint16_t>(~(1u << s.file_number()));
            if (s.rank_number() == 7)
                rights &= static_cast<uint16_t>(~(1u << (8 + s.file_number())));
        }
    }
    uint16_t dfz = 0;
    Square ep;
    if (m.code() == nullmove || (!pawn && !capture)) {
        dfz = prev.dfz == 0xFFFF ? prev.dfz : static_cast<uint16_t>(prev.dfz + 1);
    } else if (pawn && (m.to() - m.from() == 16 || m.from() - m.to() == 16)) {
        BitBoard enemy_pawns = piece(piece_id == 1 ? 9 : 1);
        Square to            = m.to();
        BitBoard beside;
        if (to.file_number() > 0) beside |= Square::bb[to.id() - 1];
        if (to.file_number() < 7) beside |= Square::bb[to.id() + 1];
        if (beside & enemy_pawns) ep = Square((m.from().id() + m.to().id()) / 2);
    }
    // The new record is copied in place and then changed field by field (a record put together
    // elsewhere and copied in whole is read back before its parts have been written out).
    m_history.push_back(prev);
    history_t& h        = m_history.back();
    h.make_move_counter = m_make_move_counter;
    h.dfz               = dfz;
    h.last_move         = m;
    h.ep                = ep;
    h.castlingrights    = rights;
    update_pins(m, h);
    if (stm() == 1) ++m_move_number;
    m_history.back().check = m.check();
    m_hasher.make_move(m);
    if (pawn || capture) m_key_history.push_back(0);
    m_key_history.push_back(m_hasher.hash());
    m_material.make_move(m);
    assert_consistent();
}

void ChessPosition::unmake_move() {
    Move m = m_history.back().last_move;
    m_board.unmake_move(m);
    m_history.pop_back();
    if (stm() == 0) --m_move_number;
    m_hasher.unmake_move();
    m_key_history.pop_back();
    if (m_key_history.back() == 0) m_key_history.pop_back();
    m_material.unmake_move(m);
    assert_consistent();
}

bool ChessPosition::king_attacked() const {
    return stm() == 1 ? static_cast<bool>(black_attackers(white_king()))
                      : static_cast<bool>(white_attackers(black_king()));
}

void ChessPosition::make_move(Square const& from, Square const& to, move_t code) {
    Move m = convert_to_move(from, to, code);
    make_move(m);
    m.check(king_attacked());
    unmake_move();
    make_move(m);
}

void ChessPosition::look_for_check() {
    m_history.back().check = king_attacked();
}

namespace {
// Squares from which a pawn of the side (1 White, 0 Black) attacks a square of the set.
template <int side> BitBoard pawn_sources(BitBoard const& target) {
    return side ? ((target >> 9) & not_h_file) | ((target >> 7) & not_a_file)
                : ((target << 9) & not_a_file) | ((target << 7) & not_h_file);
}
} // namespace

template <int side> BitBoard ChessPosition::attackers(BitBoard const& target, bool blocked) const {
    if (!target) return BitBoard();
    int o           = side ? 0 : 8;
    BitBoard result = pawn_sources<side>(target) & piece(1 + o);
    Square s        = target.get_unique_square();
    BitBoard occ    = pieces();
    BitBoard diag   = blocked ? m_connections->bishop_attacks(s) : m_attacks->bishop(s, occ);
    BitBoard line   = blocked ? m_connections->rook_attacks(s) : m_attacks->rook(s, occ);
    result |= m_attacks->knight(s) & piece(2 + o);
    result |= diag & (piece(3 + o) | piece(5 + o));
    result |= line & (piece(4 + o) | piece(5 + o));
    result |= m_attacks->king(s) & piece(6 + o);
    return result;
}

template <int side> Square ChessPosition::weakest_attacker(Square const& s) const {
    if (!s.on_board()) return Square(64);
    int o                  = side ? 0 : 8;
    BitBoard occ           = pieces();
    BitBoard pawns         = pawn_sources<side>(s.bitboard());
    BitBoard diag          = m_attacks->bishop(s, occ);
    BitBoard line          = m_attacks->rook(s, occ);
    BitBoard const sets[6] = {pawns & piece(1 + o),         m_attacks->knight(s) & piece(2 + o),
                              diag & piece(3 + o),          line & piece(4 + o),
                              (diag | line) & piece(5 + o), m_attacks->king(s) & piece(6 + o)};
    for (BitBoard const& b : sets)
        if (b) return b.get_first_square();
    return Square(64);
}

template BitBoard ChessPosition::attackers<0>(BitBoard const&, bool) const;
template BitBoard ChessPosition::attackers<1>(BitBoard const&, bool) const;
template Square ChessPosition::weakest_attacker<0>(Square const&) const;
template Square ChessPosition::weakest_attacker<1>(Square const&) const;

int ChessPosition::nobelmen() const {
    return 300 * (piece(2).popcount() + piece(3).popcount() + piece(10).popcount() +
                  piece(11).popcount()) +
           500 * (piece(4).popcount() + piece(12).popcount()) +
           900 * (piece(5).popcount() + piece(13).popcount());
}

void ChessPosition::compute_materialindex() {
    MaterialIndex m;
    for (int c : {1, 2, 3, 4, 5, 9, 10, 11, 12, 13})
        for (int n = piece(c).popcount(); n > 0; --n) m.add_piece(c);
    m_material = m;
}

bool ChessPosition::draw_by_threefold_repetition() const {
    long n           = static_cast<long>(m_key_history.size());
    uint64_t current = m_key_history.back();
    for (long i = n - 2; i >= 0; --i) {
        if (m_key_history[static_cast<std::size_t>(i)] == 0) return false;
        if (m_key_history[static_cast<std::size_t>(i)] == current) return true;
    }
    return false;
}

std::vector<Move> ChessPosition::moves_history() const {
    std::vector<Move> v;
    for (std::size_t i = 1; i < m_history.size(); ++i) v.push_back(m_history[i].last_move);
    return v;
}

std::string ChessPosition::history_str() const {
    std::string s;
    for (Move const& m : moves_history()) s += m.algebraic(false) + " ";
    return s;
}

void ChessPosition::set_piece_on(Square const& s, Piece p) {
    m_board.set_piece_on(s, p.id());
    m_board.compute_pieces();
}

void ChessPosition::remove_piece_from(Square const& s, Piece p) {
    m_board.remove_piece_from(s, p.id());
    m_board.compute_pieces();
}

bool ChessPosition::operator==(ChessPosition const& o) const {
    history_t const &a = state(), &b = o.state();
    return m_board == o.m_board && m_move_number == o.m_move_number && a.dfz == b.dfz &&
           a.castlingrights == b.castlingrights && a.ep == b.ep && a.pinned == b.pinned &&
           a.discovering == b.discovering;
}

std::string ChessPosition::dump() const {
    std::ostringstream os;
    os << m_board.dump() << "total moves: " << m_move_number << "\nhash: " << std::hex << get_hash()
       << std::dec << "\ncheck: " << (check() ? "true" : "false") << "\npinned pieces: \n"
       << pinned_pieces().dump() << "discovering pieces: \n"
       << discovering_pieces().dump();
    return os.str();
}

namespace {
// Reverses the bit order within each byte of the castling rights.
uint16_t flop_rights(uint16_t r) {
    uint16_t out = 0;
    for (int b = 0; b < 16; ++b)
        if (r & (1u << b)) out |= static_cast<uint16_t>(1u << ((b & 8) + 7 - (b & 7)));
    return out;
}
} // namespace

void ChessPosition::flip() {
    BoardPosition b = m_board;
    b.flip();
    history_t const& h = state();
    uint16_t rights    = static_cast<uint16_t>((h.castlingrights >> 8) | (h.castlingrights << 8));
    Square ep          = h.ep.on_board() ? Square(h.ep.id() ^ 56) : Square(64);
    set_up(b, rights, ep, h.dfz, m_move_number);
    fen(fen());
}

void ChessPosition::flop() {
    BoardPosition b = m_board;
    b.flop();
    history_t const& h = state();
    Square ep          = h.ep.on_board() ? ::flop(h.ep) : Square(64);
    set_up(b, flop_rights(h.castlingrights), ep, h.dfz, m_move_number);
    fen(fen());
}

bool ChessPosition::consistent() const {
    if (!m_board.consistent()) return false;
    BitBoard white, black;
    for (int c = 1; c <= 6; ++c) {
        white |= piece(c);
        black |= piece(c + 8);
    }
    if (white != white_pieces() || black != black_pieces() || (white | black) != pieces())
        return false;
    uint64_t key, pawn_key;
    Hasher<1>::compute(m_tables, *this, key, pawn_key);
    if (key != m_hasher.piece_key() || pawn_key != m_hasher.pawn_key()) return false;
    if (m_key_history.back() != get_hash()) return false;
    // Pins, discovery, queen-check and king squares as the board gives them now (a move may
    // have left them as they were).
    history_t h = state();
    compute_pins(h);
    history_t const& s = state();
    if (h.pinned != s.pinned || h.discovering != s.discovering ||
        h.white_queencheck != s.white_queencheck || h.black_queencheck != s.black_queencheck ||
        h.white_king != s.white_king || h.black_king != s.black_king)
        return false;
    MaterialIndex m;
    for (int c : {1, 2, 3, 4, 5, 9, 10, 11, 12, 13})
        for (int n = piece(c).popcount(); n > 0; --n) m.add_piece(c);
    return m == m_material;
}

void ChessPosition::assert_consistent() const {
#ifndef NDEBUG
    assert(consistent());
#endif
}
