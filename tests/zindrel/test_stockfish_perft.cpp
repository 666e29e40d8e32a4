// Perft of positions from random games against Debian's stockfish, standard and Chess960.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "move_generator.h"
#include "test_tables.h"

namespace {

uint64_t perft(ChessPosition& p, MoveGenerator& g, int depth) {
    MoveList list;
    g.generate_moves(p, list);
    // Counts the moves at depth 1 instead of playing them, so the last ply is never made; the
    // counts can match stockfish only if generate_moves yields legal moves alone.
    if (depth == 1) return static_cast<uint64_t>(list.size());
    uint64_t n = 0;
    for (Move const& m : list) {
        p.make_move(m);
        n += perft(p, g, depth - 1);
        p.unmake_move();
    }
    return n;
}

// Positions along random games from the start position (or Chess960 starts), every third ply.
std::vector<std::string> random_positions(bool chess960, int games, std::mt19937& rng) {
    ChessPosition p(shared_tables());
    p.set_chess960(chess960);
    MoveGenerator g(shared_tables());
    std::vector<std::string> fens;
    for (int game = 0; game < games; ++game) {
        if (chess960)
            p.newgame960(static_cast<int>(rng() % 960));
        else
            p.newgame();
        for (int ply = 0; ply < 120; ++ply) {
            MoveList list;
            g.generate_moves(p, list);
            if (list.size() == 0 || p.draw_by_fifty_move_rule()) break;
            // Prefer captures, promotions and castling now and then, to reach them more often.
            int pick = static_cast<int>(rng() % static_cast<unsigned>(list.size()));
            for (int i = 0; i < list.size(); ++i)
                if (list[i].code() >= promo_queen && rng() % 2) pick = i;
            p.make_move(list[pick]);
            // Saving after plies 2, 5, 8 and so on gives at most 40 positions a game, 480 for
            // twelve games; games that end early give fewer, which is why only more than 100 are
            // asserted.
            if (ply % 3 == 2) fens.push_back(p.fen());
        }
    }
    return fens;
}

// Debian installs stockfish in /usr/games, which is not always on the search path.
std::string stockfish() {
    return access("/usr/games/stockfish", X_OK) == 0 ? "/usr/games/stockfish" : "stockfish";
}

TEST(StockfishPerft, RandomGames) {
    // Running stockfish with the single command quit checks that it can be started at all; a
    // nonzero status skips the test.
    if (std::system((stockfish() + " quit > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no stockfish";
    // A fixed seed gives the same positions on every run, so a failing FEN can be reproduced.
    std::mt19937 rng(2026);
    for (bool chess960 : {false, true}) {
        std::vector<std::string> fens = random_positions(chess960, 12, rng);
        ASSERT_GT(fens.size(), 100u);
        // The process id in the file names keeps test programs run at the same time from sharing
        // files.
        std::string const tag = std::to_string(getpid());
        std::string in        = testing::TempDir() + "zindrel_sf_in_" + tag + ".txt";
        std::string out       = testing::TempDir() + "zindrel_sf_out_" + tag + ".txt";
        {
            std::ofstream cmd(in);
            if (chess960) cmd << "setoption name UCI_Chess960 value true\n";
            // Stockfish answers each go perft 3 with one Nodes searched line, so the counts pair
            // with fens by their order.
            for (std::string const& f : fens) cmd << "position fen " << f << "\ngo perft 3\n";
            cmd << "quit\n";
        }
        // A session that stockfish does not end cleanly (its own crash) is run again.
        int status = -1;
        std::vector<uint64_t> counts;
        // status starts at -1 so the first run always happens; a later run follows only a nonzero
        // exit or a count that does not match the positions, three runs at most.
        for (int attempt = 0; attempt < 3 && (status != 0 || counts.size() != fens.size());
             ++attempt) {
            status = std::system((stockfish() + " < " + in + " > " + out + " 2>&1").c_str());
            std::ifstream result(out);
            counts.clear();
            for (std::string line; std::getline(result, line);)
                if (line.rfind("Nodes searched: ", 0) == 0)
                    counts.push_back(std::stoull(line.substr(16)));
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(counts.size(), fens.size());
        ChessPosition p(shared_tables());
        p.set_chess960(chess960);
        MoveGenerator g(shared_tables());
        for (std::size_t i = 0; i < fens.size(); ++i) {
            p.fen(fens[i]);
            EXPECT_EQ(perft(p, g, 3), counts[i]) << fens[i];
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
}

} // namespace
