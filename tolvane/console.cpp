// Console front end for a person at a terminal: perft, the test suite, the benchmark, help.
#include "console.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "engine_state.h"
#include "frontends.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "movegen.h"
#include "root_search.h"
#include "search_control.h"
#include "settings.h"

namespace {

// The start position in the four fields load_fen reads; run_perft loads it every time, whatever
// position was loaded before.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The position run_benchmark searches; the text printed at the start of the benchmark repeats it
// by hand, so the two must be changed together.
const char* const bench_fen = "r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - -";

// The positions of the test suite, in order.
const char* const test_positions[25] = {
    "5rk1/1p6/q2P3p/2p2rp1/p1nbQ3/P1N3BP/1PR1B1P1/4K3 b - -",
    "4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1 b - -",
    "2q1r2k/5R1p/pp1B2pN/2p1P3/1n1b4/3P2Q1/1P4K1/8 w - -",
    "6rk/7p/Q2R1p2/1p2n3/4b3/1P4NP/P1P2PPK/2q5 b - -",
    "2k1r2r/ppn3pq/b7/5p2/5Qn1/2N1B1P1/1P3PB1/2RR2K1 w - -",
    "2k4r/pp3ppp/2p2n2/5PBb/P3P3/2Nr3P/1PB2bP1/R3R2K b - -",
    "r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4R w - -",
    "3r1r2/p4pk1/bp2p1P1/4P2p/Pq1N1P2/2p4Q/2P3P1/3RK2R w - -",
    "rr4k1/2q2ppp/p1b1p3/2b1pPPN/1p2P1R1/3B3Q/PPP4P/1K1R4 w - -",
    "2r1qrk1/3n3p/b3pPp1/4P3/1pp1nBN1/pP4PQ/P1P2PK1/3RR3 w - -",
    "4rrk1/1b3p1p/pp2p1p1/2qnN1Pn/3N1P2/2P4R/PPB1Q2P/5RK1 w - -",
    "6k1/pp3p1p/3b3r/3p3q/P2n2p1/1P1Pp1P1/1N2P1QP/2R2RK1 b - -",
    "4r3/pbrq1p1k/1p3Bpp/3pPn2/5PQ1/P6R/1P4PP/1B3RK1 w - -",
    "r1r3k1/1p1b1nq1/6p1/pN1p4/P2Np2R/1P2P3/1Q3PP1/1K5R w - -",
    "r2q1rk1/pb2Bppp/4p3/1p6/2pnP1n1/6N1/PPPN2PP/R1Q1RBK1 b - -",
    "6k1/5qp1/pN5p/3pRp2/3QnP2/2r4P/r5P1/6RK b - -",
    "2b2rk1/pp2R1bp/1qpp2p1/6N1/2P2PP1/3Q1B2/PP4PK/8 w - -",
    "1q3rnk/5p2/3p1P1p/p3n3/Np1r2P1/1P1B4/1PP4Q/1K1R3R w - -",
    "3r3k/p5qp/bp2B1p1/n2P1p2/5N2/Q1R5/P4PPP/6K1 w - -",
    "r4qk1/1b3rpp/1pn1p3/p1b5/2P5/2NQ1N2/PP2BPPP/3R1RK1 b - -",
    "4k3/pp2pp2/4n1p1/3RP1P1/2r1N3/P1P5/1P2q3/1K5Q w - -",
    "5rk1/5pp1/3b4/1pp2qB1/4R2Q/1BPn4/1P3PPP/6K1 b - -",
    "3r2k1/p1rq1pp1/1pR1p2p/8/Q2P4/4P3/P4PPP/2R3K1 b - -",
    "1q4r1/3Q1Npk/p6p/1p5N/8/7P/Pn3PP1/6K1 w - -",
    "5k2/1pp2b1p/2p5/r3PPR1/pr6/2N5/1PP4P/2KR4 w - -",
};

// All four limits get the same value, so the search stops at one fixed time: the test suite passes
// 20000 ms, the benchmark infinite_time_ms, which leaves only max_depth to end it.
void set_all_limits(int ms) {
    time_budget = soft_limit = extended_limit = hard_limit = ms;
}

// First two words of line (the command and its argument), cut in place; null when missing.
char* next_word(char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
    // Only spaces and tabs separate words; a blank rest of line gives null, which console_command
    // treats as no command.
    if (!*p) return nullptr;
    char* word = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    // The separator after the word is overwritten with a terminator and p steps past it, so the
    // next call starts at the following word; at the end of the line p stays on the terminator.
    if (*p) *p++ = 0;
    return word;
}

// Waits for the Return key, unless a line typed during the benchmark already pressed it (the
// loop then acts on that line).
void wait_for_return_key() {
    // One character is read only when no kept line waits; otherwise that line stands for the key
    // press.
    if (!kept_line_waiting()) std::getc(stdin);
}

} // namespace

