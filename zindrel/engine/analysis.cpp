// Analysis: the search of zindrel: node searches, move ordering, extensions and pruning.
#include "analysis.h"

#include "masks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Promotion bonus of the exchange evaluation by move_t.
int promotion_bonus(Move const& m) {
    switch (m.code()) {
    case promo_queen:
        return 800;
    case promo_rook:
        return 400;
    case promo_bishop:
    case promo_knight:
        return 200;
    default:
        return 0;
    }
}

// The address of the bucket that a node will probe, for loading it ahead: the table is far
// larger than the caches, and the work before the probe hides the wait. (The prefetch itself is
// written where it is used: a function that does nothing else may be taken for one without
// effect and its calls dropped.)
void const* bucket_address(TranspositionTable const& tt, uint64_t key) {
    return &tt.bucket(tt.bucket_index(key));
}

} // namespace

Analysis::Analysis(ChessPosition& position, Tables& tables)
    : m_position(position), m_tables_ref(tables), m_tt(tables.transposition_table),
      m_generator(tables), m_lmr(tables.lmr_table), m_evaluation(position, tables) {
    m_time.set_lag(200);
    m_evaluation.init();
    m_tt.clear();
}

// The movetable of one side, resolved at compile time.
template <int stm> void Analysis::generate(movetable& mt) {
    m_generator.template generate_movetable<stm>(m_position, mt);
}

// The movetable of the side to move.
void Analysis::generate(movetable& mt) {
    if (m_position.stm() == 1)
        generate<1>(mt);
    else
        generate<0>(mt);
}

// The move that led to the current position (back 0) or to an earlier one; the null move when
// the position holds no such record.
Move Analysis::previous_move(int back) const {
    auto const& records = m_position.history();
    int n               = static_cast<int>(records.size());
    if (n - 1 - back < 0) return Move();
    return records[static_cast<size_t>(n - 1 - back)].last_move;
}

// Plays m on the position and the piece-square sums; one ply deeper.
void Analysis::make_move(Move const& m) {
    m_position.make_move(m);
    m_evaluation.make_move(m);
    m_evaluation.prefetch(m);
    ++m_ply;
    if (m.xcode() == mate_attack) ++m_mate_attacks;
}

// Takes back m, the last move made by make_move.
void Analysis::unmake_move(Move const& m) {
    if (m.xcode() == mate_attack) --m_mate_attacks;
    --m_ply;
    m_evaluation.unmake_move(m);
    m_position.unmake_move();
}

// Passes the move (the null move), one ply deeper.
void Analysis::make_nullmove() {
    m_position.make_move(Move());
    ++m_ply;
}

// Takes back the null move.
void Analysis::unmake_nullmove() {
    --m_ply;
    m_position.unmake_move();
}

// The clock is asked every 16384 nodes from ply 3 on (at a short clock every 256 nodes at
// every ply), unless a node limit is set; a search on the clock always finishes its first
// iteration. Only the search thread changes the counter, so it is read and written back
// without a locked read-modify-write; other threads still read whole values.
void Analysis::new_node() {
    uint64_t const n = m_nodes.load(std::memory_order_relaxed);
    if (m_node_limit == no_limit) {
        if ((n & m_clock_mask) == 0 && m_ply >= m_clock_ply && time_may_stop() &&
            m_time.time_to_move()) {
            m_action.store(stop_search);
            return;
        }
    } else if (n >= m_node_limit) {
        m_action.store(stop_search);
        return;
    }
    m_nodes.store(n + 1, std::memory_order_relaxed);
}

// The per-search reset that iterative deepening does before its first iteration.
void Analysis::prepare_search() {
    m_evaluation.init();
    m_time.start();
    m_clock_mask = m_time.check_interval() - 1;
    m_clock_ply  = m_time.check_ply();
    m_search_clock.reset();
    m_search_clock.start();
    m_seldepth.store(0);
    m_nodes.store(0);
    m_leaves       = 0;
    m_mate_attacks = 0;
    m_best_move    = Move();
    m_score        = 0;
    m_tables.new_search();
    m_root_line.clear();
    ++m_date;
    m_iteration.store(0);
}

