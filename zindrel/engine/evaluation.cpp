// The evaluation driver, its feature steps and the report.
#include "evaluation.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <utility>

#include "chess_position.h"
#include "endgame_recognisers.h"
#include "masks.h"
#include "tables.h"

namespace {

// Squares of a set; the count of an empty set, common with few pieces, is skipped.
int count(BitBoard const& b) {
    return b ? b.popcount() : 0;
}

// 1 when the condition holds, else 0, as a feature value.
float flag(bool b) {
    return b ? 1.0f : 0.0f;
}

// Square constants used by the feature rules.
constexpr int c2 = 10, d2 = 11, e2 = 12, c3 = 18, d3 = 19, e3 = 20;
constexpr int c6 = 42, d6 = 43, e6 = 44, c7 = 50, d7 = 51, e7 = 52;

bool has(BitBoard const& set, int square) {
    return static_cast<bool>(set & Square(square).bitboard());
}

// roundf: to the nearest integer, halves away from zero, the sign of zero kept. The difference
// of a value and its truncation is exact, so the half test is too.
float round_half_away(float x) {
    float const a = std::fabs(x);
    if (!(a < 8388608.0f)) return x; // already integral (or not a number)
    float t = static_cast<float>(static_cast<int32_t>(a));
    if (a - t >= 0.5f) t += 1.0f;
    return std::copysign(t, x);
}

constexpr uint64_t bit(int i) {
    return uint64_t(1) << i;
}

// Features that are 0 (+0 or -0 as floats) while a kind is missing from the board: its mobility,
// king contact, battlefield contact and battlefield attack; for bishops also the bad and the
// opposite bishops, for rooks the locked-up rooks, for queens the safe queen checks.
constexpr uint64_t zero_without[4] = {
    bit(f_knight_mobility) | bit(f_knight_king_contact) | bit(f_knight_battlefield_contact) |
        bit(f_knight_battlefield_attack),
    bit(f_bishop_mobility) | bit(f_bishop_king_contact) | bit(f_bishop_battlefield_contact) |
        bit(f_bishop_battlefield_attack) | bit(f_bad_bishop) | bit(f_opposite_colored_bishops),
    bit(f_rook_mobility) | bit(f_rook_king_contact) | bit(f_rook_battlefield_contact) |
        bit(f_rook_battlefield_attack) | bit(f_locked_up_rook),
    bit(f_queen_mobility) | bit(f_queen_king_contact) | bit(f_queen_battlefield_contact) |
        bit(f_queen_battlefield_attack) | bit(f_safe_queencheck)};

// The features known to be 0 in a material class: bit k (0-3) of the class is set when knights,
// bishops, rooks or queens are missing, bit 4 when there are no castling rights. The space
// feature is always 0.
constexpr uint64_t zero_features(unsigned cls) {
    uint64_t z = bit(f_space) | ((cls & 16) ? bit(f_castling_rights) : 0);
    for (int k = 0; k < 4; ++k)
        if (cls & (1u << k)) z |= zero_without[k];
    return z;
}

// The terms in feature order, those of the features in `zero` left out. The term of a 0 feature
// is +0 or -0, and either added to a sum that is not -0 leaves it as it is; a sum that starts at
// +0 is never -0 (an exact zero result is +0), so the sum is the full one, bit for bit.
template <uint64_t zero, std::size_t... I>
float sum_terms(float const* term, std::index_sequence<I...>) {
    float s = 0.0f;
    ((s = ((zero >> I) & 1) ? s : s + term[I]), ...);
    return s;
}

using TermSum = float (*)(float const*);

template <unsigned cls> float sum_of_class(float const* term) {
    return sum_terms<zero_features(cls)>(term, std::make_index_sequence<f_stm>{});
}

template <unsigned... C>
constexpr std::array<TermSum, sizeof...(C)> term_sums(std::integer_sequence<unsigned, C...>) {
    return {&sum_of_class<C>...};
}

// The sum of each material class.
constexpr std::array<TermSum, 32> sum_by_class =
    term_sums(std::make_integer_sequence<unsigned, 32>{});

} // namespace

