// MoveGenerator: movetables, serialization with legality and check tests, castling.
#include "move_generator.h"

#include "masks.h"

namespace {

// Piece codes and board geometry of one side (1 White, 0 Black).
template <int side> struct SideOf {
    static constexpr int o          = side ? 0 : 8; // own code offset
    static constexpr int e          = side ? 8 : 0; // enemy code offset
    static constexpr int up         = side ? 8 : -8;
    // Square id of the own back rank's a-file square (0 is a1, 56 is a8); castling adds a file
    // number to it.
    static constexpr int home       = side ? 0 : 56;
    // last is the own promotion rank; third is the rank a single push from the start reaches,
    // where a second push may follow.
    static constexpr uint64_t last  = side ? 0xff00000000000000ULL : 0x00000000000000ffULL;
    static constexpr uint64_t third = side ? 0x0000000000ff0000ULL : 0x0000ff0000000000ULL;
};

// Squares of a set, lowest first.
template <class F> void each_square(BitBoard b, F f) {
    // Works on a copy of the word, so b is unchanged; each step removes the lowest square and the
    // loop ends when the copy is empty.
    unsigned long long w = BitBoard::to_ull(b);
    while (w) f(BitBoard::get_reset_square(w));
}

// White pawns advance toward higher square ids (left shift), Black toward lower ones.
BitBoard shift_up(int side, BitBoard b, int n) {
    return side ? b << n : b >> n;
}

} // namespace

// Only pointers to the tables are kept, so they must outlive the generator. m_evasions starts as
// all squares, which means no restriction.
MoveGenerator::MoveGenerator(Tables const& tables)
    : m_connections(&tables.connections), m_attacks(&tables.attacks), m_count(0), m_kind_checks{},
      m_in_check(false), m_evasions(~0ULL), m_enemy_attacks(0),
      m_enemy_attacks_known(false), m_xray{}, m_xray_count(0) {}

// Shares the table pointers but starts with fresh per-position state, so the copy must be prepared
// (through serialize) before its tests are used.
MoveGenerator::MoveGenerator(MoveGenerator const& o)
    : m_connections(o.m_connections), m_attacks(o.m_attacks), m_count(0), m_kind_checks{},
      m_in_check(false), m_evasions(~0ULL), m_enemy_attacks(0),
      m_enemy_attacks_known(false), m_xray{}, m_xray_count(0) {}

// Fills one entry per own piece, giving its target squares. Slider, knight and king entries
// include squares of own pieces; later steps mask them with capturable or empty squares. Sets
// m_occupancy as it goes.
template <int side> void MoveGenerator::generate_movetable(ChessPosition const& p, movetable& t) {
    using S        = SideOf<side>;
    m_occupancy    = p.pieces();
    BitBoard empty = ~m_occupancy;
    BitBoard enemy = side ? p.black_pieces() : p.white_pieces();
    each_square(p.piece(1 + S::o), [&](Square s) {
        BitBoard b    = s.bitboard();
        BitBoard push = shift_up(side, b, 8) & empty;
        // The file masks drop shifts that wrap from one edge to the other; for White, a2 shifted
        // by 7 lands on h2 and is removed by ~h_file.
        BitBoard caps = side ? (((b << 7) & ~h_file) | ((b << 9) & ~a_file))
                             : (((b >> 7) & ~a_file) | ((b >> 9) & ~h_file));
        // A double push needs both squares empty: e2 pushes to e3, and because e3 is on the third
        // rank it shifts again to e4, kept only if e4 is empty.
        t[s.id()]     = BitBoard::to_ull((caps & enemy) | push |
                                         (shift_up(side, push & BitBoard(S::third), 8) & empty));
    });
    each_square(p.piece(2 + S::o),
                [&](Square s) { t[s.id()] = BitBoard::to_ull(m_attacks->knight(s)); });
    each_square(p.piece(3 + S::o),
                [&](Square s) { t[s.id()] = BitBoard::to_ull(m_attacks->bishop(s, m_occupancy)); });
    each_square(p.piece(4 + S::o),
                [&](Square s) { t[s.id()] = BitBoard::to_ull(m_attacks->rook(s, m_occupancy)); });
    each_square(p.piece(5 + S::o),
                [&](Square s) { t[s.id()] = BitBoard::to_ull(m_attacks->queen(s, m_occupancy)); });
    each_square(p.piece(6 + S::o),
                [&](Square s) { t[s.id()] = BitBoard::to_ull(m_attacks->king(s)); });
}

