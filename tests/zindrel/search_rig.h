// A position with a search on it, for the search tests.
#pragma once

#include <memory>
#include <string>

#include "analysis.h"
#include "test_tables.h"

// The shared tables with a small transposition table (quicker to clear).
inline Tables& search_tables() {
    static Tables& tables = [&]() -> Tables& {
        shared_tables().transposition_table.set_size(8);
        return shared_tables();
    }();
    return tables;
}

// Set up from FEN text, with a fresh search state and a cleared transposition table.
struct Rig {
    ChessPosition position;
    std::unique_ptr<Analysis> analysis;

    explicit Rig(std::string const& fen) : position(search_tables()) {
        position.fen(fen);
        analysis = std::make_unique<Analysis>(position, search_tables());
        analysis->prepare_search();
    }
    Move move(std::string const& text) { return position.convert_to_move(text); }
    MoveList legal_moves() {
        MoveGenerator generator(search_tables());
        MoveList list;
        generator.generate_moves(position, list);
        return list;
    }
    // Iterative deepening by fixed-depth searches from 1 to depth; the last score.
    int search(int depth) {
        analysis->prepare_search();
        int score = 0;
        for (int d = 1; d <= depth; ++d) score = analysis->fixed_depth_search(d);
        return score;
    }
};