Evaluation::Evaluation(ChessPosition const& position, Tables& tables)
    : m_position(position), m_pawn_hash(), m_material(), m_pst(), m_mobility(tables.attacks),
      m_distance(), m_pawnless(), m_pawn(&m_pawnless), m_weight(),
      m_features(m_weight.mg().size(), 0.0f), m_log_on(false), m_log(), m_total_evals(0),
      m_missed_pht_reads(0), m_phase(1.0f), m_endgame(0.0f), m_shield{}, m_total(0.0f),
      m_side_key(tables.side_key) {
    // Pawn key 0 is also the key of an empty pawn-table slot, so the structure without pawns is
    // kept here and never read from the table.
    m_recent.fill(&m_pawnless);
    m_results.assign(result_slots, Result{});
    for (int i = 0; i < static_cast<int>(m_phase_of.size()); ++i)
        m_phase_of[i] = static_cast<float>(100 * i) / 6200.0f;
    m_pawnless.set_pawns(BitBoard(), BitBoard());
    take_pawn_record(&m_pawnless);
    init();
}

Evaluation::~Evaluation() {
    if (m_log.is_open()) m_log.close();
}

void Evaluation::init() {
    m_pst.init(m_position);
}

// A log that cannot be opened stays closed.
void Evaluation::set_log(bool on) {
    m_log_on = on;
    if (on)
        m_log.open("eval_log.log");
    else
        m_log.close();
}

std::string Evaluation::fen() const {
    return m_position.fen();
}

// All features, the tapered weighted sum, the draw divisor, then the special endings. Assumes
// one king of each colour.
int Evaluation::static_eval() {
    assert(m_position.white_king().popcount() == 1 && m_position.black_king().popcount() == 1);
    ++m_total_evals;
    m_total = 0.0f;
    compute_all();
    return finish(m_last);
}

int Evaluation::search_eval() {
    assert(m_position.white_king().popcount() == 1 && m_position.black_king().popcount() == 1);
    ++m_total_evals;
    m_total              = 0.0f;
    uint64_t const key   = result_key();
    std::size_t const at = static_cast<std::size_t>(key) & (result_slots - 1);
    uint16_t const tag   = static_cast<uint16_t>(key >> 48);
    Result& r            = m_results[at];
    Result in;
    inputs(in);
    // The slot is read only when its tag fits; then the white pieces, compared first, already
    // differ for most other positions of the slot.
    if (m_tags[at] == tag && in.sets[0] == r.sets[0] && std::memcmp(&in, &r, input_bytes) == 0) {
        m_phase                = r.phase;
        m_endgame              = 1.0f - m_phase;
        ChessPosition const& p = m_position;
        m_last                 = Outcome{r.partial,
                         m_phase,
                         m_endgame,
                         r.opposite_bishops,
                         r.passed,
                         {m_mobility.king_battlefield(p.white_kingsfield(), 0),
                                          m_mobility.king_battlefield(p.black_kingsfield(), 1)}};
        return finish(m_last);
    }
    compute_all();
    std::memcpy(static_cast<void*>(&r), &in, input_bytes);
    r.partial          = m_last.partial;
    r.phase            = m_last.phase;
    r.opposite_bishops = m_last.opposite_bishops;
    r.passed           = m_last.passed;
    m_tags[at]         = tag;
    return finish(m_last);
}

// A move that gives check leads to a position that is not evaluated; a structure of the recent
// records is found without the table.
void Evaluation::prefetch(Move const& m) const {
    if (m.check() || ((m.piece_id() & 7) != 1 && (m.capture_id() & 7) != 1)) return;
    uint64_t const key = m_position.get_pawnhash();
    if (key != m_pawn->key && key != m_recent[0]->key)
        __builtin_prefetch(m_pawn_hash.slot_address(key));
}

// A position and the same one after a null move share their key here, and so their slot.
uint64_t Evaluation::result_key() const {
    uint64_t key = m_position.current_key();
    if (m_position.stm() == 1) key ^= m_side_key;
    return key;
}

