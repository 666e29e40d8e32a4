// Alpha-beta search, quiescence and the search tables they share with the root searches.
#include "search.h"

#include <cassert>
#include <cstring>

#include "attacks.h"
#include "bitbases.h"
#include "engine_state.h"
#include "eval.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "make_move.h"
#include "movegen.h"
#include "search_control.h"
#include "see.h"
#include "settings.h"
#include "tablebases.h"

// Alpha-beta search with transposition-table cut-offs, endgame database probes, razoring, static
// and null-move pruning, a capture probe above beta, internal deepening, futility, move-count
// pruning, late-move reductions and principal-variation re-searches, above a capture-only
// quiescence search. Every node enters through node_ends_early, then walks its moves with
// pick_next_move after add_ordering_bonuses. search_ply, pv_table and pv_length are shared across
// plies: each node writes its line into its own row through update_pv, copying from the row below.
// Depths are in half plies, two per ply.
move_record pv_table[max_ply][max_ply];
// pv_length[p] is the end column (exclusive) of the line in row p, which starts at column p;
// pv_length[p] == p means an empty line.
int pv_length[max_ply];
// Largest history entry since the last halving; lmr_reduction compares ordering scores against it.
int history_max     = 0;
// Set by think before each iteration; stays 1 only while every ply so far found the previous
// iteration's line move in its list.
int follow_pv       = 0;
int sel_depth       = 0;
int iteration_depth = 0;

//                               pawn knight bishop rook queen king  none
const int piece_values[7] = {100, 325, 325, 500, 975, 9999, 0};

// Moves with the same from and to squares; an empty move.
static bool same_squares(move_record a, move_record b) {
    return a.from == b.from && a.to == b.to;
}
static bool is_empty_move(move_record m) {
    return m.from == 0 && m.to == 0;
}

void pick_next_move(int index, int count, move_record* list) {
    // One step of selection sort: the highest score from index on is swapped into index. Ties keep
    // the earlier move, since only a strictly greater score wins.
    int best = index, best_score = list[index].score;
    for (int i = index + 1; i < count; i++) {
        // Without branches: the scores come in no predictable order.
        const int score   = list[i].score;
        const bool better = score > best_score;
        best              = better ? i : best;
        best_score        = better ? score : best_score;
    }
    if (best != index) {
        move_record t = list[index];
        list[index]   = list[best];
        list[best]    = t;
    }
}

void update_pv(move_record m) {
    int p          = search_ply;
    pv_table[p][p] = m;
    // Example at ply 2 with the child line ending at 5: row 2 becomes m, then columns 3 and 4 of
    // row 3, and pv_length[2] = 5. A child line ending at 3 or earlier leaves just m.
    for (int j = p + 1; j < pv_length[p + 1]; j++) pv_table[p][j] = pv_table[p + 1][j];
    pv_length[p] = pv_length[p + 1] > p + 1 ? pv_length[p + 1] : p + 1;
}

void add_ordering_bonuses(move_record* list, int count, move_record hash_move) {
    int ply = search_ply;
    // The line bonus (20000000) outranks the hash bonus (10000000), and a move that is both gets
    // 30000000. follow_pv is cleared and set again only if this ply's line move is in the list, so
    // one ply off the line ends the bonus for all deeper nodes.
    if (follow_pv) {
        follow_pv = 0;
        for (int i = 0; i < count; i++)
            if (same_squares(list[i], pv_table[0][ply])) {
                list[i].score += 20000000;
                follow_pv = 1;
                break;
            }
    }
    if (!is_empty_move(hash_move))
        for (int i = 0; i < count; i++)
            if (same_squares(list[i], hash_move)) {
                list[i].score += 10000000;
                break;
            }
}

void reward_history(move_record m, int bonus) {
    int& entry = history_table[m.from][m.to];
    entry += bonus;
    if (entry > history_max) history_max = entry;
    // When the top entry passes 2000000, the table and history_max are both halved, keeping their
    // ratio for lmr_reduction.
    if (history_max > 2000000) {
        history_max /= 2;
        for (auto& row : history_table)
            for (int& v : row) v /= 2;
    }
}

