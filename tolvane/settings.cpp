// Engine settings: built-in defaults, the configuration file and the command-line values.
#include "settings.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hash_table.h"
#include "regular_file.h"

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

namespace {

// One configuration key: where its value goes in a settings_group.
struct setting_key {
    const char* name;
    int settings_group::*number;
    char (settings_group::*path)[SETTING_PATH_SIZE];
};

// In file order; ownbook, the one 32-character text, has neither member (handled by name).
const setting_key keys[] = {
    {"hash", &settings_group::hash, nullptr},
    {"ownbook", nullptr, nullptr},
    {"book", nullptr, &settings_group::book},
    {"egbb_path", nullptr, &settings_group::egbb_path},
    {"egbb_men", &settings_group::egbb_men, nullptr},
    {"egbb_cache_size", &settings_group::egbb_cache_size, nullptr},
    {"egbb_load_type", &settings_group::egbb_load_type, nullptr},
    {"use_egbb", &settings_group::use_egbb, nullptr},
    {"egtb_path", nullptr, &settings_group::egtb_path},
    {"egtb_cache_size", &settings_group::egtb_cache_size, nullptr},
    {"use_egtb", &settings_group::use_egtb, nullptr},
    {"noise", &settings_group::noise, nullptr},
};

// Decimal value with optional sign and leading blanks, up to the first non-digit, saturated to
// the int64 range. False when there is no digit.
bool read_number(const char* text, int64_t* value) {
    char* end;
    errno       = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    *value = v;
    return true;
}

int to_int(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Reads one whole line of the file into buffer (cut to size - 1; the rest of a longer line is
// skipped, never read as a line of its own). False at the end of the file.
bool read_file_line(std::FILE* file, char* buffer, int size) {
    if (!std::fgets(buffer, size, file)) return false;
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') {
        buffer[n - 1] = 0;
    } else {
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
    }
    n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\r') buffer[n - 1] = 0;
    return true;
}

// Next blank-delimited word of text at pos into word (at most size - 1 characters); returns its
// full length, 0 when there is none.
size_t next_word(const char* text, size_t& pos, char* word, size_t size) {
    while (text[pos] == ' ' || text[pos] == '\t') ++pos;
    size_t start = pos;
    while (text[pos] && text[pos] != ' ' && text[pos] != '\t') ++pos;
    size_t n    = pos - start;
    size_t kept = n < size ? n : size - 1;
    std::memcpy(word, text + start, kept);
    word[kept] = 0;
    return n;
}

// Stores a text value when it fits its setting; a longer one is reported and left out.
void store_text(const char* key, const char* value, size_t length, char* out, size_t size) {
    if (length >= size) {
        std::printf("# Value of %s longer than %u characters, ignored.\n", key,
                    static_cast<unsigned>(size - 1));
        return;
    }
    std::memcpy(out, value, length + 1);
}

} // namespace

void print_settings(int hash_mb, int evalcache_mb) {
    const settings_group& s = engine_settings;
    std::printf("# Default or Cfg. File Values...\n");
    std::printf("# Table hash size: %d Mb.\n", hash_mb);
    std::printf("# Eval cache size: %d Mb.\n", evalcache_mb);
    std::printf("# Ownbook: %s\n", s.ownbook);
    std::printf("# Book: %s\n", s.book);
    std::printf("# Bitbases path: %s\n", s.egbb_path);
    std::printf("# Bitbases men: %d\n", s.egbb_men);
    std::printf("# Bitbases cache size: %d\n", s.egbb_cache_size);
    std::printf("# Bitbases load type: %d\n", s.egbb_load_type);
    std::printf("# Use Bitbases: %d\n", s.use_egbb);
    std::printf("# Tablebases path: %s\n", s.egtb_path);
    std::printf("# Tablebases cache size: %d\n", s.egtb_cache_size);
    std::printf("# Use Tablebases: %d\n", s.use_egtb);
    std::printf("# Noise for PV: %d\n", s.noise);
    std::printf("\n");
    std::fflush(stdout);
}

void read_config_file() {
    // Opened by its relative name: the working directory is never copied into a buffer. A
    // pipe or a device in its place counts as no file.
    std::FILE* file = open_regular_file(CONFIG_FILE_NAME, "r");
    int hash_mb     = set_hash_size_mb(DEFAULT_HASH_MB);
    if (!file) {
        std::printf("# Cfg file %s no found.\n", CONFIG_FILE_NAME);
        print_settings(hash_mb, hash_mb / 8);
        return;
    }
    std::printf("# Cfg file %s found.\n", CONFIG_FILE_NAME);
    settings_group& s = engine_settings;
    char line[256];
    while (read_file_line(file, line, sizeof line)) {
        if (line[0] == '#') continue;
        size_t pos = 0;
        char key[32];
        if (next_word(line, pos, key, sizeof key) == 0) continue;
        for (const setting_key& k : keys) {
            if (std::strcmp(key, k.name) != 0) continue;
            char value[256];
            size_t length = next_word(line, pos, value, sizeof value);
            if (length == 0) break; // no value: the line is ignored
            if (k.number) {
                int64_t v;
                if (!read_number(value, &v)) break;
                if (k.number == &settings_group::hash) {
                    hash_mb = set_hash_size_mb(v);
                    s.hash  = hash_mb;
                } else {
                    s.*k.number = to_int(v);
                }
            } else if (k.path) {
                store_text(k.name, value, length, s.*k.path, SETTING_PATH_SIZE);
            } else {
                store_text(k.name, value, length, s.ownbook, sizeof s.ownbook);
            }
            break;
        }
    }
    std::fclose(file);
    print_settings(hash_mb, hash_mb / 8);
}

void apply_command_line() {
    settings_group& s       = engine_settings;
    const settings_group& c = command_line_settings;
    std::printf("\n# Command Line Values...\n");
    if (c.hash) {
        int used = set_hash_size_mb(c.hash);
        std::printf("# Table hash size: %d Mb.\n", used);
        std::printf("# Eval cache size: %d Mb.\n", used / 8);
    }
    // The texts were checked against their sizes when the command line was read.
    auto text = [](const char* given, char* out, size_t size, const char* label) {
        if (!given[0]) return;
        size_t n = strnlen(given, size - 1);
        std::memcpy(out, given, n);
        out[n] = 0;
        std::printf("# %s: %s\n", label, out);
    };
    auto number = [](int given, int& out, const char* label) {
        if (!given) return;
        out = given;
        std::printf("# %s: %d\n", label, out);
    };
    text(c.ownbook, s.ownbook, sizeof s.ownbook, "Ownbook");
    text(c.book, s.book, sizeof s.book, "Opening book");
    text(c.egbb_path, s.egbb_path, sizeof s.egbb_path, "Bitbases path");
    number(c.egbb_men, s.egbb_men, "Bitbases men");
    number(c.egbb_cache_size, s.egbb_cache_size, "Bitbases cache size");
    number(c.egbb_load_type, s.egbb_load_type, "Bitbases load type");
    number(c.use_egbb, s.use_egbb, "Use Bitbases");
    text(c.egtb_path, s.egtb_path, sizeof s.egtb_path, "Tablebases path");
    number(c.egtb_cache_size, s.egtb_cache_size, "Tablebases cache size");
    number(c.use_egtb, s.use_egtb, "Use Tablebases");
    number(c.noise, s.noise, "Noise for PV");
    std::fflush(stdout);
}

void read_settings() {
    read_config_file();
    if (options_given) apply_command_line();
}

void print_banner() {
    std::printf("# %s is a chess engine with xboard and uci protocol.\n", engine_name);
    std::printf("# Version of %s, by the Tolvane developers.\n", engine_date);
    std::printf("# Made for 32-bit ARM Linux computers.\n");
    std::printf("# Web: none.\n");
    std::fflush(stdout);
}
