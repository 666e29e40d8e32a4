// Engine settings with their built-in defaults.
#include "settings.h"

settings_group engine_settings = {
    0,                                // hash
    "false",                          // ownbook
    "/storage/sdcard1/book/book.bin", // book
    "/storage/sdcard1/egbb/",         // egbb_path
    4,                                // egbb_men
    16,                               // egbb_cache_size
    1,                                // egbb_load_type
    1,                                // use_egbb
    "/storage/sdcard1/gtb/",          // egtb_path
    64,                               // egtb_cache_size
    1,                                // use_egtb
    0,                                // noise
};

settings_group command_line_settings = {};
int options_given                    = 0;

int max_depth                 = 100;
int time_margin               = 200;
int multipv                   = 1;
int ponder_enabled            = 1;
int egtb_men                  = 3;
const char* const engine_name = "Tolvane 7.9";
const char* const engine_date = "11/06/2019";