// Each piece set is a kind's set within a colour's, so the seven sets fix all twelve.
void Evaluation::inputs(Result& in) const {
    ChessPosition const& p = m_position;
    in.sets[0]             = p.white_pieces();
    in.sets[1]             = p.black_pieces();
    for (int kind = 1; kind <= 5; ++kind) in.sets[kind + 1] = p.piece(kind) | p.piece(kind + 8);
    for (int kind = 1; kind <= 6; ++kind) {
        in.pst[2 * kind - 2] = m_pst.mg_sum(kind) + m_pst.mg_sum(kind + 8);
        in.pst[2 * kind - 1] = m_pst.eg_sum(kind) + m_pst.eg_sum(kind + 8);
    }
    in.rights = p.castlingrights();
}

void Evaluation::compute_all() {
    compute_phase();
    compute_material();
    compute_mobility();
    compute_space();
    compute_pst();
    compute_pawn_eval();
    compute_development();
    compute_king_safety();
    compute_king_activity();
    compute_pinned_pieces();
    compute_opposite_colored_bishops();

    // The terms first (independent of each other), then their sum in feature order; the side to
    // move's term comes last.
    float const* f  = m_features.data();
    float const* mg = m_weight.mg().data();
    float const* eg = m_weight.eg().data();
    float const e = m_endgame, ph = m_phase;
    float term[f_stm];
    for (int i = 0; i < f_stm; ++i) term[i] = f[i] * eg[i] * e + f[i] * mg[i] * ph;
    ChessPosition const& p = m_position;
    unsigned const cls =
        (p.piece(2) | p.piece(10) ? 0u : 1u) | (p.piece(3) | p.piece(11) ? 0u : 2u) |
        (p.piece(4) | p.piece(12) ? 0u : 4u) | (p.piece(5) | p.piece(13) ? 0u : 8u) |
        (p.castlingrights() == 0 ? 16u : 0u);
    float const partial = sum_by_class[cls](term);
    m_last = Outcome{partial,
                     m_phase,
                     m_endgame,
                     f[f_opposite_colored_bishops],
                     m_pawn->passed[0] | m_pawn->passed[1],
                     {m_mobility.white_king_battlefield(), m_mobility.black_king_battlefield()}};
}

int Evaluation::finish(Outcome const& o) {
    m_features[f_stm] = static_cast<float>(2 * m_position.stm() - 1);
    float const f     = m_features[f_stm];
    float const total =
        o.partial + (f * m_weight.eg()[f_stm] * o.endgame + f * m_weight.mg()[f_stm] * o.phase);
    // Dividing by 1 or 2 in double and narrowing gives the float itself or its half.
    m_total = round_half_away(o.opposite_bishops != 0.0f ? total * 0.5f : total);

    // Every recognised material has a bare king or a lone rook on one side; the recognisers are
    // called out of line, so that the common case keeps this function small.
    uint64_t const sig = m_position.materialindex().index();
    uint64_t const w = sig >> 32, b = sig & 0xFFFFFFFFULL;
    if (w == 0 || b == 0 || w == 0x1000 || b == 0x1000) return finish_special();
    return static_cast<int>(m_total * m_features[f_stm]);
}

int Evaluation::finish_special() {
    int r = 0;
    if (recognise(r)) {
        m_total = static_cast<float>(r);
        return r * (2 * m_position.stm() - 1);
    }
    return static_cast<int>(m_total * m_features[f_stm]);
}

// Middle-game fraction from the pieces on the board (1 at the start; above 1 with promotions).
int Evaluation::compute_phase() {
    // The non-pawn material counted from the material signature, which follows every move.
    // It is a multiple of 100, whose quotients by 6200 are worked out once.
    // The count of the last signature is kept: the material changes only with captures and
    // promotions.
    MaterialIndex const& mi = m_position.materialindex();
    if (mi.index() != m_phase_signature) {
        m_phase_signature = mi.index();
        m_phase_hundreds = 3 * (mi.get_whiteknight() + mi.get_whitebishop() + mi.get_blackknight() +
                                mi.get_blackbishop()) +
                           5 * (mi.get_whiterook() + mi.get_blackrook()) +
                           9 * (mi.get_whitequeen() + mi.get_blackqueen());
    }
    int const hundreds = m_phase_hundreds;
    m_phase            = m_phase_of[hundreds];
    m_endgame = 1.0f - m_phase;
    return 100 * hundreds;
}

