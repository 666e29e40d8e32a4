// Killer moves and history scores.
#include "search_tables.h"

move_record killer1[MAX_PLY + 1];
move_record killer2[MAX_PLY + 1];
move_record mate_killer[MAX_PLY + 1];
int history_table[64][64];