// A full-window search of the root as iteration depth.
int Analysis::fixed_depth_search(int depth) {
    m_iteration.store(depth);
    m_ply = 0;
    PrincipalVariation line;
    return pv_search(depth, -infinity, infinity, line);
}

MultiPV Analysis::mpv() const {
    std::lock_guard<std::mutex> lock(m_line_mutex);
    return m_lines;
}

// An empty line when there is none.
PrincipalVariation Analysis::pv() const {
    std::lock_guard<std::mutex> lock(m_line_mutex);
    return m_lines.size() > 0 ? m_lines[0] : PrincipalVariation();
}

// A new root restriction; stored results of other roots no longer fit, so the table is cleared.
void Analysis::set_searchmoves(std::vector<Move> const& moves) {
    m_tt.clear();
    m_searchmoves = moves;
}

// Keeps, in list order, each root move once for every search move equal to it.
void Analysis::select_searchmoves(MoveList& list) const {
    if (m_ply != 0 || m_searchmoves.empty()) return;
    Move kept[MoveList::capacity];
    int n = 0;
    for (Move const& m : list) {
        for (Move const& s : m_searchmoves)
            if (m == s && n < MoveList::capacity) kept[n++] = m;
    }
    for (int i = 0; i < n; ++i) list[i] = kept[i];
    list.set_size(n);
}

// Not after a null move, not in check, not at the root, and only with a bishop, rook or queen.
bool Analysis::nullmove_allowed() const {
    if (m_position.last_move().code() == nullmove) return false;
    if (m_position.check() || m_ply < 1) return false;
    if (m_position.stm() == 1)
        return bool(m_position.white_bishop() | m_position.white_rook() | m_position.white_queen());
    return bool(m_position.black_bishop() | m_position.black_rook() | m_position.black_queen());
}

// A stored move that plausibly fits the position; it is made without further tests.
bool Analysis::is_legal(TTmove const& m) const {
    if (m.nomove()) return false;
    Square from = m.from(), to = m.to();
    if (from == to) return false;
    Piece p = m_position.get_piece_from(from);
    if (!p) return false;
    bool white = m_position.stm() == 1;
    if (p.white_piece() != white) return false;
    Square enemy_king = white ? m_position.black_kingsfield() : m_position.white_kingsfield();
    return to != enemy_king;
}

// The usable bucket's record with the current key, slots 0 to 3 in order.
TTrecord const* Analysis::probe() const {
    uint64_t key = m_position.current_key();
    if (!m_tt.usable(key)) return nullptr;
    Bucket const& b = m_tt.bucket(m_tt.bucket_index(key));
    for (int i = 0; i < 4; ++i)
        if (b.slot(i).get_key() == key) return &b.slot(i);
    return nullptr;
}

// Stores a result of the current node; mate scores are made relative to this ply.
void Analysis::put_in_tt(bound_t bound, int depth, int score, Move move, unsigned char date) {
    uint64_t key = m_position.current_key();
    TTrecord r;
    r.set_key(key);
    r.set_draft(static_cast<unsigned char>(depth & 0xFF));
    r.set_bound(bound);
    r.set_date(date);
    r.set_score(score, m_ply);
    r.set_move(TTmove(move));
    if (m_tt.usable(key)) m_tt.bucket(m_tt.bucket_index(key)).write(r);
}

// Quiescence at the horizon, scaled down towards 0 as the fifty-move count passes 50.
int Analysis::horizon(int alpha, int beta) {
    ++m_leaves;
    int q = quiescence(alpha, beta, 0);
    int d = m_position.get_dfz();
    if (d <= 50) return q;
    // Beyond 100 plies the factor stays 0 instead of turning the score round.
    double f = std::max(0.0, std::min(1.0, 1.0 - (d - 50) * 0.02));
    return static_cast<int>(q * f);
}

