// Long games within the fixed game_history: its recent part is kept when the record fills.
#include "game_record.h"

#include <cstring>

#include "board.h"
#include "hash_table.h"

int dropped_plies = 0;

void start_game_record() {
    dropped_plies = 0;
}

// Repetitions reach back at most to the last irreversible move and are looked for within what
// is kept.
void keep_room_in_game_record() {
    const int reserve = 512, keep = 1024;
    if (game_history_len < MAX_GAME_HISTORY - reserve) return;
    const int drop = game_history_len - keep;
    memmove(game_history, game_history + drop, keep * sizeof game_history[0]);
    game_history_len = keep;
    dropped_plies += drop;
    clear_hash_tables(); // stored depths count from the game length
}

int game_plies() {
    return game_history_len + dropped_plies;
}