void remember_killer(move_record m, int score, bool in_check_now) {
    int ply = search_ply;
    // Scores above 9935 fill mate_killer. Otherwise killer1 shifts to killer2 unless m already is
    // killer1, so the two stay distinct; nothing is stored in check.
    if (score > 9935) {
        mate_killer[ply] = m;
    } else if (!in_check_now && !same_squares(killer1[ply], m)) {
        killer2[ply] = killer1[ply];
        killer1[ply] = m;
    }
}

int material_sum() {
    return piece_material[0] + piece_material[1] + pawn_material[0] + pawn_material[1];
}

// Returns amount, in half plies, or 0, judging the move just made from the last history record.
int move_extension(int full, int amount) {
    const history_record& now = game_history[game_history_len - 1];
    int to                    = now.move.to;
    // Check, unless the checking piece simply hangs.
    if (side_to_move_in_check() && see(side_to_move, to, now.move.from, 1) >= 0) return amount;
    // A pawn one step from promotion in the ending.
    if (total_material <= 4074 && board_piece[to] == 0) {
        // The pawn (piece 0, as in piece_values) is one step from promoting on row 1 for color 1
        // or on row 6 for color 0.
        int row = to >> 3;
        if ((board_color[to] == 1 && row == 1) || (board_color[to] == 0 && row == 6)) return amount;
    }
    // Recapture of about equal value on the square of the previous capture.
    if (full && game_history_len >= 2) {
        const history_record& before = game_history[game_history_len - 2];
        // Example: a knight taken where a bishop was just captured gives 325 - 325 = 0 ≤ 50, so
        // the move extends. captured 6 means no capture.
        if (now.captured != 6 && before.captured != 6 && before.move.to == to &&
            piece_values[now.captured] - piece_values[before.captured] <= 50)
            return amount;
    }
    return 0;
}

// One earlier occurrence of the current position since the last irreversible move.
static bool is_repetition() {
    // Only positions since the last irreversible move can repeat, so the scan stops fifty_counter
    // records back. One earlier match, in the game or the search, is enough.
    int lowest = game_history_len - fifty_counter;
    if (lowest < 0) lowest = 0;
    for (int i = game_history_len - 1; i >= lowest; i--)
        if (game_history[i].hash_key == hash_key) return true;
    return false;
}

// Late-move reduction ladder, by rung:
//   entry condition   score bound   PV  non-PV history  non-PV other
struct lmr_rung {
    // min_moves and min_depth are exclusive lower bounds, score_bound is an upper bound on the
    // ordering score, and pv, history and other are reductions in plies.
    int min_moves, min_depth, score_bound, pv, history, other;
};
static const lmr_rung lmr_ladder[8] = {
    {42, 17, 11249, 6, 6, 9}, {36, 15, 22499, 5, 5, 8},      {30, 13, 44999, 4, 4, 7},
    {24, 11, 89999, 4, 4, 6}, {18, 9, 179999, 3, 3, 5},      {12, 7, 359999, 2, 2, 4},
    {6, 5, 719999, 2, 2, 3},  {-1, -1, 0x7fffffff, 2, 2, 2},
};

// Total depth decrement in plies for the k-th legal move at depth d with ordering score s.
static int lmr_reduction(int k, int d, int s, bool pv_node) {
    int r = 0;
    while (r < 7 && !(k > lmr_ladder[r].min_moves && d > lmr_ladder[r].min_depth)) r++;
    while (r < 7 && s > lmr_ladder[r].score_bound) r++;
    const lmr_rung& rung = lmr_ladder[r];
    if (pv_node) return rung.pv;
    // Moves whose ordering score exceeds 66% of history_max get the history column; the product is
    // formed in 64 bits so it cannot overflow.
    if (static_cast<int64_t>(s) * 100 > 66 * static_cast<int64_t>(history_max)) return rung.history;
    return rung.other;
}