void Evaluation::compute_material() {
    m_features[f_material] = static_cast<float>(m_material.get_eval(m_position.materialindex()));
}

void Evaluation::compute_space() {
    m_features[f_space] = 0.0f;
}

// Mobility sums, trapped rooks, undefended and hanging pieces, safe queen checks.
void Evaluation::compute_mobility() {
    ChessPosition const& p = m_position;
    m_mobility.compute(p);
    m_features[f_mobility]        = static_cast<float>(m_mobility.safe_mobility());
    m_features[f_knight_mobility] = static_cast<float>(m_mobility.safe_knight_mobility());
    m_features[f_bishop_mobility] = static_cast<float>(m_mobility.safe_bishop_mobility());
    m_features[f_rook_mobility]   = static_cast<float>(m_mobility.safe_rook_mobility());
    m_features[f_queen_mobility]  = static_cast<float>(m_mobility.safe_queen_mobility());
    m_features[f_locked_up_rook]  = flag((p.black_rook() & g8h8h7) && (p.black_king() & f8g8)) +
                                   flag((p.black_rook() & a8b8c8a7) && (p.black_king() & b8c8d8)) -
                                   flag((p.white_rook() & g1h1h2) && (p.white_king() & f1g1)) -
                                   flag((p.white_rook() & a1b1c1a2) && (p.white_king() & b1c1d1));
    m_features[f_undefended_pieces]    = static_cast<float>(m_mobility.undefended_pieces(p));
    m_features[f_own_hanging_material] = static_cast<float>(m_mobility.hanging_pieces(p));
    m_features[f_safe_queencheck]      = static_cast<float>(m_mobility.safe_queen_checks());
}

// Piece-square sums per kind, blended by the phase.
void Evaluation::compute_pst() {
    for (int kind = 1; kind <= 6; ++kind) {
        float const mg                    = m_pst.mg_sum(kind) + m_pst.mg_sum(kind + 8);
        float const eg                    = m_pst.eg_sum(kind) + m_pst.eg_sum(kind + 8);
        m_features[f_pst_pawn + kind - 1] = mg * m_phase + eg * m_endgame;
    }
}

void Evaluation::take_pawn_record(PHTrecord const* r) {
    m_pawn                       = r;
    m_features[f_rookpawn]       = static_cast<float>(r->rook_pawns);
    m_features[f_doubled_pawns]  = static_cast<float>(r->doubled);
    m_features[f_weak_pawns]     = static_cast<float>(r->weak_count);
    m_features[f_isolated_pawns] = static_cast<float>(r->isolated);
    m_features[f_pawn_islands]   = static_cast<float>(r->islands);
}

// Pawn record (current, from the table or computed), then the blocked pawns, bad bishops and
// the passed-pawn values that depend on pieces and kings. A structure used a short while before
// (a pawn move made and taken back, a sibling's pawn move) is found among the records used last,
// most recent first, without reading the table.
void Evaluation::compute_pawn_eval() {
    ChessPosition const& p = m_position;
    uint64_t const key     = p.get_pawnhash();
    if (key != m_pawn->key) {
        PHTrecord const* r = nullptr;
        if (key == 0) {
            r = &m_pawnless;
        } else {
            for (PHTrecord const* q : m_recent)
                if (q->key == key) {
                    r = q;
                    break;
                }
            if (!r && !(r = m_pawn_hash.find(key))) {
                ++m_missed_pht_reads;
                PHTrecord fresh;
                fresh.key = key;
                fresh.set_pawns(p.white_pawn(), p.black_pawn());
                r = m_pawn_hash.store(fresh);
            }
        }
        // The record leaving the current place goes first among the recent ones.
        PHTrecord const* carried = m_pawn;
        for (PHTrecord const*& q : m_recent) {
            std::swap(q, carried);
            if (carried == r) break;
        }
        take_pawn_record(r);
    }

    BitBoard const& occupied    = p.pieces();
    m_features[f_blocked_pawns] = static_cast<float>(count(p.black_pawn() & (occupied << 8)) -
                                                     count(p.white_pawn() & (occupied >> 8)));

    // Own pawns on the squares of the colour of a single bishop.
    auto bad = [](BitBoard const& bishops, BitBoard const& pawns) {
        if (count(bishops) != 1) return 0;
        return (pawns & ((bishops & white_squares) ? white_squares : black_squares)).popcount();
    };
    m_features[f_bad_bishop] = static_cast<float>(bad(p.black_bishop(), p.black_pawn()) -
                                                  bad(p.white_bishop(), p.white_pawn()));

    m_features[f_passed_pawns] = static_cast<float>(passed_pawn_value(0) - passed_pawn_value(1));
}