void MoveGenerator::create_movetable(ChessPosition const& p, movetable& t) {
    // Entries of squares without an own piece stay 0; stm 1 is White.
    t.fill(0);
    if (p.stm() == 1)
        generate_movetable<1>(p, t);
    else
        generate_movetable<0>(p, t);
}

// Builds the table and serializes it fully: sorted captures and promotions first, then quiet moves
// and castlings.
void MoveGenerator::generate_moves(ChessPosition const& p, MoveList& list) {
    movetable t{};
    create_movetable(p, t);
    serialize_moves(p, t, list);
}

void MoveGenerator::remove(Move const& m, movetable& t) const {
    // Clears one target bit so a later serialize of the same table skips that move; a null move
    // leaves the table as it is.
    if (m.code() == nullmove) return;
    t[m.from().id()] &= ~(1ULL << m.to().id());
}

// Gathers the state that add_normal_moves, is_legal, is_legal_pawnmove and is_legal_kingmove read;
// serialize calls it before any move is generated.
template <int side> void MoveGenerator::prepare(ChessPosition const& p) {
    m_count             = 0;
    m_occupancy         = p.pieces();
    m_pinned            = p.pinned_pieces();
    m_discovering       = p.discovering_pieces();
    m_own               = side ? p.white_pieces() : p.black_pieces();
    m_enemy             = side ? p.black_pieces() : p.white_pieces();
    m_own_king          = side ? p.white_king() : p.black_king();
    m_enemy_king        = side ? p.black_king() : p.white_king();
    m_capturable        = m_enemy & ~m_enemy_king;
    m_king_square       = m_own_king.get_first_square();
    m_enemy_king_square = m_enemy_king.get_first_square();
    m_xray_count        = 0;
    // The x-ray list serves the legality tests of pinned pieces, of every move in check and of
    // en-passant captures; without any of them no test reads it.
    if (p.check() || (m_pinned & m_own) || p.ep().on_board()) {
        BitBoard xray =
            side ? p.black_blocked_attackers(m_own_king) : p.white_blocked_attackers(m_own_king);
        each_square(xray, [&](Square s) {
            // Attackers beyond the array's capacity are not recorded.
            if (m_xray_count < static_cast<int>(m_xray.size())) m_xray[m_xray_count++] = s;
        });
    }
    if (m_enemy_king_square.on_board()) {
        // The record's queen-check squares are the rook and the bishop attack sets from the
        // enemy king over the occupancy, together; no square lies on a line and a diagonal of
        // the king both, so the empty board's lines and diagonals split them.
        BitBoard const& queen_checks =
            side ? p.white_queencheck_squares() : p.black_queencheck_squares();
        m_rook_checks   = queen_checks & m_connections->rook_attacks(m_enemy_king_square);
        m_bishop_checks = queen_checks & m_connections->bishop_attacks(m_enemy_king_square);
        // A knight checks from exactly the squares a knight reaches from the king.
        m_knight_checks = m_attacks->knight(m_enemy_king_square);
    } else {
        m_rook_checks = m_bishop_checks = m_knight_checks = BitBoard();
    }
    BitBoard const& bk = m_enemy_king;
    // Squares from which an own pawn would attack the enemy king. For White, a Black king on e8
    // (60) gives f7 (53) and d7 (51); the file masks drop results that wrapped across the board
    // edge.
    m_pawn_checks      = side ? ((bk >> 7) & not_a_file) | ((bk >> 9) & not_h_file)
                              : ((bk << 7) & not_h_file) | ((bk << 9) & not_a_file);
    using S            = SideOf<side>;
    BitBoard queens    = p.piece(5 + S::o);
    // Queens count in both sets, as they attack along lines and diagonals.
    m_own_lines        = p.piece(4 + S::o) | queens;
    m_own_diagonals    = p.piece(3 + S::o) | queens;
    m_in_check            = p.check();
    m_enemy_attacks_known = false;
    m_evasions            = ~0ULL;
    if (m_in_check && m_king_square.on_board()) {
        // A checker leaves nothing between itself and the king, so is_legal refuses every move
        // that does not end on its closed line segment to the king.
        BitBoard const checkers =
            side ? p.black_attackers(m_own_king) : p.white_attackers(m_own_king);
        each_square(checkers, [&](Square c) {
            // With two checkers only squares on both segments remain, so non-king moves are cut to
            // their common squares.
            m_evasions &= BitBoard::to_ull(m_connections->closed_line_segment(m_king_square, c));
        });
    }
    // Indexed by piece kind, 1 pawn to 5 queen; kind 6 stays 0 because a king never gives direct
    // check, and all stay 0 when there is no enemy king.
    m_kind_checks.fill(0);
    if (m_enemy_king_square.on_board()) {
        m_kind_checks[1] = BitBoard::to_ull(m_pawn_checks);
        m_kind_checks[2] = BitBoard::to_ull(m_knight_checks);
        m_kind_checks[3] = BitBoard::to_ull(m_bishop_checks);
        m_kind_checks[4] = BitBoard::to_ull(m_rook_checks);
        m_kind_checks[5] = BitBoard::to_ull(m_rook_checks | m_bishop_checks);
    }
}

