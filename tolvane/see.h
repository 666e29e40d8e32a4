// Static exchange: a quick losing-capture test and the full exchange balance on a square.
#pragma once

#include "board.h"

extern const int see_piece_values[7];

struct attacker_entry {
    int xray; // 0 none (knight, king), 1 diagonal (bishop, queen, pawn), 2 orthogonal
    int step; // 10 x 12 step from the target out towards the attacker
    int square;
};
constexpr int MAX_ATTACKERS = 16;
struct attacker_list {
    attacker_entry entry[MAX_ATTACKERS];
    int count;
};
extern attacker_list attacker_lists[2]; // [colour]

// 1 when the capture from -> to probably loses material.
int capture_is_bad(move_record move);
// Fills attacker_lists with every piece attacking square, directly or behind an empty line.
void collect_attackers(int square);
// Exchange balance, for side, of the capture by the piece on from on to. With quick set only
// the sign is reliable.
int see(int side, int to, int from, int quick);