// Base passed score less the enemy king's closeness, blocked or contested stop squares; plus
// unstoppable passers against a bare king, and rooks behind passers. Never below 0.
int Evaluation::passed_pawn_value(int colour) const {
    int v = m_pawn->passed_score[colour];
    if (v == 0) return 0;
    ChessPosition const& p  = m_position;
    bool const white        = colour == 0;
    Square const enemy_king = white ? p.black_kingsfield() : p.white_kingsfield();
    BitBoard const& passed  = m_pawn->passed[colour];
    BitBoard const stop     = m_pawn->stop(colour);

    static constexpr int king_penalty[5] = {150, 150, 75, 35, 15};
    int const d                          = m_distance(enemy_king, passed);
    if (d <= 4) v -= king_penalty[d];

    BitBoard const enemy       = white ? p.black_pieces() : p.white_pieces();
    BitBoard const enemy_rooks = white ? p.black_rook() : p.white_rook();
    BitBoard const own_rooks   = white ? p.white_rook() : p.black_rook();
    v -= 50 * count(stop & enemy & ~enemy_rooks);
    BitBoard const& own_attacks   = white ? m_mobility.white_attacks() : m_mobility.black_attacks();
    BitBoard const& enemy_attacks = white ? m_mobility.black_attacks() : m_mobility.white_attacks();
    v -= 50 * count(stop & enemy_attacks & ~own_attacks);

    BitBoard const enemy_pieces =
        white ? p.black_knight() | p.black_bishop() | p.black_rook() | p.black_queen()
              : p.white_knight() | p.white_bishop() | p.white_rook() | p.white_queen();
    if (!enemy_pieces) {
        // bonus by rank counted from the own side, 3..7
        static constexpr int unstoppable[8] = {0, 0, 0, 50, 100, 200, 300, 400};
        BitBoard rest                       = passed;
        while (rest) {
            Square const s = rest.get_reset_square().get_unique_square();
            int const rank = white ? s.rank_number() + 1 : 8 - s.rank_number();
            if (rank < 3 || rank > 7) continue;
            Square const queening(s.file_number() + (white ? 56 : 0));
            if (m_distance(enemy_king, queening) > 8 - rank) v += unstoppable[rank];
        }
    }
    BitBoard const behind = m_pawn->behind(colour);
    if (own_rooks & behind) v += 50;
    if (enemy_rooks & behind) v -= 50;
    return v < 0 ? 0 : v;
}

// Minor pieces at home, rooks on files without own pawns, centre pawns blocked at home.
void Evaluation::compute_development() {
    ChessPosition const& p = m_position;
    BitBoard const& occ    = p.pieces();
    int dev                = -20 * count((p.white_knight() | p.white_bishop()) & rank1) +
              20 * count((p.black_knight() | p.black_bishop()) & rank8);
    dev +=
        20 * count(p.white_rook() & m_pawn->open(0)) - 20 * count(p.black_rook() & m_pawn->open(1));
    BitBoard const& wp = p.white_pawn();
    BitBoard const& bp = p.black_pawn();
    if (has(wp, c2) && has(occ, c3)) dev -= 10;
    if (has(wp, d2) && has(occ, d3)) dev -= 20;
    if (has(wp, e2) && has(occ, e3)) dev -= 20;
    if (has(bp, c7) && has(occ, c6)) dev += 10;
    if (has(bp, d7) && has(occ, d6)) dev += 20;
    if (has(bp, e7) && has(occ, e6)) dev += 20;
    m_features[f_development] = static_cast<float>(dev);
}

