// Game-end rules announced in xboard mode.
#include "game_result.h"

#include <cstdio>

#include "attacks.h"
#include "make_move.h"

// Counts matching keys only from game_history_len - fifty_counter onward, clamped at 0, because no
// earlier position can recur after an irreversible move; check_game_result announces the draw when
// the count is exactly 2.
int repetition_count() {
    int first = game_history_len - fifty_counter;
    if (first < 0) first = 0;
    int count = 0;
    for (int i = first; i < game_history_len; ++i)
        if (game_history[i].hash_key == hash_key) ++count;
    return count;
}

// Any pawn, or more than 499 piece material on either side, rules the draw out; with lone kings
// both sums are 0 and the result is 1, while exactly one knight's value on each side returns 0.
int insufficient_material() {
    if (pawn_material[WHITE] || pawn_material[BLACK]) return 0;
    if (piece_material[WHITE] > 499 || piece_material[BLACK] > 499) return 0;
    return !(piece_material[WHITE] == KNIGHT_VALUE && piece_material[BLACK] == KNIGHT_VALUE);
}

// Stops at the first move make_move accepts and unmakes it at once, so the position is unchanged
// when the result is chosen.
void check_game_result(int count, move_record* moves) {
    bool has_move = false;
    for (int i = 0; i < count && !has_move; ++i)
        if (make_move(moves[i])) {
            unmake_move();
            has_move = true;
        }
    if (!has_move) {
        // With no legal move, a check means the side to move is mated, so the other side wins;
        // otherwise it is stalemate.
        if (in_check(side_to_move))
            std::printf(side_to_move == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            std::printf("1/2-1/2 {Stalemate}\n");
    } else if (repetition_count() == 2) {
        std::printf("1/2-1/2 {Draw by repetition}\n");
    } else if (fifty_counter >= 100) {
        std::printf("1/2-1/2 {Draw by 50 move rule}\n");
    } else if (insufficient_material()) {
        std::printf("1/2-1/2 {Draw by insufficient material}\n");
    }
}
