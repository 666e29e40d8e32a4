// Iterative deepening with aspiration windows and the search of the root position.
#include "root_search.h"

#include <cstring>

#include "attacks.h"
#include "book.h"
#include "eval.h"
#include "hash_table.h"
#include "make_move.h"
#include "movegen.h"
#include "output.h"
#include "search.h"
#include "search_control.h"

// Runs one search request: think tries the book, resets counters and tables, then calls
// search_root once per iteration with a window that is full up to depth 3 and later narrows around
// the last score. search_root orders and plays each root move, scores it through search_root_child
// and keeps the best line in row 0 of pv_table. think takes the best and ponder moves from that
// row. think sets root_in_check before the first search_root call, and both root functions read
// it.
int root_in_check    = 0;
int currmove_enabled = 0;
// Written for every search_root call at depth d, including re-searches after a fail, so the last
// write at a depth wins.
int iteration_scores[101];

// Also records each side's current piece and pawn material as root_material.
void clear_search_tables() {
    memset(pv_table, 0, sizeof pv_table);
    memset(pv_length, 0, sizeof pv_length);
    memset(mate_killer, 0, sizeof mate_killer);
    memset(killer1, 0, sizeof killer1);
    memset(killer2, 0, sizeof killer2);
    history_max = 0;
    for (int c = 0; c < 2; c++) {
        root_material.piece[c] = piece_material[c];
        root_material.pawn[c]  = pawn_material[c];
    }
}

// New window bound after the n-th fail (1-based) at one depth, moving away from score.
static int widened(int score, int n, int direction) {
    // Each step doubles the last: with score 50 and direction -1, n from 1 to 4 gives 20, -10, -70
    // and -190. The fifth fail gives -9799 and any later one -9999, the end of the scale, after
    // which think stops widening.
    static const int steps[4] = {30, 60, 120, 240};
    if (n <= 4) return score + direction * steps[n - 1];
    if (n == 5) return direction * 9799;
    return direction * 9999;
}

void think(move_record* best_out, move_record* ponder_out) {
    move_record best = no_move, ponder = no_move;
    *best_out = *ponder_out = no_move;
    start_time              = get_time_ms();

    if (book_think_move(&best)) {
        *best_out = best;
        return;
    }

    total_material      = material_sum();
    // Used as a mask (check_interval - 1) on node_count, so it must be a power of two. Input and
    // time are polled every 1024 nodes with material at most 3049, every 16384 otherwise.
    check_interval      = total_material <= 3049 ? 1024 : 16384;
    sel_depth           = 0;
    // Turned on only after an iteration beyond depth 3 completes in STATE_THINKING.
    time_checks_enabled = 0;
    currmove_enabled    = 0;
    last_fail           = 0;
    search_ply          = 0;
    node_count          = 0;
    stop_flag           = 0;
    fail_low_count      = 0;
    fail_high_count     = 0;
    lazy_eval_on        = 1;
    reset_lazy_margin();
    // History from earlier searches is aged by dividing each entry by 8 rather than cleared.
    for (auto& row : history_table)
        for (int& v : row) v /= 8;
    clear_search_tables();
    const int legal = generate_root_moves();
    root_in_check   = in_check(side_to_move);

    if (legal == 0) {
        // Mate or stalemate on the board: nothing to search. An interface that asked for
        // pondering or analysis still decides when the answer goes out.
        if (protocol_mode == PROTOCOL_UCI &&
            (engine_state == STATE_PONDERING || engine_state == STATE_ANALYSING))
            wait_for_stop();
        return;
    }

    int alpha = -9999, beta = 9999;
    int d = 1;
    while (d <= max_depth) {
        // The first three iterations use the full window; later ones use the band of ±15 set after
        // the last completed iteration, or a widened bound after a fail.
        if (d <= 3) {
            alpha = -9999;
            beta  = 9999;
        }
        iteration_depth     = d;
        follow_pv           = 1;
        // Depth is in half plies, so 2 * d is d plies.
        int score           = search_root(alpha, beta, 2 * d);
        iteration_scores[d] = score;
        // search_root clears pv_length[0] on entry, so a stopped or failed iteration that set no
        // line leaves the previous best and ponder moves.
        if (pv_length[0] > 0) {
            best   = pv_table[0][0];
            ponder = pv_length[0] > 1 ? pv_table[0][1] : no_move;
        }
        if (stop_flag) {
            *best_out   = best;
            *ponder_out = ponder;
            return;
        }
        // A bound already at the end of the scale cannot be widened: take the score as it is.
        if (score <= alpha && alpha > -9999) {
            fail_low_count++;
            last_fail = 1;
            print_thinking(d, score);
            alpha = widened(score, fail_low_count, -1);
            continue;
        }
        if (score >= beta && beta < 9999) {
            fail_high_count++;
            last_fail = 2;
            print_thinking(d, score);
            beta = widened(score, fail_high_count, 1);
            continue;
        }
        fail_low_count = fail_high_count = last_fail = 0;
        if (d <= 3) {
            print_thinking(d, score);
        } else if (engine_state == STATE_THINKING) {
            time_checks_enabled = 1;
            // Only a timed search ends early: with one legal move, past soft_limit, or with a
            // mate-range score beyond ±9898. Pondering and analysis run on to max_depth or a stop.
            if (legal == 1 || elapsed_ms() > soft_limit || score > 9898 || score < -9898) break;
        }
        // Example: a score of 40 gives the next window (25, 55).
        alpha = score - 15;
        beta  = score + 15;
        // From then on search_root prints a currmove line for each root move.
        if (elapsed_ms() > 1000) currmove_enabled = 1;
        d++;
    }
    // Reached only when the loop ran past max_depth without a stop, so a UCI ponder or analysis
    // search does not answer early.
    if (protocol_mode == PROTOCOL_UCI && stop_flag == 0 &&
        (engine_state == STATE_PONDERING || engine_state == STATE_ANALYSING) && d > max_depth)
        wait_for_stop();
    *best_out   = best;
    *ponder_out = ponder;
}