void run_perft(int depth) {
    set_variant_name("normal");
    std::printf("# Variante = %s\n", variant_name);
    load_fen(start_fen);
    std::printf("# Performance Test\n");
    std::printf("# Ply\tSeconds\tNodes\n");
    // Depths run from 0 through depth inclusive, so "perft 3" prints four lines and a depth of -1
    // prints only the headers.
    for (int d = 0; d <= depth; ++d) {
        search_ply     = 0;
        int start      = get_time_ms();
        uint64_t nodes = perft(d);
        // The difference is taken in unsigned 32 bits, so a wrap of the millisecond clock between
        // the two reads still gives the short span; seconds are truncated, 2999 ms prints 2.
        int ms =
            static_cast<int>(static_cast<uint32_t>(get_time_ms()) - static_cast<uint32_t>(start));
        std::printf("# %d:\t%d\t%" PRIu64 "\n", d, ms / 1000, nodes);
    }
    std::printf("\n");
}

void run_test_suite() {
    set_all_limits(20000);
    engine_state = STATE_THINKING;
    max_depth    = 100;
    // Each position is searched from a fresh load, and search_ply is reset after each think so the
    // next load starts at the root.
    for (int i = 0; i < 25; ++i) {
        std::printf("# %d:\n", i + 1);
        load_fen(test_positions[i]);
        move_record best, ponder;
        think(&best, &ponder);
        search_ply = 0;
        std::printf("\n");
    }
    engine_state = STATE_IDLE;
}

void run_benchmark() {
    set_variant_name("normal");
    set_all_limits(infinite_time_ms);
    max_depth    = 20;
    engine_state = STATE_THINKING;
    std::printf("# Variante = %s\n", variant_name);
    std::printf("# Searching Mate in 7... \n");
    std::printf("# r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - - \n");
    std::printf("\n");
    double best_speed = 0;
    // The same position is searched twice and only the faster run counts.
    for (int run = 0; run < 2; ++run) {
        load_fen(bench_fen);
        move_record best, ponder;
        think(&best, &ponder);
        search_ply = 0;
        int t      = elapsed_ms();
        std::printf("\n");
        std::printf("# Time: %d ms\n", t);
        std::printf("# Nodes: %" PRIu64 "\n", node_count);
        std::printf("# \n");
        // A search shorter than a millisecond counts as one.
        double speed = static_cast<double>(node_count) / (t > 0 ? t : 1) * 1000.0;
        // For example 1500000 nodes in 2000 ms gives 750000 nodes per second.
        if (speed > best_speed) best_speed = speed;
    }
    engine_state = STATE_IDLE;
    // The score is the best speed divided by 753903, so 753903 nodes per second scores 1.000 as
    // the reference line says; the speed passes through float before the division.
    std::printf("# Best Nodes per second: %" PRIu64 " (Score: %.3f)\n",
                static_cast<uint64_t>(best_speed),
                static_cast<double>(static_cast<float>(best_speed)) / 753903.0);
    std::printf("# Score: 1.000 on AthlonII X2 250\n");
    std::printf("\n");
    std::printf("# Press Return key to continue ");
    wait_for_return_key();
}

int console_command(char* line) {
    char* p    = line;
    char* word = next_word(p);
    // A blank line does nothing and keeps the loop going.
    if (!word) return 1;
    // search_ply is zeroed before and after every command, so each one starts and ends at the
    // root.
    search_ply = 0;
    if (std::strcmp(word, "quit") == 0) return 0;
    if (std::strcmp(word, "perft") == 0) {
        char* number = next_word(p);
        char* end    = nullptr;
        long depth   = number ? std::strtol(number, &end, 10) : 0;
        // Without a number there is nothing to count.
        if (!number || end == number) return 1;
        // Depth is clamped to -1..100: "perft 500" runs 100, "perft -5" runs -1; trailing text
        // such as "5x" still gives 5, since only a word without leading digits is rejected.
        if (depth > 100) depth = 100;
        run_perft(static_cast<int>(depth < -1 ? -1 : depth));
    } else if (std::strcmp(word, "bench") == 0) {
        run_benchmark();
        std::printf("\n");
    } else if (std::strcmp(word, "test") == 0) {
        run_test_suite();
        std::printf("\n");
    } else if (std::strcmp(word, "help") == 0) {
        std::printf("\n");
        std::printf("# perft number - Total nodes account for a given depth from the position "
                    "Start\n");
        std::printf("# test - Test 25 positions 20 s, used to build a profile guided "
                    "optimization\n");
        std::printf("# bench - Run the built-in benchmark\n");
        std::printf("# quit - Exit the program\n");
        std::printf("\n");
    }
    search_ply = 0;
    return 1;
}

void console_loop() {
    // Output is unbuffered so the prompt, which has no newline, shows before input is read.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    print_banner();
    std::printf("# \n");
    std::printf("# \"help\" displays a list of commands.\n");
    std::printf("\n");
    // Settings, hash tables and keys are set up once here, before the first command, so perft,
    // test and bench find them ready.
    read_settings();
    alloc_hash_tables();
    init_zobrist();
    char line[input_line_size];
    for (;;) {
        std::printf("tolvane> ");
        int got = read_front_end_line(line, sizeof line);
        // A return of 0 ends the console; a negative return prompts again without acting on the
        // line.
        if (got == 0) return;
        if (got < 0) continue;
        if (!console_command(line)) return;
    }
}
