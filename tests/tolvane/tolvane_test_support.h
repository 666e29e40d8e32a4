// Helpers shared by the tolvane unit tests.
#pragma once

#include <string>

#include "board.h"

// Draws the keys once per process and sets the protocol and variant for a test.
void prepare_engine(bool fischer_random = false);

// Loads fen (fields separated by blanks) and fails the test when it is refused.
void must_load(const std::string& fen);

// Current position as FEN text.
std::string current_fen();

// Square of coordinate text such as "e4".
int square_of(const char* text);

// The move of list with the coordinate text ("e1g1", "e7e8q"); no_move when none.
move_record find_in(const move_record* list, int count, const std::string& text);
