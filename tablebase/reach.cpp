// Attack lists and the 64-by-64 reach table of the piece kinds on an empty board.
#include "reach.h"

uint8_t gtb_reach[64][64];

namespace {

const int READY        = 4883;
int attack_lists_ready = 0;

// Target squares per kind (the reach-bit order) and square, ended by -1.
signed char attack_list[7][64][28];

// 0x88 steps per kind; sliders repeat each step until it leaves the board.
struct kind_steps {
    int count;
    bool slides;
    int steps[8];
};
const kind_steps kinds[7] = {
    // steps           slides   0x88 directions
    {2, false, {15, 17}},                             // white pawn captures
    {2, false, {-15, -17}},                           // black pawn captures
    {8, false, {-33, -31, -18, -14, 14, 18, 31, 33}}, // knight
    {4, true, {-17, -15, 15, 17}},                    // bishop
    {4, true, {-16, -1, 1, 16}},                      // rook
    {8, true, {-17, -16, -15, -1, 1, 15, 16, 17}},    // queen
    {8, false, {-17, -16, -15, -1, 1, 15, 16, 17}},   // king
};

void build_attack_lists() {
    for (int k = 0; k < 7; k++)
        for (int s = 0; s < 64; s++) {
            int n = 0, from = (s >> 3) * 16 + (s & 7);
            for (int d = 0; d < kinds[k].count; d++)
                for (int t = from + kinds[k].steps[d]; (t & 0x88) == 0; t += kinds[k].steps[d]) {
                    attack_list[k][s][n++] = (signed char)((t >> 4) * 8 + (t & 7));
                    if (!kinds[k].slides) break;
                }
            attack_list[k][s][n] = -1;
        }
}

} // namespace

void gtb_reach_init() {
    if (attack_lists_ready != READY) {
        build_attack_lists();
        attack_lists_ready = READY;
    }
    for (auto& row : gtb_reach)
        for (uint8_t& v : row) v = 0;
    for (int k = 0; k < 7; k++)
        for (int s = 0; s < 64; s++)
            for (int i = 0; attack_list[k][s][i] >= 0; i++)
                gtb_reach[s][attack_list[k][s][i]] |= (uint8_t)(1 << k);
}