// Passes the move: the other side moves next, nothing on the board changes.
static void make_null_move() {
    // Saves what unmake_null_move restores. An empty move with captured 6 makes the record read as
    // a non-capture to move_extension's recapture test at the next ply.
    history_record& r = game_history[game_history_len];
    r.move            = no_move;
    r.captured        = 6;
    r.castle_rights   = castle_rights;
    r.ep_square       = ep_square;
    r.fifty_counter   = fifty_counter;
    r.hash_key        = hash_key;
    r.gives_check     = 0; // the side not to move is never in check
    r.checker         = -1;
    r.pinned          = PINS_NOT_ASKED;
    // The en-passant key leaves because ep_square becomes -1; the mover's side key is taken out
    // and the other side's put in.
    if (ep_square != -1) hash_key ^= zobrist_keys.ep[ep_square];
    hash_key ^= zobrist_keys.side[side_to_move];
    side_to_move = 1 - side_to_move;
    hash_key ^= zobrist_keys.side[side_to_move];
    fifty_counter++;
    // search_ply and game_history_len advance as for a real move, so the pass counts as a ply for
    // repetition scans and per-ply tables.
    search_ply++;
    game_history_len++;
    ep_square = -1;
    assert(position_is_consistent());
}

static void unmake_null_move() {
    // No square was touched, so restoring the saved fields and the side is enough.
    game_history_len--;
    search_ply--;
    const history_record& r = game_history[game_history_len];
    castle_rights           = r.castle_rights;
    ep_square               = r.ep_square;
    fifty_counter           = r.fifty_counter;
    hash_key                = r.hash_key;
    side_to_move            = 1 - side_to_move;
    assert(position_is_consistent());
}

// Endgame databases. Bitbases answer unless the position has more men than they are probed
// for, or the tablebases take it (both on and few enough men for them); otherwise the
// tablebases answer positions of at most egtb_men men.
static bool probe_databases(int alpha, int beta, int depth, bool pv_node, int* score) {
    if (!egbb_loaded && !egtb_enabled) return false;
    const int men = men_on_board();
    if (egbb_loaded) {
        if (men > egbb_men_limit()) return false;
        if ((!egtb_enabled || men > egtb_men) && egbb_search_probe(depth, score)) return true;
    }
    return egtb_enabled && men <= egtb_men &&
           egtb_search_probe(alpha, beta, depth, pv_node, score) != 0;
}
static bool probe_tablebases_quiescence(int alpha, int beta, int* score) {
    return egtb_quiescence_probe(alpha, beta, score) != 0;
}

// The table entries of the position after a move, asked for as soon as the move is picked
// (a quiescence node reads only the evaluation cache). The key of a castling, an en-passant
// capture or a promotion is known only once the move is made.
static bool key_known_before(move_record m) {
    return m.type == MOVE_NORMAL || m.type == MOVE_DOUBLE_STEP;
}
static void prefetch_after(move_record m) {
    if (key_known_before(m)) prefetch_hash_entries(key_after_move(m));
}
static void prefetch_slot_after(move_record m) {
    if (key_known_before(m)) prefetch_evalcache_slot(key_after_move(m));
}
static int make_search_move(move_record m) {
    if (!make_move(m)) return 0;
    if (!key_known_before(m)) prefetch_hash_entries(hash_key);
    return 1;
}
static int make_quiescence_move(move_record m) {
    if (!make_move(m)) return 0;
    if (!key_known_before(m)) prefetch_evalcache_slot(hash_key);
    return 1;
}

// Quiet for history and killers: the target is empty and the move no promotion.
static bool is_quiet(move_record m) {
    return board_piece[m.to] == 6 && m.type <= 4;
}

// Entry of every search and quiescence node: an empty line (so that no early return leaves a
// stale one), the node count and polling, mate-distance bounds, the ply limit and repetitions.
// True with *result when the node ends here.
static bool node_ends_early(int& alpha, int& beta, int* result) {
    const int ply  = search_ply;
    pv_length[ply] = ply;
    node_count++;
    if ((static_cast<uint32_t>(node_count) & (check_interval - 1)) == 0) check_input_and_time();
    *result = 0;
    if (stop_flag) return true;
    // Example at ply 5: alpha rises to at least -9994 and beta falls to at most 9995; if the
    // window closes, alpha is the result.
    if (alpha < ply - 9999) alpha = ply - 9999;
    if (beta > 10000 - ply) beta = 10000 - ply;
    if (alpha >= beta) {
        *result = alpha;
        return true;
    }
    if (ply > 99) {
        *result = evaluate(-9999, 9999);
        return true;
    }
    // A repetition ends the node with *result 0, a draw.
    return is_repetition();
}