template <int side, int kind>
void MoveGenerator::add_normal_moves(ChessPosition const& p, MoveList& list, Square s,
                                     uint64_t targets) {
    // King moves leave the evasion set because a king escapes check by stepping off the checking
    // segment, not onto it.
    if (kind != 6) targets &= m_evasions;
    if (!targets) return;
    using S                = SideOf<side>;
    int const piece        = kind + S::o;
    BitBoard const F       = s.bitboard();
    bool const king_there  = m_enemy_king_square.on_board();
    bool const discovering = king_there && static_cast<bool>(F & m_discovering);
    uint64_t const checks  = m_kind_checks[kind];
    // Pinned pieces and every move in check go through the full test.
    bool const free       = !m_in_check && !(F & m_pinned);
    BitBoard const lifted = m_occupancy & ~F;
    unsigned long long w  = targets;
    while (w) {
        Square const to  = BitBoard::get_reset_square(w);
        BitBoard const T = to.bitboard();
        // The captured piece is the board's code on the target square, so a quiet target gives the
        // empty code.
        Move m(s, to, normal_move, Piece(piece), Piece(p[to.id()]));
        bool check;
        // A pawn or king may move along the very line it unblocks, so it only checks by discovery
        // if the rays from the enemy king still see an own slider after the piece moves; for the
        // other kinds leaving a discovering square is taken as check.
        if (kind == 1 || kind == 6)
            check = (discovering && discovers(lifted | T)) || static_cast<bool>(T & checks);
        else
            check = discovering || static_cast<bool>(T & checks);
        m.check(check);
        bool legal;
        if (kind == 6)
            legal = is_legal_kingmove<side>(p, m);
        else
            legal = free || is_legal(p, m);
        // Writes straight into the buffer at the shared count; the list's size is set only when
        // serialize finishes.
        if (legal) list[m_count++] = m;
    }
}

template <int side>
void MoveGenerator::serialize(ChessPosition const& p, movetable const& t, MoveList& list,
                              bool quiet) {
    // Order matters: prepare must fill the shared state before captures, and the quiet pass
    // continues from the count the captures left. With quiet false only captures and promotions
    // are produced.
    list.set_size(0);
    prepare<side>(p);
    generate_captures<side>(p, t, list);
    if (quiet) generate_quiet_moves<side>(p, t, list);
    list.set_size(m_count);
}

void MoveGenerator::serialize_moves(ChessPosition const& p, movetable const& t, MoveList& list) {
    if (p.stm() == 1)
        serialize<1>(p, t, list, true);
    else
        serialize<0>(p, t, list, true);
}

void MoveGenerator::serialize_captures(ChessPosition const& p, movetable const& t, MoveList& list) {
    if (p.stm() == 1)
        serialize<1>(p, t, list, false);
    else
        serialize<0>(p, t, list, false);
}

