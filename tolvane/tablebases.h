// Tablebase glue: prober start, restart and stop from the settings, the availability report,
// probe arguments from the board and search scores from the answers.
#ifndef TOLVANE_TABLEBASES_H
#define TOLVANE_TABLEBASES_H

#include <cstdint>

// Probe kinds of egtb_probe.
constexpr int EGTB_DTM_HARD = 0;
constexpr int EGTB_DTM_SOFT = 1;
constexpr int EGTB_WDL_HARD = 2;
constexpr int EGTB_WDL_SOFT = 3;

// Directory list made from egtb_path; alive while the prober runs, null otherwise.
extern char** egtb_path_list;

// Cache size in bytes for mb megabytes (negative sizes give 0), computed in 64 bits.
uint64_t egtb_cache_bytes(int mb);

// Starts the prober from egtb_path and egtb_cache_size, prints its report and the
// availability lines, and sets egtb_men and egtb_enabled from what it found.
void egtb_init();
// Restarts a running prober with the current path and cache size (starts it otherwise);
// prints the report and the availability lines and sets egtb_men and egtb_enabled again.
void egtb_restart();
// Stops the prober, frees its caches and the directory list; egtb_enabled := 0.
void egtb_close();
// The set-up the settings ask for after a tablebase option changed: with use_egtb 1 a
// running prober is restarted and a stopped one started; otherwise a running one is stopped.
void egtb_apply_settings();
// Stops the prober at program end when anything of it is still held.
void egtb_shutdown();

// Prober arguments of the current position.
struct egtb_probe_args {
    unsigned stm;      // 0 White, 1 Black
    unsigned ep;       // en-passant square (a1 = 0), 64 none
    unsigned castling; // 8 white short, 4 white long, 2 black short, 1 black long
    uint32_t white_squares[17], black_squares[17]; // a1 = 0, ended by 64
    uint8_t white_pieces[17], black_pieces[17];    // 1 pawn .. 6 king, ended by 0
};
// Fills args from the board, men in board order a8 .. h1. Returns 0 (args unusable) when a
// side has more men than a list holds.
int egtb_fill_args(egtb_probe_args* args);

// Score from the side to move's view for a prober answer: info 0 draw, 1 White mates,
// 2 Black mates, plies to mate; white_to_move 1 or 0. Returns 0 for any other info.
int egtb_score_of(unsigned info, unsigned plies, int white_to_move, int* score);

// Probes the current position with a kind (EGTB_*); 1 with the score (mate scores 9999 -
// plies, a win/draw/loss win 7000), 0 when the prober gives no answer or the kind is unknown.
int egtb_probe(int* score, int kind);

// The search's tablebase rule at a node of depth (half plies), at ply search_ply: which
// probes to try by ply, window and node importance, and the score relative to the root.
// Returns 1 with the score, 0 when no probe answered. The caller checks egtb_enabled and
// the number of men.
int egtb_search_probe(int alpha, int beta, int depth, int pv_node, int* score);
// The quiescence rule (the caller calls it at PV nodes only): with egtb_enabled and at
// most egtb_men men, one soft probe chosen by the window; 1 with the score, else 0.
int egtb_quiescence_probe(int alpha, int beta, int* score);

#endif
