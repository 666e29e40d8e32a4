// MultiPV analysis: several best lines of the root position searched one after another.
#include "multipv.h"

#include <cstring>

#include "attacks.h"
#include "eval.h"
#include "hash_table.h"
#include "make_move.h"
#include "movegen.h"
#include "output.h"
#include "root_search.h"
#include "search_control.h"

multipv_line_store multipv_lines[multipv_max + 1];

static int multipv_current = 1;
// First moves of the lines already searched in this iteration, compared by from, to, type.
static move_record multipv_excluded[multipv_max];
static int multipv_excluded_count = 0;

// 1 when m is the first move of a line already searched in this iteration.
static bool is_excluded(move_record m) {
    // Compared by from, to and type only; the ordering score may differ between copies.
    for (int i = 0; i < multipv_excluded_count; i++) {
        const move_record& x = multipv_excluded[i];
        if (x.from == m.from && x.to == m.to && x.type == m.type) return true;
    }
    return false;
}

// Bubble sort over entries 1..count with a strict comparison, so equal scores keep their order;
// scores 10, 30, 20 become 30, 10, 20 and then 30, 20, 10 in the first pass.
void sort_multipv_lines(int count) {
    for (int pass = 1; pass < count; pass++)
        for (int i = 1; i < count; i++)
            if (multipv_lines[i + 1].score > multipv_lines[i].score) {
                multipv_line_store t = multipv_lines[i];
                multipv_lines[i]     = multipv_lines[i + 1];
                multipv_lines[i + 1] = t;
            }
}

// Prints every stored line that holds moves (UCI only).
static void print_lines(int depth) {
    // Under xboard nothing is printed.
    if (protocol_mode != PROTOCOL_UCI) return;
    for (int k = 1; k <= multipv; k++)
        if (multipv_lines[k].length > 0)
            print_multipv_line(depth, k, multipv_lines[k].score, multipv_lines[k].length,
                               multipv_lines[k].pv);
}

void think_multipv(move_record* best, move_record* ponder) {
    *best = *ponder  = no_move;
    start_time       = get_time_ms();
    // Below 3050 total material the interval is 1024, otherwise 16384.
    check_interval   = total_material < 3050 ? 1024 : 16384;
    stop_flag        = 0;
    node_count       = 0;
    currmove_enabled = 0;

    // multipv is held between 1 and the smaller of multipv_max and the legal count; with 5 asked
    // and 3 legal moves, 3 lines are searched.
    const int legal = generate_root_moves();
    if (multipv > multipv_max) multipv = multipv_max;
    if (legal < multipv) multipv = legal;
    if (multipv < 1) multipv = 1;
    for (int k = 1; k <= multipv; k++) {
        multipv_lines[k].depth = multipv_lines[k].score = multipv_lines[k].length = 0;
    }
    root_in_check = in_check(side_to_move);
    if (max_depth < 1) return;
    // With no legal move, UCI waits for "stop" so that no unasked reply goes out.
    if (legal == 0) {
        if (protocol_mode == PROTOCOL_UCI) wait_for_stop();
        return;
    }

    for (int d = 1; d <= max_depth; d++) {
        iteration_depth = d;
        for (int k = 1; k <= multipv; k++) {
            multipv_current = k;
            if (k == 1) multipv_excluded_count = 0;
            total_material  = material_sum();
            fail_low_count  = 0;
            fail_high_count = 0;
            last_fail       = 0;
            lazy_eval_on    = 1;
            reset_lazy_margin();
            search_ply = 0;
            // History and search tables are cleared before every line, so each line's ordering
            // starts from the same state apart from the hash table.
            memset(history_table, 0, sizeof history_table);
            clear_search_tables();
            follow_pv = 1;

            // Depth goes in half plies, twice the iteration depth.
            const int score = search_root_multipv(2 * d);
            // An interrupted line is incomplete: nothing of it is stored or shown.
            if (stop_flag) return;
            iteration_scores[d]    = score;
            multipv_line_store& ln = multipv_lines[k];
            ln.depth               = d;
            ln.score               = score;
            ln.length              = pv_length[0];
            memcpy(ln.pv, pv_table[0], sizeof ln.pv);
            // From depth 8 the lines are sorted and printed after each line; shallower depths
            // print once per depth at the end.
            if (d >= 8) {
                sort_multipv_lines(k);
                print_lines(d);
            }
            // The first move just found is excluded from the following lines of this depth.
            if (pv_length[0] > 0 && multipv_excluded_count < multipv_max)
                multipv_excluded[multipv_excluded_count++] = pv_table[0][0];
            if (k == 1 && pv_length[0] > 0) {
                *best   = pv_table[0][0];
                *ponder = pv_length[0] > 1 ? pv_table[0][1] : no_move;
            }
            // currmove lines start once more than a second has passed.
            if (elapsed_ms() > 1000) currmove_enabled = 1;
        }
        if (d <= 7) {
            sort_multipv_lines(multipv);
            print_lines(d);
        }
    }
    if (protocol_mode == PROTOCOL_UCI) wait_for_stop();
}

int search_root_multipv(int depth) {
    node_count++;
    int stored_depth, tt_flag, tt_score, sufficient;
    move_record hash_move = no_move;
    tt_probe(game_history_len + depth, stored_depth, tt_flag, hash_move, tt_score, sufficient);
    if (search_ply > sel_depth) sel_depth = search_ply;
    pv_length[0] = 0;

    generate_root_moves();
    move_record list[256];
    const int count = root_move_count;
    // The search works on a copy of root_moves.
    memcpy(list, root_moves, sizeof(move_record) * static_cast<size_t>(count));
    // The hash move gets 100000000, above every generator score, the highest of which is 5000000.
    if (!(hash_move.from == 0 && hash_move.to == 0))
        for (int i = 0; i < count; i++)
            if (list[i].from == hash_move.from && list[i].to == hash_move.to) {
                list[i].score = 100000000;
                break;
            }

    // Plies from half plies: depth 10 gives h 5, a history reward of 25 and a penalty of 5.
    const int h           = depth / 2;
    int alpha             = -9999;
    const int beta        = 9999;
    int best              = -10000;
    int flag              = 2;
    move_record best_move = no_move;
    int legal             = 0;
    for (int i = 0; i < count; i++) {
        pick_next_move(i, count, list);
        const move_record m = list[i];
        if (is_excluded(m)) continue;
        // Computed before make_move, since the board changes once the move is made.
        const bool quiet = board_piece[m.to] == 6 && m.type <= 4;
        if (!make_move(m)) continue;
        legal++;
        if (protocol_mode == PROTOCOL_UCI && currmove_enabled)
            print_currmove(iteration_depth, m, legal);
        total_material  = material_sum();
        const int ext   = move_extension(1, 2);
        const int score = search_root_child(alpha, beta, depth, ext, legal, m.score);
        unmake_move();
        if (stop_flag) return 0;
        // Only a strictly higher score replaces best, so an equal score keeps the earlier move.
        if (score <= best) continue;
        best      = score;
        best_move = m;
        if (score > alpha) {
            update_pv(m);
            if (!root_in_check && ext == 0 && quiet) reward_history(m, h * h);
            alpha = score;
            flag  = 1;
        } else if (quiet) {
            history_table[m.from][m.to] -= h;
        }
    }
    // With no move searched the score is search_ply - 9999 in check, otherwise 0.
    if (legal == 0) best = root_in_check ? search_ply - 9999 : 0;
    // flag stays 2 unless some move raised alpha, which sets 1.
    tt_store(game_history_len + depth, flag, best_move, best);
    return best;
}