// None for extended moves, in check, for checks, good captures and killers; else the table's.
int Analysis::reduction(Move const& m, int i, int depth, int ext, bool pv) const {
    if (ext != 0 || m_position.check() || m.check()) return 0;
    if (m.xcode() == good_capture || m.xcode() == killer) return 0;
    unsigned index = static_cast<unsigned>(i);
    return pv ? m_lmr.pv_value(depth, index) : m_lmr.value(depth, index);
}

// Narrows the window to the mate scores still possible at this ply; true with the node's score
// when nothing is left to search.
bool Analysis::mate_distance_bounds(int& alpha, int& beta, int& result) const {
    int m = mate_score - m_ply;
    if (m < beta) {
        if (m <= alpha) {
            result = m;
            return true;
        }
        beta = m;
    }
    if (-m > alpha) {
        if (-m >= beta) {
            result = -m;
            return true;
        }
        alpha = -m;
    }
    return false;
}

// Open-window node: the first move with the full window, the others null-window first.
// Fails hard; leaves in pv the line that raised alpha.
int Analysis::pv_search(int const& depth, int alpha, int beta, PrincipalVariation& pv) {
    new_node();
    pv.clear();
    int bounded;
    if (mate_distance_bounds(alpha, beta, bounded)) return bounded;
    if (depth >= 1) __builtin_prefetch(bucket_address(m_tt, m_position.current_key()));
    bool in_check = m_position.check();
    if (m_ply > 0) {
        if (m_position.draw_by_threefold_repetition()) return 0;
        if (m_position.get_dfz() > 100) return 0;
        if (!in_check) {
            int e = m_evaluation.search_eval();
            if (std::abs(e) > decisive_eval) return e;
        }
    }
    if (m_ply > m_seldepth.load()) m_seldepth.store(m_ply);
    if (m_action.load(std::memory_order_relaxed) == stop_search) return alpha;
    if (depth < 1 || m_ply > max_ply) return horizon(alpha, beta);

    Move hash;
    if (TTrecord const* r = probe()) {
        TTmove stored = r->get_move();
        if (is_legal(stored)) hash = stored(m_position);
    }

    // The movetable is made only where it is used; making it earlier changes nothing.
    movetable mt;
    generate(mt);
    MoveBuffer buffer;
    MoveList list(buffer.moves);
    m_generator.serialize_moves(m_position, mt, list);
    if (m_ply == 0) select_searchmoves(list);
    if (list.size() == 0) return in_check ? m_ply - mate_score : 0;
    if (m_ply == 0 && m_iteration.load() == 1) m_best_move = list[0];
    localsort(list, depth, true, hash);

    Move store    = hash;
    bound_t bound = upper_bound;
    PrincipalVariation child;
    for (int i = 0; i < list.size(); ++i) {
        Move mv = list[i];
        int ext = extend(list, mv);
        int r   = reduction(mv, i, depth, ext, true);
        if (i == 0) r = 0;
        make_move(mv);
        int s;
        if (i == 0) {
            s = -pv_search(depth - 1 + ext, -beta, -alpha, child);
        } else {
            s = -nullwindow_search(depth - 1 - r + ext, -alpha - 1, -alpha);
            if (s > alpha) {
                if (r == 0) {
                    s = -pv_search(depth - 1 + ext, -beta, -alpha, child);
                } else {
                    s = -nullwindow_search(depth - 1 + ext, -alpha - 1, -alpha);
                    if (s > alpha) s = -pv_search(depth - 1 + ext, -beta, -alpha, child);
                }
            }
        }
        unmake_move(mv);
        if (m_action.load(std::memory_order_relaxed) == stop_search) return alpha;
        if (s >= beta) {
            put_in_tt(lower_bound, depth, beta, mv, m_date);
            return beta;
        }
        if (s > alpha) {
            store = mv;
            pv    = mv + child;
            if (m_ply == 0) {
                pv.set_depth(depth);
                pv.set_score(s);
                m_root_line = pv;
                m_score     = s;
                m_best_move = mv;
                if (time_may_stop() && m_time.percentage() > 60) m_action.store(stop_search);
            }
            bound = exact_value;
            alpha = s;
        } else if (i == 0 && depth > 3) {
            iidsort(list, depth, alpha, beta);
        }
    }
    put_in_tt(bound, depth, alpha, store, m_date);
    return alpha;
}

