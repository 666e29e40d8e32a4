// Engine settings: defaults, the configuration file, and the group given on the command line.
#pragma once

constexpr int SETTING_OWNBOOK_SIZE = 32;
constexpr int SETTING_PATH_SIZE    = 64;

// The twelve configurable values (texts include their terminator).
struct settings_group {
    int hash; // MB
    char ownbook[SETTING_OWNBOOK_SIZE];
    char book[SETTING_PATH_SIZE];
    char egbb_path[SETTING_PATH_SIZE];
    int egbb_men;
    int egbb_cache_size;
    int egbb_load_type;
    int use_egbb;
    char egtb_path[SETTING_PATH_SIZE];
    int egtb_cache_size;
    int use_egtb;
    int noise;
};

extern settings_group engine_settings;       // built-in defaults, then file and options
extern settings_group command_line_settings; // zero / empty where not given
extern int options_given;                    // 1 when the command line had any word

// Fixed settings.
extern int max_depth;   // plies
extern int time_margin; // ms
extern int multipv;
extern int ponder_enabled;
extern int egtb_men;
extern const char* const engine_name;
extern const char* const engine_date;

constexpr const char* CONFIG_FILE_NAME = "tolvcfg.txt";
constexpr int DEFAULT_HASH_MB          = 32; // tables when no file or no "hash" line sets them

// Reads "tolvcfg.txt" from the working directory into engine_settings, sizes the hash tables
// (not allocated here) and prints the listing.
void read_config_file();
// Copies the non-zero / non-empty command-line values over engine_settings and echoes each.
void apply_command_line();
// The listing of the current values, with the given table sizes in MB.
void print_settings(int hash_mb, int evalcache_mb);
// The four banner lines with the engine name and date.
void print_banner();
// The file, then the command line when it had any word: what the xboard and console front
// ends do at start.
void read_settings();