// Score of the root move just made (the legal-th one, with its extension and ordering
// score): full window for the first, else a reduced try, a null window and a re-search.
int search_root_child(int alpha, int beta, int depth, int ext, int legal, int ordering_score) {
    // The first legal move gets a full window at depth + ext - 2, one ply less plus its extension.
    if (legal == 1) return -search(-beta, -alpha, depth + ext - 2, 1);
    // A reduced try one ply deeper cut (depth - 4) for the third and later moves. An extension,
    // check, following the PV or an ordering score above 1499999 disables it. A fail low here is
    // accepted without the normal search.
    if (legal > 2 && depth > 3 && alpha >= -4998 && !root_in_check && !follow_pv && ext == 0 &&
        ordering_score <= 1499999) {
        int score = -search(-alpha - 1, -alpha, depth - 4, 1);
        if (score <= alpha) return score;
    }
    // Null window first; only a score strictly inside (alpha, beta) pays for the full-window
    // re-search.
    int score = -search(-alpha - 1, -alpha, depth + ext - 2, 1);
    if (!stop_flag && score > alpha && score < beta)
        score = -search(-beta, -alpha, depth + ext - 2, 1);
    return score;
}

int search_root(int alpha, int beta, int depth) {
    node_count++;
    if ((static_cast<uint32_t>(node_count) & (check_interval - 1)) == 0) check_input_and_time();
    if (stop_flag) return 0;

    int stored_depth, tt_flag, tt_score, sufficient;
    move_record hash_move = no_move;
    // The entry is keyed at game_history_len + depth; the root takes only hash_move from it, for
    // ordering.
    tt_probe(game_history_len + depth, stored_depth, tt_flag, hash_move, tt_score, sufficient);
    if (search_ply > sel_depth) sel_depth = search_ply;
    pv_length[0] = 0;

    move_record list[256];
    int count;
    // The first iteration reuses the list that think had generate_root_moves build.
    if (iteration_depth == 1) {
        count = root_move_count;
        memcpy(list, root_moves, sizeof(move_record) * static_cast<size_t>(count));
    } else {
        count = generate_moves(list);
    }
    add_ordering_bonuses(list, count, hash_move);

    const int h           = depth / 2;
    int best              = -10000;
    int flag              = 2;
    move_record best_move = no_move;
    int legal             = 0;
    for (int i = 0; i < count; i++) {
        pick_next_move(i, count, list);
        const move_record m = list[i];
        // Computed before make_move, because afterwards the target square holds the moving piece.
        const bool quiet    = board_piece[m.to] == 6 && m.type <= 4;
        if (!make_move(m)) continue;
        legal++;
        if (protocol_mode == PROTOCOL_UCI && currmove_enabled)
            print_currmove(iteration_depth, m, legal);
        // Refreshed for each move, because move_extension's ending test reads total_material.
        total_material  = material_sum();
        const int ext   = move_extension(1, 2);
        const int score = search_root_child(alpha, beta, depth, ext, legal, m.score);
        unmake_move();
        // think ignores this score, since stop_flag is set.
        if (stop_flag) return best;
        if (score <= best) continue;
        if (score <= alpha) {
            // h is depth in plies: at depth 8 a quiet move that fails low loses 4 history points,
            // and one that raises alpha gains 16.
            if (quiet) history_table[m.from][m.to] -= h;
            best = score;
            continue;
        }
        best      = score;
        best_move = m;
        update_pv(m);
        if (!root_in_check && ext == 0 && quiet) reward_history(m, h * h);
        if (score >= beta) {
            if (score > 9935 || quiet) remember_killer(m, score, root_in_check != 0);
            tt_store(game_history_len + depth, 3, m, score);
            return score;
        }
        flag  = 1;
        alpha = score;
        if (iteration_depth > 3) print_thinking(iteration_depth, score);
    }
    // With no legal move the result is a mate score of -9999 + search_ply, or 0 for stalemate.
    if (legal == 0) best = root_in_check ? -9999 + search_ply : 0;
    tt_store(game_history_len + depth, flag, best_move, best);
    return best;
}