// Pawn shields, king attack, castling rights, pawn storms, open files near the kings, and
// pieces in contact with or attacking the enemy king's zones.
void Evaluation::compute_king_safety() {
    ChessPosition const& p = m_position;
    Mobility const& m      = m_mobility;
    BitBoard const& wbox   = m.white_king_neighbourhood();
    BitBoard const& bbox   = m.black_king_neighbourhood();
    BitBoard const& wbf    = m.white_king_battlefield();
    BitBoard const& bbf    = m.black_king_battlefield();
    BitBoard const& wp     = p.white_pawn();
    BitBoard const& bp     = p.black_pawn();

    int const wfile = p.white_kingsfield().file_number();
    int const bfile = p.black_kingsfield().file_number();
    m_shield[0]     = (wp & (a_file << wfile)) ? (wp & (wbox | (wbox << 8))).popcount() : 0;
    m_shield[1]     = (bp & (a_file << bfile)) ? (bp & (bbox | (bbox >> 8))).popcount() : 0;
    m_features[f_pawn_shield] = static_cast<float>(10 * (m_shield[0] - m_shield[1]));

    m_features[f_king_attack] = static_cast<float>(m.king_safety() / 256.0);
    int const rights          = p.castlingrights();
    m_features[f_castling_rights] =
        static_cast<float>(20 * (((rights & 0xFF) != 0) - (rights > 255)));
    m_features[f_pawn_storm] = static_cast<float>(5 * (count(wp & bbf) - count(bp & wbf)));
    m_features[f_open_files_on_king] =
        static_cast<float>(15 * (count(bbox & m_pawn->open(0)) - count(wbox & m_pawn->open(1))));

    // Knights, bishops, rooks, queens: codes 2-5 for White, 10-13 for Black. A kind that
    // neither side has scores 0 in all three (its attack counts are 0).
    for (int k = 0; k < 4; ++k) {
        BitBoard const& white = p.piece(2 + k);
        BitBoard const& black = p.piece(10 + k);
        if (!(white | black)) {
            m_features[f_knight_king_contact + k]        = 0.0f;
            m_features[f_knight_battlefield_contact + k] = 0.0f;
            m_features[f_knight_battlefield_attack + k]  = 0.0f;
            continue;
        }
        m_features[f_knight_king_contact + k] =
            flag(static_cast<bool>(white & bbox)) - flag(static_cast<bool>(black & wbox));
        m_features[f_knight_battlefield_contact + k] =
            flag(static_cast<bool>(white & bbf)) - flag(static_cast<bool>(black & wbf));
        m_features[f_knight_battlefield_attack + k] =
            static_cast<float>(m.battlefield_attack_count(k) - m.battlefield_attack_count(4 + k));
    }
}

// Kings near the enemy's weak pawns and in front of their own passers; without pawns, kings in
// the centre and away from the edge. Counts only in the endgame fraction.
void Evaluation::compute_king_activity() {
    ChessPosition const& p = m_position;
    Square const wk        = p.white_kingsfield();
    Square const bk        = p.black_kingsfield();
    int aw, ab;
    if (p.white_pawn() | p.black_pawn()) {
        aw = -2 * m_distance(wk, m_pawn->weak[1]) - 3 * m_distance(wk, m_pawn->front(0));
        ab = -2 * m_distance(bk, m_pawn->weak[0]) - 3 * m_distance(bk, m_pawn->front(1));
    } else {
        auto central = [](BitBoard const& king) {
            return static_cast<int>(static_cast<bool>(king & centre)) +
                   static_cast<bool>(king & bigcentre) - static_cast<bool>(king & border);
        };
        aw = central(p.white_king());
        ab = central(p.black_king());
    }
    m_features[f_king_activity] = static_cast<float>(aw - ab) * m_endgame;
}