template <int side> void MoveGenerator::set_checkstatus(ChessPosition const& p, Move& m) const {
    using S = SideOf<side>;
    // Resets the ordering class to xnormal_move and rebuilds the check flag from the state set by
    // prepare.
    m.check(false);
    m.xcode(xnormal_move);
    BitBoard bk   = m_enemy_king;
    m_pawn_checks = side ? ((bk >> 7) & not_a_file) | ((bk >> 9) & not_h_file)
                         : ((bk << 7) & not_h_file) | ((bk << 9) & not_a_file);
    if (m.code() == nullmove || !m_enemy_king_square.on_board()) return;
    BitBoard F = m.from().bitboard(), T = m.to().bitboard();
    BitBoard queens = p.piece(5 + S::o);
    BitBoard rooks = p.piece(4 + S::o) | queens, bishops = p.piece(3 + S::o) | queens;
    Square k = m_enemy_king_square;
    // Own slider lines to the king over an occupancy.
    auto lines = [&](BitBoard occ, BitBoard r, BitBoard b) {
        return static_cast<bool>((m_attacks->rook(k, occ) & r) | (m_attacks->bishop(k, occ) & b));
    };
    bool check = false;
    switch (m.code()) {
    case normal_move: {
        Piece piece = m.piece();
        // A discovering pawn or king may stay on the unblocked line, so the king's rays are
        // recomputed with the piece moved.
        if (F & m_discovering) {
            if (piece.pawn() || piece.king())
                check = lines((m_occupancy & ~F) | T, rooks, bishops);
            else
                check = true;
        }
        if (piece.queen())
            check = check || static_cast<bool>(T & (m_rook_checks | m_bishop_checks));
        else if (piece.rook())
            check = check || static_cast<bool>(T & m_rook_checks);
        else if (piece.bishop())
            check = check || static_cast<bool>(T & m_bishop_checks);
        else if (piece.knight())
            check = check || static_cast<bool>(T & m_knight_checks);
        else if (piece.pawn())
            check = check || static_cast<bool>(T & m_pawn_checks);
        break;
    }
    case promo_queen:
    case promo_rook:
    case promo_bishop:
    case promo_knight: {
        // Rays from the king are taken over the board after the move, so the promoted piece on T
        // checks when T lies on the matching ray.
        BitBoard occ = (m_occupancy & ~F) | T;
        BitBoard r = m_attacks->rook(k, occ), b = m_attacks->bishop(k, occ);
        switch (m.code()) {
        case promo_queen:
            check = static_cast<bool>((r | b) & T);
            break;
        case promo_rook:
            check = static_cast<bool>(r & T);
            break;
        case promo_bishop:
            check = static_cast<bool>(b & T);
            break;
        default:
            check = static_cast<bool>(T & m_knight_checks);
            break;
        }
        // Lifting the pawn from F can also open a line from the king to an own rook, bishop or
        // queen.
        check = check || static_cast<bool>((r & rooks) | (b & bishops));
        break;
    }
    case castling: {
        // King and rook on their castled squares; the rook may check, or the king may uncover.
        bool h_side  = m.from() < m.to();
        BitBoard kd  = Square::bb[S::home + (h_side ? 6 : 2)];
        BitBoard rd  = Square::bb[S::home + (h_side ? 5 : 3)];
        BitBoard occ = (m_occupancy & ~F & ~T) | kd | rd;
        // The rook's old square T is replaced by its new square rd in the rook set.
        check        = lines(occ, (rooks & ~T) | rd, bishops);
        break;
    }
    case en_passant: {
        // The captured pawn sits one rank behind the en-passant square: White capturing on d6 (43)
        // removes the pawn on d5 (35).
        BitBoard c   = Square::bb[m.to().id() - S::up];
        BitBoard occ = (m_occupancy & ~F & ~c) | T;
        check        = lines(occ, rooks, bishops) || static_cast<bool>(T & m_pawn_checks);
        break;
    }
    default:
        break;
    }
    m.check(check);
}

