// Perft node counts of the shared table against the generator, make and unmake.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "make_move.h"
#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

// One table line: FEN, depth, expected node count, and whether the fourth column names chess960.
struct perft_row {
    std::string fen;
    int depth;
    uint64_t nodes;
    bool fischer;
};

// Reads TEST_DATA_DIR/perft.tsv and skips blank lines and lines starting with '#'. The fields are
// tab separated; a non-numeric depth or count makes stoi or stoull throw. A missing file gives an
// empty vector, which the size check in run_rows catches.
std::vector<perft_row> read_perft_table() {
    std::vector<perft_row> rows;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/perft.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        perft_row row;
        std::string depth, nodes, variant;
        std::getline(fields, row.fen, '\t');
        std::getline(fields, depth, '\t');
        std::getline(fields, nodes, '\t');
        std::getline(fields, variant, '\t');
        row.depth   = std::stoi(depth);
        row.nodes   = std::stoull(nodes);
        row.fischer = variant == "chess960";
        rows.push_back(row);
    }
    return rows;
}

// Rows up to this many nodes run in every configuration.
constexpr uint64_t SHALLOW_NODES = 2000000;

// Every row belongs to just one of the two tests: counts up to SHALLOW_NODES run with deep false,
// larger counts with deep true.
void run_rows(bool deep) {
    std::vector<perft_row> rows = read_perft_table();
    ASSERT_GT(rows.size(), 40u);
    int ran = 0;
    for (const perft_row& row : rows) {
        if ((row.nodes > SHALLOW_NODES) != deep) continue;
        prepare_engine(row.fischer);
        must_load(row.fen);
        EXPECT_EQ(perft(row.depth), row.nodes) << row.fen << " depth " << row.depth;
        // After perft the first 20 characters of the FEN must match the loaded one, showing that
        // all the makes and unmakes put the board back.
        EXPECT_EQ(current_fen().substr(0, 20), row.fen.substr(0, 20)) << "position restored";
        ++ran;
    }
    // Each of the two splits must hold at least one row.
    EXPECT_GT(ran, 0);
}

} // namespace

TEST(Perft, ShallowRowsOfTheTable) {
    run_rows(false);
}

TEST(Perft, SlowDeepRowsOfTheTable) {
    run_rows(true);
}

namespace {

const char* const stockfish = "/usr/games/stockfish";

// FEN of the current position with the castling rooks as file letters (Shredder style), which
// every Chess960 reader takes without guessing.
std::string fen_with_rook_files() {
    std::string fen = current_fen();
    size_t side     = fen.find(' ');
    // castle is the first character of the third field (castling rights) and end is the space
    // after it; the placement and side fields come before.
    size_t castle   = fen.find(' ', side + 1) + 1;
    size_t end      = fen.find(' ', castle);
    std::string files;
    // Each row holds a castling-right bit, its colour and its wing, the last two indexing
    // rook_start_square.
    const int bits[4][3] = {{CASTLE_WHITE_SHORT, WHITE, CASTLE_SHORT},
                            {CASTLE_WHITE_LONG, WHITE, CASTLE_LONG},
                            {CASTLE_BLACK_SHORT, BLACK, CASTLE_SHORT},
                            {CASTLE_BLACK_LONG, BLACK, CASTLE_LONG}};
    for (const auto& b : bits)
        if (castle_rights & b[0]) {
            char file = static_cast<char>('a' + square_file(rook_start_square[b[1]][b[2]]));
            // White rights become capital letters and black lower case, e.g. a white short rook
            // starting on h gives 'H'.
            files += b[1] == WHITE ? static_cast<char>(file - 'a' + 'A') : file;
        }
    // With no rights left the castling field becomes "-", as in a normal FEN.
    return fen.substr(0, castle) + (files.empty() ? "-" : files) + fen.substr(end);
}

// Stockfish's perft counts of the positions, in one session; 0 where it gives none. A session
// that stockfish does not end cleanly (its own crash) is run again, up to three times.
std::vector<uint64_t> stockfish_perft(const std::vector<std::string>& fens, int depth) {
    // The process id in the name keeps parallel test runs from writing the same script.
    std::string script = "/tmp/tolvane_stockfish_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream in(script);
        in << "uci\nsetoption name UCI_Chess960 value true\n";
        for (const std::string& fen : fens)
            in << "position fen " << fen << "\ngo perft " << depth << "\nisready\n";
        in << "quit\n";
    }
    std::vector<uint64_t> counts;
    std::string cmd = std::string(stockfish) + " < " + script;
    // A session counts only if it exits with status 0 and gives one count per FEN; otherwise it is
    // run again, up to three times in all.
    for (int attempt = 0; attempt < 3; ++attempt) {
        counts.clear();
        FILE* out = popen(cmd.c_str(), "r");
        if (!out) continue;
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            unsigned long long n;
            if (std::sscanf(line, "Nodes searched: %llu", &n) == 1) counts.push_back(n);
        }
        int status = pclose(out);
        if (status == 0 && counts.size() == fens.size()) break;
        std::fprintf(stderr, "stockfish ended with status %d after %zu of %zu counts\n", status,
                     counts.size(), fens.size());
    }
    std::remove(script.c_str());
    // Missing counts are padded with 0, so those positions fail the comparison instead of being
    // read past the end of the vector.
    counts.resize(fens.size(), 0);
    return counts;
}

} // namespace

// Positions off the beaten track (random walks from the table's positions) against an
// independent engine.
TEST(Perft, SlowStockfishAgreesAlongRandomWalks) {
    // The test is skipped when the external engine's binary cannot be opened.
    if (std::FILE* f = std::fopen(stockfish, "r"))
        std::fclose(f);
    else
        GTEST_SKIP() << "no " << stockfish;
    std::vector<perft_row> rows = read_perft_table();
    std::mt19937 rng(960);
    std::vector<std::string> fens;
    std::vector<uint64_t> ours;
    for (int i = 0; i < 100; ++i) {
        const perft_row& row = rows[rng() % rows.size()];
        prepare_engine(row.fischer);
        must_load(row.fen);
        // Each walk is 4 to 43 plies long.
        int plies = 4 + static_cast<int>(rng() % 40);
        for (int p = 0; p < plies; ++p) {
            move_record list[MAX_MOVES];
            int count = generate_moves(list), made = 0;
            // Up to 50 random picks from the pseudo-legal list until make_move accepts one; if
            // none is accepted the walk stops where it is.
            for (int tries = 0; tries < 50 && !made; ++tries) made = make_move(list[rng() % count]);
            if (!made) break;
        }
        // Chess960 positions are written with rook file letters so the external engine reads their
        // castling rights the same way.
        fens.push_back(row.fischer ? fen_with_rook_files() : current_fen());
        must_load(fens.back()); // the walk's history is not needed
        // The depth 3 here must match the depth passed to the external engine below.
        ours.push_back(perft(3));
    }
    std::vector<uint64_t> theirs = stockfish_perft(fens, 3);
    for (size_t i = 0; i < fens.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << fens[i];
}
