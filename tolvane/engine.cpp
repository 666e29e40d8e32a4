// Program entry: command-line pairs, protocol word, front end, shutdown.
#include "engine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bitbases.h"
#include "book.h"
#include "engine_state.h"
#include "frontends.h"
#include "hash_table.h"
#include "settings.h"
#include "tablebases.h"

namespace {

// Decimal value with optional sign and leading white space, up to the first non-digit;
// 0 without digits, clamped to the int range.
int decimal_value(const char* text) {
    // strtol saturates at the long range, then the value is clamped to int: "5000000000" gives
    // INT_MAX, "abc" gives 0.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Copies value into a setting buffer; a value that does not fit is left out with a warning.
void text_value(const char* key, const char* value, char* out, size_t size) {
    // The value needs room for its terminator: size-1 characters fit, size do not, and the buffer
    // keeps its earlier content.
    if (std::strlen(value) >= size) {
        std::fprintf(stderr, "tolvane: value of %s longer than %u characters, ignored\n", key,
                     static_cast<unsigned>(size - 1));
        return;
    }
    std::memcpy(out, value, std::strlen(value) + 1);
}

} // namespace

void parse_command_line(int argc, char** argv) {
    settings_group& s = command_line_settings;
    struct key_entry {
        const char* name;
        int* number;
        char* text;
        size_t size;
    };
    // Each key fills exactly one of number or text: numbers go through decimal_value, texts
    // through text_value with their buffer size.
    const key_entry keys[] = {
        {"hash", &s.hash, nullptr, 0},
        {"ownbook", nullptr, s.ownbook, sizeof s.ownbook},
        {"book", nullptr, s.book, sizeof s.book},
        {"egbb_path", nullptr, s.egbb_path, sizeof s.egbb_path},
        {"egbb_men", &s.egbb_men, nullptr, 0},
        {"egbb_cache_size", &s.egbb_cache_size, nullptr, 0},
        {"egbb_load_type", &s.egbb_load_type, nullptr, 0},
        {"use_egbb", &s.use_egbb, nullptr, 0},
        {"egtb_path", nullptr, s.egtb_path, sizeof s.egtb_path},
        {"egtb_cache_size", &s.egtb_cache_size, nullptr, 0},
        {"use_egtb", &s.use_egtb, nullptr, 0},
        {"noise", &s.noise, nullptr, 0},
    };
    // Arguments are read as name-value pairs; an unknown word is skipped alone, and a known name
    // with no following value is ignored.
    for (int i = 1; i < argc; ++i) {
        for (const key_entry& k : keys) {
            if (std::strcmp(argv[i], k.name) != 0) continue;
            if (i + 1 < argc) {
                ++i;
                if (k.number)
                    *k.number = decimal_value(argv[i]);
                else
                    text_value(k.name, argv[i], k.text, k.size);
            }
            break;
        }
    }
    // Any argument at all, even an unknown one, sets options_given.
    options_given = argc > 1 ? 1 : 0;
}

int run_engine() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    char line[256];
    // Lines are skipped until one starts with a protocol word or quit; only the first word, at
    // most 255 characters, is compared.
    while (std::fgets(line, sizeof line, stdin)) {
        char word[256];
        if (std::sscanf(line, "%255s", word) != 1) continue;
        if (std::strcmp(word, "quit") == 0) {
            shutdown_engine();
            return 0;
        }
        if (std::strcmp(word, "xboard") == 0) {
            protocol_mode = PROTOCOL_XBOARD;
            xboard_loop();
        } else if (std::strcmp(word, "uci") == 0) {
            protocol_mode = PROTOCOL_UCI;
            uci_loop();
        } else if (std::strcmp(word, "console") == 0) {
            // The console runs in xboard mode, so protocol-dependent output such as load_fen's
            // error line takes the xboard form.
            protocol_mode = PROTOCOL_XBOARD;
            console_loop();
        } else {
            continue;
        }
        // After a front-end loop returns, the engine shuts down and exits; a second protocol word
        // is never served.
        shutdown_engine();
        return 0;
    }
    // End of input before any protocol word returns without shutdown_engine.
    return 0;
}

void shutdown_engine() {
    // The bitbases and the book are released only when loaded, the tablebases always, and the hash
    // tables last.
    if (egbb_loaded) egbb_unload();
    egtb_shutdown();
    if (book_loaded) close_book();
    free_hash_tables();
}