// When not in check, an unpinned piece is always legal; a pinned piece is refused when an x-ray
// attacker's segment to the king passes through F, open(a, F) holds, and the target leaves the
// closed segment from the king to that attacker.
bool MoveGenerator::is_legal(ChessPosition const& p, Move const& m) const {
    BitBoard F = m.from().bitboard();
    Square to  = m.to();
    if (!p.check()) {
        if (!(F & m_pinned)) return true;
        for (int i = 0; i < m_xray_count; ++i) {
            Square a = m_xray[i];
            if ((m_connections->line_segment(m_king_square, a) & F) && open(a, F) &&
                !(m_connections->closed_line_segment(m_king_square, a) & to.bitboard()))
                return false;
        }
        return true;
    }
    // In check every non-king move is tested against all recorded x-ray attackers, without the pin
    // precondition.
    for (int i = 0; i < m_xray_count; ++i) {
        Square a = m_xray[i];
        if (open(a, F) && !(m_connections->closed_line_segment(m_king_square, a) & to.bitboard()))
            return false;
    }
    return true;
}

bool MoveGenerator::is_legal_pawnmove(ChessPosition const& p, Move const& m) const {
    if (m.code() != en_passant) return is_legal(p, m);
    // En passant lifts two pawns: every line to the king is tested, in check or not.
    Square c   = m.from() < m.to() ? m.to() - 8 : m.to() + 8;
    BitBoard X = m.from().bitboard() | c.bitboard();
    BitBoard T = m.to().bitboard();
    for (int i = 0; i < m_xray_count; ++i) {
        Square a = m_xray[i];
        // An attacker standing on c is the pawn being captured, so it is skipped.
        if (a != c && open(a, X) && !(m_connections->closed_line_segment(m_king_square, a) & T))
            return false;
    }
    return true;
}

// Cached until the next prepare. Computed over the full occupancy, own king included;
// is_legal_kingmove calls it only when not in check.
template <int side> uint64_t MoveGenerator::enemy_attacks(ChessPosition const& p) const {
    if (m_enemy_attacks_known) return m_enemy_attacks;
    using S               = SideOf<side>;
    BitBoard const occ    = p.pieces();
    BitBoard const pawn   = p.piece(1 + S::e);
    // Enemy pawns attack toward the mover: when White moves, Black pawns attack down by 7 and 9,
    // with file masks against wrap.
    BitBoard a            = side ? ((pawn >> 7) & not_a_file) | ((pawn >> 9) & not_h_file)
                                 : ((pawn << 7) & not_h_file) | ((pawn << 9) & not_a_file);
    BitBoard const queens = p.piece(5 + S::e);
    each_square(p.piece(2 + S::e), [&](Square s) { a |= m_attacks->knight(s); });
    each_square(p.piece(3 + S::e) | queens, [&](Square s) { a |= m_attacks->bishop(s, occ); });
    each_square(p.piece(4 + S::e) | queens, [&](Square s) { a |= m_attacks->rook(s, occ); });
    each_square(p.piece(6 + S::e), [&](Square s) { a |= m_attacks->king(s); });
    m_enemy_attacks       = BitBoard::to_ull(a);
    m_enemy_attacks_known = true;
    return m_enemy_attacks;
}

template <int side>
bool MoveGenerator::is_legal_kingmove(ChessPosition const& p, Move const& m) const {
    BitBoard T = m.to().bitboard();
    // Not in check: the king may go to any target no enemy piece attacks.
    if (!p.check()) return !(BitBoard::to_ull(T) & enemy_attacks<side>(p));
    BitBoard F   = m.from().bitboard();
    // In check the king is lifted from the board, so a slider it was blocking still sees the
    // square behind it; e.g. a king on e1 checked from e8 cannot step to e2 if nothing else stands
    // between e2 and e8.
    BitBoard occ = m_occupancy & ~F;
    BitBoard att = side ? p.black_blocked_attackers(T) : p.white_blocked_attackers(T);
    bool legal   = true;
    each_square(att, [&](Square a) {
        // A move is legal only if every attacker of the target has some square of occ on its line
        // segment to the target.
        if (!(occ & m_connections->line_segment(m.to(), a))) legal = false;
    });
    return legal;
}

