// Process-wide engine mode: protocol, thinking state, variant, and which outside resources are up.
#pragma once

constexpr int PROTOCOL_XBOARD = 1; // xboard and console
constexpr int PROTOCOL_UCI    = 2;

constexpr int STATE_IDLE      = 0;
constexpr int STATE_THINKING  = 1;
constexpr int STATE_PONDERING = 2;
constexpr int STATE_ANALYSING = 3;

constexpr int VARIANT_NAME_SIZE = 32;
constexpr int CASTLE_STYLE_SIZE = 8;

extern int protocol_mode;                    // PROTOCOL_XBOARD or PROTOCOL_UCI
extern int engine_state;                     // STATE_*
extern char variant_name[VARIANT_NAME_SIZE]; // "normal" or "fischerandom"
extern char castle_style[CASTLE_STYLE_SIZE]; // "OO" or "AHah"
extern int computer_side;                    // colour the engine plays, 6 none
extern int ponder_pending;
extern int book_loaded;  // opening book open
extern int book_misses;  // consecutive book probes without an entry
extern int egbb_loaded;  // bitbase library loaded
extern int egtb_enabled; // tablebase prober running

// 1 while variant_name is "fischerandom" (set with it by set_variant_name).
extern int fischer_random;
inline int is_fischer_random() {
    return fischer_random;
}

// Copies name into variant_name, cut to fit.
void set_variant_name(const char* name);
