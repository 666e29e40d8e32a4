// Long games within the fixed game_history: its recent part is kept when the record fills.
#pragma once

// Plies of the current game dropped from the front of game_history.
extern int dropped_plies;

// A position was just set up: nothing of its game has been dropped.
void start_game_record();
// Called before each game move: when the record is nearly full, only the recent part of the
// game stays, so that the board still follows the interface and the search keeps room for its
// own moves.
void keep_room_in_game_record();
// Plies played since the position was set up, the dropped ones included.
int game_plies();