template <int side>
void MoveGenerator::generate_captures(ChessPosition const& p, movetable const& t, MoveList& list) {
    using S       = SideOf<side>;
    // Start of this pass in the list; the sort below touches only moves from here on.
    int first     = m_count;
    auto pawn_ok  = [&](Move const& m) { return is_legal_pawnmove(p, m); };
    int pawn      = 1 + S::o;
    BitBoard last = BitBoard(S::last);
    Square ep     = p.ep();
    // The pawns add nothing when none attacks a capturable piece, none can promote and there is
    // no en-passant square (their entries hold no more than their attacks and pushes).
    BitBoard const pawns   = p.piece(pawn);
    BitBoard const attacks = side ? ((pawns << 7) & ~h_file) | ((pawns << 9) & ~a_file)
                                  : ((pawns >> 7) & ~a_file) | ((pawns >> 9) & ~h_file);
    BitBoard const seventh =
        side ? BitBoard(0x00ff000000000000ULL) : BitBoard(0x000000000000ff00ULL);
    bool const pawn_work = (attacks & m_capturable) || (pawns & seventh) || ep.on_board();
    each_square(pawn_work ? pawns : BitBoard(), [&](Square s) {
        BitBoard entry = BitBoard(t[s.id()]);
        // Captures onto the promotion rank are left out here and produced below as promotions;
        // pushes fall away because they never land on a capturable square.
        add_normal_moves<side, 1>(p, list, s, BitBoard::to_ull(entry & m_capturable & ~last));
        if (ep.on_board()) {
            // d is the forward distance toward the en-passant square and df the file difference;
            // both limits exclude wrap. White pawn e5 (36) to ep d6 (43): d = 7, df = -1, so the
            // capture is added.
            int d  = side ? ep - s : s - ep;
            int df = ep.file_number() - s.file_number();
            if ((d == 7 || d == 9) && df >= -1 && df <= 1)
                add<side>(p, list, Move(s, ep, en_passant, Piece(pawn), Piece(1 + S::e)), pawn_ok);
        }
        // Both promotion pushes and promotion captures come from the entry's last-rank squares;
        // each target yields four moves, queen first.
        each_square(entry & last & ~m_enemy_king, [&](Square to) {
            for (unsigned code = promo_queen; code <= promo_knight; ++code)
                add<side>(p, list, Move(s, to, code, Piece(pawn), Piece(p[to.id()])), pawn_ok);
        });
    });
    // The enemy king is excluded from capture targets for all kinds.
    uint64_t const capturable = BitBoard::to_ull(m_capturable);
    each_square(p.piece(2 + S::o),
                [&](Square s) { add_normal_moves<side, 2>(p, list, s, t[s.id()] & capturable); });
    each_square(p.piece(3 + S::o),
                [&](Square s) { add_normal_moves<side, 3>(p, list, s, t[s.id()] & capturable); });
    each_square(p.piece(4 + S::o),
                [&](Square s) { add_normal_moves<side, 4>(p, list, s, t[s.id()] & capturable); });
    each_square(p.piece(5 + S::o),
                [&](Square s) { add_normal_moves<side, 5>(p, list, s, t[s.id()] & capturable); });
    each_square(p.piece(6 + S::o),
                [&](Square s) { add_normal_moves<side, 6>(p, list, s, t[s.id()] & capturable); });
    // Stable insertion sort by captured value, largest first; the values move with the moves.
    int value[MoveList::capacity];
    for (int i = first; i < m_count; ++i) value[i] = list[i].capture().abs_value();
    // Example: generated values pawn, queen, pawn end as queen, pawn, pawn, the two pawn captures
    // keeping their order.
    for (int i = first + 1; i < m_count; ++i) {
        Move m = list[i];
        int v  = value[i];
        int j  = i;
        while (j > first && value[j - 1] < v) {
            list[j]  = list[j - 1];
            value[j] = value[j - 1];
            --j;
        }
        list[j]  = m;
        value[j] = v;
    }
}