void Evaluation::compute_pinned_pieces() {
    ChessPosition const& p      = m_position;
    BitBoard const& pinned      = p.pinned_pieces();
    m_features[f_pinned_pieces] = static_cast<float>(count(pinned & p.black_pieces()) -
                                                     count(pinned & p.white_pieces()));
}

// One bishop each, on squares of different colours; the rest of the material does not matter.
void Evaluation::compute_opposite_colored_bishops() {
    ChessPosition const& p = m_position;
    BitBoard const bishops = p.white_bishop() | p.black_bishop();
    m_features[f_opposite_colored_bishops] =
        flag(count(bishops) == 2 && p.white_bishop().popcount() == 1 &&
             (bishops & white_squares) != bishops && (bishops & black_squares) != bishops);
}

// The recogniser for the exact material signature, if there is one. Asked by finish() only
// for a material with a bare king or a lone rook on one side, which every recognised one has.
bool Evaluation::recognise(int& result) const {
    uint64_t const sig = m_position.materialindex().index();
    uint64_t const w   = sig >> 32;
    uint64_t const b   = sig & 0xFFFFFFFFULL;
    auto lone = [&](uint64_t strong) { return (w == strong && b == 0) || (w == 0 && b == strong); };
    auto against = [&](uint64_t strong, uint64_t weak) {
        return (w == strong && b == weak) || (w == weak && b == strong);
    };
    if (lone(0x20))
        result = KNNK();
    else if (lone(0x110))
        result = KBNK();
    else if (lone(0x200))
        result = KBBK();
    else if (lone(0x1000))
        result = KRK();
    else if (lone(0x10000))
        result = KQK();
    else if (lone(0x1))
        result = KPK();
    else if (lone(0x101))
        result = KBPK();
    else if (against(0x1001, 0x1000))
        result = KRPKR();
    else if (against(0x10000, 0x1000))
        result = KQKR();
    else
        return false;
    return true;
}

int Evaluation::KQK() const {
    return endgame::KQK(m_position, m_distance, m_total);
}
int Evaluation::KRK() const {
    return endgame::KRK(m_position, m_distance, m_total);
}
int Evaluation::KNNK() const {
    return endgame::KNNK(m_position);
}
int Evaluation::KBBK() const {
    return endgame::KBBK(m_position, m_distance);
}
int Evaluation::KBNK() const {
    return endgame::KBNK(m_position, m_distance);
}
int Evaluation::KPK() const {
    return endgame::KPK(m_position, m_distance);
}
int Evaluation::KBPK() const {
    return endgame::KBPK(m_position, m_distance, m_total);
}
int Evaluation::KRPKR() const {
    return endgame::KRPKR(m_position, m_distance);
}
int Evaluation::KQKR() const {
    return endgame::KQKR(m_position, m_distance);
}

// Name padded to 30, middle-game and endgame terms in fields of 20; then the weighted sum with
// the running total truncated after each feature.
std::string Evaluation::report() const {
    std::vector<float> const& mg = m_weight.mg();
    std::vector<float> const& eg = m_weight.eg();
    std::ostringstream out;
    int running = 0;
    for (int i = 0; i < feature_count; ++i) {
        float const f = m_features[i];
        out << std::left << std::setw(30) << m_weight.name(i) << std::right << std::setw(20)
            << f * mg[i] << "     " << std::setw(20) << f * eg[i] << '\n';
        running += f * eg[i] * m_endgame + f * mg[i] * m_phase;
    }
    int const n = static_cast<int>(running / (m_features[f_opposite_colored_bishops] + 1.0));
    out << "\n\nTotal score: " << n << "     (white's point of view)\n";
    return out.str();
}

std::string Evaluation::stats() const {
    std::ostringstream out;
    out << "Evaluation::stats)  missed pht reads: " << m_missed_pht_reads
        << "   total evals: " << m_total_evals << '\n';
    return out.str();
}