bool Analysis::pruned(Move const& m, int i, int depth, int ply, bool in_check, int e, int alpha) {
    return Pruning(depth, ply, in_check, e, alpha)(m, i);
}

// Late moves: from index 7 at depth 2 or less, from 11 at depth 3 and 4, from ply 5 on. Futile
// moves: the static score below alpha by more than 99, 499, 899 at depth 1, 2, 3.
Pruning::Pruning(int depth, int ply, bool in_check, int e, int alpha)
    : m_late_from(ply < 5 ? never : depth <= 2 ? 7 : depth <= 4 ? 11 : never),
      m_futile((depth == 1 && e < alpha - 99) || (depth == 2 && e < alpha - 499) ||
               (depth == 3 && e < alpha - 899)),
      m_active(!in_check && (m_late_from != never || m_futile)) {}

// Null-window node (beta = alpha + 1) with null move, table cut-offs, reductions and pruning.
int Analysis::nullwindow_search(int depth, int alpha, int beta) {
    new_node();
    int bounded;
    if (mate_distance_bounds(alpha, beta, bounded)) return bounded;
    if (m_ply > m_seldepth.load()) m_seldepth.store(m_ply);
    if (m_action.load(std::memory_order_relaxed) == stop_search) return alpha;
    if (m_position.draw_by_threefold_repetition()) return 0;
    Move hash;
    if (depth < 1 || m_ply > max_ply) return horizon(alpha, beta);
    __builtin_prefetch(bucket_address(m_tt, m_position.current_key()));

    bool in_check = m_position.check();
    int e         = -infinity;
    if (!in_check) {
        e = m_evaluation.search_eval();
        if (e > decisive_eval || e < -decisive_eval) return e;
    }

    // Null move, and the threat test that deepens the node.
    if (beta <= e && nullmove_allowed()) {
        if (nullmove_search(depth, alpha, beta) >= beta) return beta;
        if (nullmove_search(depth, alpha - 200, beta - 200) < alpha - 200) depth += 1;
    }
    // Reduced-depth cut of a node far above beta.
    if (e >= beta + 200 && depth >= 5 && !in_check && m_mate_attacks == 0) {
        if (nullwindow_search(depth - 4, beta + 199, beta + 200) >= beta + 200) return beta;
    }

    if (TTrecord const* r = probe()) {
        int s = r->get_score(m_ply);
        if (r->get_draft() >= depth) {
            if (r->is_exact_value()) return s;
            if (r->is_lowerbound() && s >= beta) return beta;
            if (r->is_upperbound() && s <= alpha) return alpha;
        }
        TTmove stored = r->get_move();
        if (is_legal(stored)) {
            hash = stored(m_position);
            Move none[1];
            MoveList empty(none);
            int ext = extend(empty, hash);
            make_move(hash);
            s = -nullwindow_search(depth - 1 + ext, -beta, -alpha);
            unmake_move(hash);
            if (m_action.load(std::memory_order_relaxed) == stop_search) return alpha;
            if (s >= beta) {
                put_in_tt(lower_bound, depth, beta, hash, m_date);
                return beta;
            }
        }
    }
    // The movetable is made only where it is used; only the side to move's entries are read.
    movetable mt;
    generate(mt);
    if (hash.code() != nullmove) m_generator.remove(hash, mt);

    MoveBuffer buffer;
    MoveList list(buffer.moves);
    m_generator.serialize_moves(m_position, mt, list);
    if (list.size() == 0 && hash.code() == nullmove) return in_check ? m_ply - mate_score : 0;
    classify(list, depth, false, Move());
    if (list.size() == 0) {
        put_in_tt(upper_bound, depth, alpha, hash, m_date);
        return alpha;
    }

    // The list is sorted as the moves are taken: a cut-off leaves the rest unsorted, unread.
    ClassSort order(list);
    Pruning const prune(depth, m_ply, in_check, e, alpha);
    for (int i = 0; i < list.size(); ++i) {
        order.place(i);
        Move mv = list[i];
        if (mv == hash) continue;
        if (prune(mv, i)) continue;
        int ext = extend(list, mv);
        int r   = reduction(mv, i, depth, ext, false);
        make_move(mv);
        int s = -nullwindow_search(depth - 1 - r + ext, -beta, -alpha);
        if (r > 0 && s >= beta) s = -nullwindow_search(depth - 1, -beta, -alpha);
        unmake_move(mv);
        if (m_action.load(std::memory_order_relaxed) == stop_search) return alpha;
        if (s > alpha) {
            if (mv.capture_id() == 0)
                m_tables.quiet_cutoff(list, i, hash, previous_move(0), previous_move(1), m_ply,
                                      depth);
            put_in_tt(lower_bound, depth, beta, mv, m_date);
            return beta;
        }
    }
    put_in_tt(upper_bound, depth, alpha, hash, m_date);
    return alpha;
}