int search(int alpha, int beta, int depth, int null_ok) {
    // Under one ply left, the node becomes a quiescence node.
    if (depth < 2) return quiescence(alpha, beta, 0);
    const int ply      = search_ply;
    const bool pv_node = beta - alpha > 1;
    int early;
    if (node_ends_early(alpha, beta, &early)) return early;

    int stored_depth = 0, tt_flag = 0, tt_score = 0, sufficient = 0;
    move_record hash_move = no_move;
    tt_probe(game_history_len + depth, stored_depth, tt_flag, hash_move, tt_score, sufficient);
    // Bound entries return alpha or beta themselves. An exact score ends only non-PV nodes, so PV
    // nodes still build their line.
    if (sufficient) {
        if (tt_flag == TT_UPPER && tt_score <= alpha) return alpha;
        if (tt_flag == TT_LOWER && tt_score >= beta) return beta;
        if (tt_flag == TT_EXACT && !pv_node) return tt_score;
    }

    int db_score;
    if (probe_databases(alpha, beta, depth, pv_node, &db_score)) return db_score;

    const int side     = side_to_move;
    const bool in_chk  = side_to_move_in_check() != 0;
    bool futility      = false;
    bool count_pruning = false;
    bool mate_threat   = false;

    // These prunings apply only in non-PV nodes out of check, with both bounds outside the mate
    // range.
    if (!pv_node && !in_chk && alpha >= -9934 && beta <= 9934) {
        const int eval = evaluate(-9999, 9999);
        if (depth <= 6 && is_empty_move(hash_move)) {
            static const int razor_margin[4] = {0, 160, 240, 320};
            // Depth 2 or 3 takes 160, 4 or 5 takes 240, and 6 takes 320.
            int margin                       = razor_margin[depth / 2];
            if (eval + margin <= alpha) {
                // With one ply left the quiescence score is returned, never below eval + margin.
                // Deeper, a null-window quiescence at alpha - margin that fails low is trusted.
                if (depth == 2) {
                    int q = quiescence(alpha, beta, 0);
                    return q > eval + margin ? q : eval + margin;
                }
                int a = alpha - margin;
                int q = quiescence(a, a + 1, 0);
                if (q <= a) return q;
            }
        }
        // Requires more than 325 in pieces for the side to move; positions with less skip
        // everything below.
        if (piece_material[side] >= 326) {
            // Example: at depth 8, an eval at least 400 above beta is returned at once.
            if (depth <= 13 && eval - 50 * depth >= beta) return eval;
            total_material = material_sum();
            if (depth > 2 && null_ok && eval >= beta) {
                int gain = (eval - beta) / 100;
                // Example: depth 20, material 5000 and eval 250 above beta give gain 2 and R = 3 +
                // 1 + 1 + 2 = 7 plies, so nd = 20 - 14 = 6.
                int R    = 3 + (total_material > 4075 ? 1 : 0) + depth / 12 + (gain < 3 ? gain : 3);
                int nd   = depth - 2 * R;
                bool skip =
                    tt_flag == TT_UPPER && tt_score < beta && stored_depth >= nd + game_history_len;
                if (!skip && game_history_len < MAX_GAME_HISTORY - 1) {
                    make_null_move();
                    prefetch_hash_entries(hash_key);
                    int score =
                        nd < 2 ? -quiescence(-beta, 1 - beta, 0) : -search(-beta, 1 - beta, nd, 0);
                    unmake_null_move();
                    if (stop_flag) return score;
                    if (score < beta) {
                        // A null search that shows this side mated, while beta is not itself a
                        // mated score, marks a threat; later moves then get at least a half-ply
                        // extension.
                        mate_threat = score < -4998 && beta >= -4998;
                    } else {
                        // A pass cannot prove a mate, so such scores are stored and returned as
                        // beta.
                        if (score > 9934) score = beta;
                        total_material = material_sum();
                        // The node cuts at once, except above depth 23 with material at most 3050;
                        // there it goes on 5 plies shallower to verify.
                        if (depth <= 23 || total_material > 3050) {
                            tt_store(game_history_len + depth, TT_LOWER, no_move, score);
                            return score;
                        }
                        depth -= 10; // verify the cut-off with a shallower normal search
                        mate_threat = false;
                    }
                }
            }
            if (depth >= 10) {
                // Capture probe: up to 4 non-promoting captures whose exchange value can reach thr
                // get a null-window search at thr 4 plies shallower. Example: depth 10 and beta
                // 100 give thr 200; with eval 150 a capture needs an exchange value of at least
                // 50.
                int thr = beta + 10 * depth;
                move_record list[256];
                int count = generate_captures(list);
                add_ordering_bonuses(list, count, hash_move);
                int tried = 0;
                for (int i = 0; i < count && tried < 4; i++) {
                    pick_next_move(i, count, list);
                    move_record m = list[i];
                    if (m.type > 4) continue;
                    if (see(side, m.to, m.from, 0) < thr - eval) continue;
                    prefetch_after(m);
                    if (!make_search_move(m)) continue;
                    total_material = material_sum();
                    int score      = -search(-thr, 1 - thr, depth - 8, 1);
                    unmake_move();
                    // Counts only searched captures, so skipped or illegal ones do not use up the
                    // 4 tries.
                    tried++;
                    if (stop_flag) return 0;
                    if (score >= thr) return score;
                }
            }
            // Below 7 plies: futility when eval + 50 per half ply cannot reach alpha, plus
            // move-count pruning.
            if (depth < 14) {
                futility      = eval + 50 * depth <= alpha;
                count_pruning = true;
            }
        }
    }

    if (is_empty_move(hash_move)) {
        // Without a hash move: depth - 4 from depth 12 in PV nodes, depth / 2 from depth 22
        // elsewhere. A result above alpha reads the stored best move back as hash_move.
        int iid = alpha; // no internal search: nothing to probe again
        if (pv_node && depth >= 12)
            iid = search(alpha, beta, depth - 4, 0);
        else if (!pv_node && depth >= 22)
            iid = search(alpha, beta, depth / 2, 0);
        if (stop_flag) return 0;
        if (iid > alpha) {
            int sd, fl, sc, su;
            tt_probe(game_history_len + depth, sd, fl, hash_move, sc, su);
        }
    }

    // Reset because an internal search at this ply may have left a line in this row.
    pv_length[ply] = ply;
    move_record list[256];
    int count = generate_moves(list);
    if (ply > sel_depth) sel_depth = ply;
    add_ordering_bonuses(list, count, hash_move);

    // Starts at the score of being mated here, so any searched move improves on it.
    int best              = ply - 9999;
    int flag              = TT_UPPER;
    move_record best_move = no_move;
    const int h           = depth / 2;
    int legal             = 0;

    for (int i = 0; i < count; i++) {
        pick_next_move(i, count, list);
        prefetch_after(list[i]);
        const move_record m = list[i];
        const bool quiet    = is_quiet(m);
        if (!make_search_move(m)) continue;
        legal++;
        total_material = material_sum();
        // PV nodes extend by a full ply and allow the recapture test; other nodes extend by half a
        // ply.
        const int ext  = move_extension(pv_node, pv_node ? 2 : 1);
        int e          = ext;
        int score      = 0;
        if (legal == 1) {
            score = -search(-beta, -alpha, depth + ext - 2, 1);
        } else {
            if (mate_threat && e == 0) e = 1;
            bool full = true;
            if (e == 0) {
                // The move is already made and counted in legal, so a futile one is unmade before
                // it is skipped.
                if (futility && m.score <= 899999) {
                    unmake_move();
                    continue;
                }
                // Example: at depth 8 (h 4), the 21st low-scored legal move returns best without a
                // table store.
                if (count_pruning && m.score <= 899999 && legal > h * h + 4) {
                    unmake_move();
                    return best;
                }
                // Third and later moves: a quiet move searches at depth - 2r, and a capture one
                // ply less than normal (depth - 4). Only a score above alpha leads on to the
                // unreduced search.
                if (legal > 2 && depth > 3 && alpha >= -4998 && !in_chk && m.score <= 1499999) {
                    bool captured_nothing = game_history[game_history_len - 1].captured == 6;
                    int r                 = lmr_reduction(legal, depth, m.score, pv_node);
                    score                 = -search(-alpha - 1, -alpha,
                                    captured_nothing ? depth - 2 * r : depth - 4, 1);
                    full                  = score > alpha;
                }
            }
            // Null window first; the full window only for a score strictly between alpha and beta.
            if (full) {
                score = -search(-alpha - 1, -alpha, depth + e - 2, 1);
                if (!stop_flag && score > alpha && score < beta)
                    score = -search(-beta, -alpha, depth + e - 2, 1);
            }
        }
        unmake_move();
        // On a stop the partial result goes back without a table store.
        if (stop_flag) return best;
        if (score <= best) continue;
        if (score <= alpha) {
            if (quiet) history_table[m.from][m.to] -= h;
            best = score;
            continue;
        }
        best      = score;
        best_move = m;
        if (!in_chk && e == 0 && quiet) reward_history(m, h * h);
        if (score >= beta) {
            // A capture becomes a killer only with a mate score.
            if (score > 9935 || quiet) remember_killer(m, score, in_chk);
            tt_store(game_history_len + depth, TT_LOWER, m, score);
            return score;
        }
        // Only scores inside the window reach the line; a cut-off has already returned.
        update_pv(m);
        flag  = TT_EXACT;
        alpha = score;
    }

    int score;
    if (legal == 0) {
        // No legal move: mated at this ply, or stalemate.
        score = in_chk ? ply - 9999 : 0;
        flag  = TT_UPPER;
    } else {
        // A fifty-move count of 100 or more scores the node as a draw.
        score = fifty_counter >= 100 ? 0 : best;
    }
    tt_store(game_history_len + depth, flag, best_move, score);
    return score;
}

