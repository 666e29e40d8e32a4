// Process-wide engine mode and resource flags.
#include "engine_state.h"

#include <cstdio>
#include <cstring>

int protocol_mode                    = PROTOCOL_XBOARD;
int engine_state                     = STATE_IDLE;
char variant_name[VARIANT_NAME_SIZE] = "normal";
char castle_style[CASTLE_STYLE_SIZE] = "OO";
// 6 means the engine plays neither colour.
int computer_side                    = 6;
int ponder_pending                   = 0;
int book_loaded                      = 0;
int book_misses                      = 0;
int egbb_loaded                      = 0;
int egtb_enabled                     = 0;

int fischer_random = 0;

void set_variant_name(const char* name) {
    // snprintf always ends the copy with a terminator and cuts names longer than 31 characters.
    std::snprintf(variant_name, sizeof variant_name, "%s", name);
    // Compares the stored copy rather than name, so fischer_random always matches what
    // variant_name holds.
    fischer_random = std::strcmp(variant_name, "fischerandom") == 0;
}