// Captures and promotions below the horizon (all moves when in check); no table, no sorting.
int Analysis::quiescence(int alpha, int beta, int qdepth) {
    if (qdepth < 0) new_node();
    bool in_check = m_position.check();
    int e;
    if (!in_check) {
        e = m_evaluation.search_eval();
        if (e > tt_mate)
            e -= m_ply;
        else if (e < -tt_mate)
            e += m_ply;
    } else {
        e = m_ply - mate_score;
    }
    if (e >= beta) return beta;
    int best = std::max(alpha, e);
    if (m_action.load(std::memory_order_relaxed) == stop_search) return best;

    // The movetable is made only where it is used (not after a stand-pat cut).
    movetable mt;
    generate(mt);
    MoveBuffer buffer;
    MoveList list(buffer.moves);
    if (in_check) {
        m_generator.serialize_moves(m_position, mt, list);
        if (list.size() == 0) return m_ply - mate_score;
    } else {
        m_generator.serialize_captures(m_position, mt, list);
        if (list.size() == 0) return best;
    }
    for (Move const& mv : list) {
        if (qdepth < -8 && !in_check && see(mv) <= 0) continue;
        make_move(mv);
        // Scores are already counted from the root: a mate keeps its distance.
        int s = -quiescence(-beta, -best, qdepth - 1);
        unmake_move(mv);
        if (s >= beta) return beta;
        best = std::max(best, s);
    }
    return best;
}

// The null move searched at depth - depth / 5 - 4 (at least 0).
int Analysis::nullmove_search(int depth, int alpha, int beta) {
    make_nullmove();
    int s = nullwindow_search(std::max(depth - depth / 5 - 4, 0), -beta, -alpha);
    unmake_nullmove();
    return -s;
}

// 1 for a forcing move, 1 for a recapture in the enemy king's zone, 2 for both; 1 for a
// passed-pawn move with little material left; never beyond iteration + 8 plies.
int Analysis::extend(MoveList const& list, Move const& m) {
    if (m_ply > m_iteration.load() + 8) return 0;
    int to     = m.to().id();
    int piece  = m.piece_id();
    bool force = (m.check() && see(m) >= 0) || list.size() == 1 ||
                 (piece == white_pawn && to >= 56) ||
                 (piece == black_pawn && to >= 16 && to <= 23) || m.xcode() == mate_attack;
    bool recapture = false;
    if (m.capture_id() != 0) {
        Move last = m_position.last_move();
        if (last.capture_id() != 0 && last.to() == m.to()) {
            BitBoard zone = m_position.stm() == 1 ? m_evaluation.black_king_battlefield()
                                                  : m_evaluation.white_king_battlefield();
            recapture     = bool(zone & m.to().bitboard());
        }
    }
    if (force) return recapture ? 2 : 1;
    if (recapture) return 1;
    if ((piece & 7) == 1 && bool(m_evaluation.passed_pawns() & m.from().bitboard()) &&
        m_position.nobelmen() <= 1000)
        return 1;
    return 0;
}