template <int side>
void MoveGenerator::generate_quiet_moves(ChessPosition const& p, movetable const& t,
                                         MoveList& list) {
    using S              = SideOf<side>;
    // Pieces run in the order queens, rooks, knights, bishops, pawns, king, then castlings.
    uint64_t const empty = ~BitBoard::to_ull(m_occupancy);
    each_square(p.piece(5 + S::o),
                [&](Square s) { add_normal_moves<side, 5>(p, list, s, t[s.id()] & empty); });
    each_square(p.piece(4 + S::o),
                [&](Square s) { add_normal_moves<side, 4>(p, list, s, t[s.id()] & empty); });
    each_square(p.piece(2 + S::o),
                [&](Square s) { add_normal_moves<side, 2>(p, list, s, t[s.id()] & empty); });
    each_square(p.piece(3 + S::o),
                [&](Square s) { add_normal_moves<side, 3>(p, list, s, t[s.id()] & empty); });
    // Pushes onto the last rank were already emitted as promotions, so they are excluded here; the
    // mask also drops capture squares, which are never empty.
    uint64_t const pushes = empty & ~S::last;
    each_square(p.piece(1 + S::o),
                [&](Square s) { add_normal_moves<side, 1>(p, list, s, t[s.id()] & pushes); });
    each_square(p.piece(6 + S::o),
                [&](Square s) { add_normal_moves<side, 6>(p, list, s, t[s.id()] & empty); });
    // White's rights are the low eight bits and Black's the next eight, one bit per rook file.
    unsigned rights = (p.castlingrights() >> (side ? 0 : 8)) & 0xFF;
    if (!rights || p.check() || !m_king_square.on_board()) return;
    Square k = m_king_square;
    // Castling needs the king on its home rank; otherwise no castling is tried.
    if (k.rank_number() != (side ? 0 : 7)) return;
    Connections const& c = *m_connections;
    for (int f = 0; f < 8; ++f) {
        if (!(rights & (1u << f))) continue;
        Square rook(S::home + f);
        if (p[rook.id()] != 4 + S::o) continue;
        bool h_side = k < rook;
        Square kd(S::home + (h_side ? 6 : 2)), rd(S::home + (h_side ? 5 : 3));
        // The king and the castling rook may pass through each other's squares, so both are taken
        // out of the blocking set.
        BitBoard others = m_occupancy & ~m_own_king & ~rook.bitboard();
        BitBoard path   = c.closed_line_segment(k, kd);
        if ((path & others) || (c.closed_line_segment(rook, rd) & others)) continue;
        bool attacked = false;
        // Every square on the king's path, start and destination included, must be free of enemy
        // attack.
        each_square(path, [&](Square s) {
            if (!attacked)
                attacked = static_cast<bool>(side ? p.black_attackers(s.bitboard())
                                                  : p.white_attackers(s.bitboard()));
        });
        if (attacked) continue;
        // The destination is tested again with the king and castling rook lifted, so an enemy rook
        // or queen on that rank hidden behind either is seen.
        if (m_attacks->rook(kd, others) & (p.piece(4 + S::e) | p.piece(5 + S::e))) continue;
        // Stored as king to rook with no capture; these tests replace is_legal, and
        // set_checkstatus fills the check flag.
        Move m(k, rook, castling, Piece(6 + S::o), Piece(0));
        set_checkstatus<side>(p, m);
        list[m_count++] = m;
    }
}

// Explicit instantiations for both sides, so code outside this file can link these templates.
template void MoveGenerator::generate_movetable<0>(ChessPosition const&, movetable&);
template void MoveGenerator::generate_movetable<1>(ChessPosition const&, movetable&);
template void MoveGenerator::set_checkstatus<0>(ChessPosition const&, Move&) const;
template void MoveGenerator::set_checkstatus<1>(ChessPosition const&, Move&) const;
template bool MoveGenerator::is_legal_kingmove<0>(ChessPosition const&, Move const&) const;
template bool MoveGenerator::is_legal_kingmove<1>(ChessPosition const&, Move const&) const;
template void MoveGenerator::generate_captures<0>(ChessPosition const&, movetable const&,
                                                  MoveList&);
template void MoveGenerator::generate_captures<1>(ChessPosition const&, movetable const&,
                                                  MoveList&);
template void MoveGenerator::generate_quiet_moves<0>(ChessPosition const&, movetable const&,
                                                     MoveList&);
template void MoveGenerator::generate_quiet_moves<1>(ChessPosition const&, movetable const&,
                                                     MoveList&);