int quiescence(int alpha, int beta, int qdepth) {
    const int ply      = search_ply;
    const bool pv_node = beta - alpha > 1;
    int early;
    if (node_ends_early(alpha, beta, &early)) return early;

    int db_score;
    // The quiescence search probes the tablebases only in PV nodes.
    if (pv_node && probe_tablebases_quiescence(alpha, beta, &db_score)) return db_score;

    if (ply > sel_depth) sel_depth = ply;
    const int side    = side_to_move;
    const bool in_chk = side_to_move_in_check() != 0;
    move_record list[256];
    int count, best, stand = 0, delta = 0;
    bool use_delta = false;
    if (!in_chk) {
        // Out of check the side may decline every capture, so the static score is a lower bound
        // and can cut off at once.
        stand = evaluate(alpha, beta);
        if (stand > alpha) alpha = stand;
        if (alpha >= beta) return alpha;
        total_material = material_sum();
        // Delta pruning: a capture whose victim is worth less than alpha - 225 - stand is skipped.
        // Example: alpha 500 and stand 0 give delta 275, so pawn captures (100) are skipped and
        // knight captures (325) searched.
        if (total_material > 3050) {
            use_delta = true;
            delta     = alpha - 225 - stand;
        }
        count = generate_captures(list);
        best  = stand;
    } else {
        // In check every evasion is searched, with no stand-pat score; best starts at -9999.
        count = generate_moves(list);
        best  = -9999;
    }
    add_ordering_bonuses(list, count, no_move);

    int legal = 0;
    for (int i = 0; i < count; i++) {
        pick_next_move(i, count, list);
        const move_record m = list[i];
        int score;
        if (in_chk) {
            prefetch_slot_after(m);
            if (!make_quiescence_move(m)) continue;
            legal++;
            score = -quiescence(-beta, -alpha, qdepth - 1);
            unmake_move();
        } else {
            if (use_delta && stand >= -9934 && m.type < 5) {
                // Type 3 counts its victim as piece 0, a pawn in piece_values.
                int victim = m.type == 3 ? 0 : board_piece[m.to];
                if (piece_values[victim] < delta) continue;
            }
            if (m.score == -1) continue;
            prefetch_slot_after(m); // while the exchange is worked out
            // Captures that lose material by exchange evaluation are skipped.
            if (see(side, m.to, m.from, 1) < 0) continue;
            // Seven plies into quiescence the recursion stops, and the capture scores as stand
            // plus its exchange value.
            if (qdepth <= -7) {
                score              = see(side, m.to, m.from, 0) + stand;
                pv_length[ply + 1] = ply + 1; // no node below: the line ends with this move
            } else {
                if (!make_quiescence_move(m)) continue;
                score = -quiescence(-beta, -alpha, qdepth - 1);
                unmake_move();
            }
        }
        if (stop_flag) return best;
        if (score > best) {
            best = score;
            if (score > alpha) {
                if (score >= beta) return score;
                update_pv(m);
                alpha = score;
            }
        }
    }
    // In check with no legal move: mated at this ply.
    if (in_chk && legal == 0) return ply - 9999;
    return best;
}