// Class 1 when the opponent, passing after m, is mated.
int Analysis::mate_attack_class(Move const& m, int depth) {
    int cls = m.xcode();
    make_move(m);
    if (!m_position.check()) {
        int s = nullmove_search(depth, -decisive_eval, -tt_mate);
        if (s < -tt_mate) cls = mate_attack;
    }
    unmake_move(m);
    return cls;
}

// Gives every move its ordering class and sorts the list by class (stable by exchange).
void Analysis::localsort(MoveList& list, int depth, bool pv, Move hash) {
    if (list.size() < 2) return;
    classify(list, depth, pv, hash);
    exchange_sort(list);
}

// The ordering classes of localsort; lists of fewer than 2 moves are left alone.
void Analysis::classify(MoveList& list, int depth, bool pv, Move hash) {
    int n = list.size();
    if (n < 2) return;
    Move p1          = previous_move(0);
    Move p2          = previous_move(1);
    bool two_records = m_position.history().size() >= 2;

    // In one pass over the list: the counter-move candidates after the last move (the low 32
    // bits of the counters as signed values), the follow-up candidates after the move before it
    // (64-bit counters against 32-bit maxima), and the three best history moves (compared the
    // same way). Each keeps the largest values above 0, a later move replacing a kept one only
    // when strictly greater. Candidates are kept by their places in the list (-1 for none).
    int64_t const* after_p1 = p1.code() != nullmove ? m_tables.counter.row(p1) : nullptr;
    int64_t const* after_p2 =
        two_records && p2.code() != nullmove ? m_tables.counter.row(p2) : nullptr;
    int cm1 = -1, cm2 = -1, fu1 = -1, fu2 = -1, h1 = -1, h2 = -1, h3 = -1;
    int32_t cm_best1 = 0, cm_best2 = 0, fu_best1 = 0, fu_best2 = 0;
    int32_t h_best1 = 0, h_best2 = 0, h_best3 = 0;
    for (int i = 0; i < n; ++i) {
        Move const& m = list[i];
        if (m.xcode() != xnormal_move) continue;
        std::size_t const cell = CounterMove::cell(m);
        if (after_p1) {
            // Both kept values are of 32 bits here, so the second never exceeds the first and a
            // value not above the second changes nothing.
            int32_t c = static_cast<int32_t>(static_cast<uint32_t>(after_p1[cell]));
            if (c > cm_best2) {
                if (c > cm_best1) {
                    cm_best2 = cm_best1, cm2 = cm1;
                    cm_best1 = c, cm1 = i;
                } else {
                    cm_best2 = c, cm2 = i;
                }
            }
        }
        if (after_p2) {
            int64_t c = after_p2[cell];
            if (c > fu_best1) {
                fu_best2 = fu_best1, fu2 = fu1;
                fu_best1 = static_cast<int32_t>(static_cast<uint32_t>(c)), fu1 = i;
            } else if (c > fu_best2) {
                fu_best2 = static_cast<int32_t>(static_cast<uint32_t>(c)), fu2 = i;
            }
        }
        int64_t c   = m_tables.history.value(m);
        int32_t c32 = static_cast<int32_t>(static_cast<uint32_t>(c));
        if (c > h_best1) {
            h_best3 = h_best2, h3 = h2;
            h_best2 = h_best1, h2 = h1;
            h_best1 = c32, h1 = i;
        } else if (c > h_best2) {
            h_best3 = h_best2, h3 = h2;
            h_best2 = c32, h2 = i;
        } else if (c > h_best3) {
            h_best3 = c32, h3 = i;
        }
    }

    // Squares the opponent's pawns attack.
    BitBoard pawn_attacks;
    if (m_position.stm() == 1) {
        BitBoard p   = m_position.black_pawn();
        pawn_attacks = ((p >> 7) & not_a_file) | ((p >> 9) & not_h_file);
    } else {
        BitBoard p   = m_position.white_pawn();
        pawn_attacks = ((p << 7) & not_h_file) | ((p << 9) & not_a_file);
    }
    Move killer_a = m_tables.killer.get_killerA(m_ply);
    Move killer_b = m_tables.killer.get_killerB(m_ply);
    // Moves are compared by their bits 0-23, as Move equality does; those of the killers are
    // taken once. A killer not set is the null move (0), which no listed move equals (every one
    // has a moving piece); a null hash move takes a value that no move has.
    auto id = [](Move const& m) { return m.word() & 0xFFFFFFu; };
    uint32_t const hash_id = hash.code() != nullmove ? id(hash) : ~0u;
    uint32_t const ka = id(killer_a), kb = id(killer_b);

    // The classes other than those of the candidates, which a legal list holds once each.
    for (Move& m : list) {
        uint32_t const mid = id(m);
        xmove_t cls        = xnormal_move;
        if (mid == hash_id) {
            cls = hashtable_move;
        } else if (m.capture_id() == 0) {
            if (m.code() == promo_queen && see(m) >= 0)
                cls = promotion;
            else if (mid == ka || mid == kb)
                cls = killer;
            else if (bool(pawn_attacks & m.to().bitboard()) && m.piece().abs_value() > 100)
                cls = bad_move;
        } else {
            if (m.piece().abs_value() > m.capture().abs_value())
                cls = see(m) < 0 ? losing_capture : good_capture;
            else
                cls = good_capture;
        }
        m.xcode(cls);
    }
    // A candidate takes its class from a quiet move that is neither the hash move, a good
    // promotion nor a killer; of several, the counter and follow-up moves first, then the
    // history moves in their order (given last, so as to win).
    auto mark = [&](int i, xmove_t cls) {
        if (i < 0) return;
        xmove_t const k = list[i].xcode();
        if (k >= historical_move1 && k <= bad_move) list[i].xcode(cls);
    };
    mark(h3, historical_move3);
    mark(h2, historical_move2);
    mark(h1, historical_move1);
    for (int i : {cm1, cm2, fu1, fu2}) mark(i, counter_move);

    if ((pv || m_ply < 3) && depth > 4)
        for (Move& m : list)
            if (m.xcode() != hashtable_move)
                m.xcode(static_cast<xmove_t>(mate_attack_class(m, depth)));
}

