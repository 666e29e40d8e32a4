// Perft node counts of the shared table against the generator, make and unmake.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

struct perft_row {
    std::string fen;
    int depth;
    uint64_t nodes;
    bool fischer;
};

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

void run_rows(bool deep) {
    std::vector<perft_row> rows = read_perft_table();
    ASSERT_GT(rows.size(), 40u);
    int ran = 0;
    for (const perft_row& row : rows) {
        if ((row.nodes > SHALLOW_NODES) != deep) continue;
        prepare_engine(row.fischer);
        must_load(row.fen);
        EXPECT_EQ(perft(row.depth), row.nodes) << row.fen << " depth " << row.depth;
        EXPECT_EQ(current_fen().substr(0, 20), row.fen.substr(0, 20)) << "position restored";
        ++ran;
    }
    EXPECT_GT(ran, 0);
}

} // namespace

TEST(Perft, ShallowRowsOfTheTable) { run_rows(false); }

TEST(Perft, SlowDeepRowsOfTheTable) { run_rows(true); }