// For each position i, every later move of a smaller class is exchanged with the move at i.
void Analysis::exchange_sort(MoveList& list) {
    ClassSort sort(list);
    for (int i = 0; i < list.size(); ++i) sort.place(i);
}

ClassSort::ClassSort(MoveList& list) : m_list(list), m_count{}, m_smallest(0) {
    for (int i = 0; i < list.size(); ++i) ++m_count[list[i].xcode()];
}


// After the first move failed low: the first later move that beats alpha at a reduced depth
// moves to position 1.
void Analysis::iidsort(MoveList& list, int depth, int alpha, int beta) {
    if (depth < 4 || list.size() < 2) return;
    int d = depth / 2 - 2;
    PrincipalVariation line;
    for (int i = 1; i < list.size(); ++i) {
        Move m = list[i];
        make_move(m);
        int s = -pv_search(d, -beta, -alpha, line);
        unmake_move(m);
        if (s > alpha) {
            for (int k = i; k > 1; --k) list[k] = list[k - 1];
            list[1] = m;
            return;
        }
    }
}

// Exchange value of m on the placement: m is forced, the replies are optional.
int Analysis::see(Move const& m) {
    int v = m.capture().abs_value() + promotion_bonus(m);
    m_position.force_move(m);
    int r = v - see(m.to());
    m_position.undo_forced_move(m);
    return r;
}

// Best exchange gain for the side to move on s, capturing with the least valuable piece.
int Analysis::see(Square s) {
    int stm = m_position.stm();
    Square from;
    if (stm == 1)
        from = m_position.white_weakest_attacker(s);
    else if (stm == 0)
        from = m_position.black_weakest_attacker(s);
    else
        throw std::logic_error("Analysis::see   side to move is corrupt");
    if (from.id() == 64) return 0;
    Move m = m_position.convert_to_move(from, s, normal_move);
    if (m.capture().king()) return 32000;
    int v = m.capture().abs_value() + promotion_bonus(m);
    m_position.force_move(m);
    int r = v - see(s);
    m_position.undo_forced_move(m);
    return std::max(r, 0);
}
