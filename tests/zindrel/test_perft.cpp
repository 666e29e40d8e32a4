// Perft over make_move/unmake_move against published node counts, with per-node invariants.
#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <sstream>

#include "move_generator.h"
#include "test_tables.h"

namespace {

// One line of perft.tsv, split on tabs in this order: FEN, search depth, expected leaf count and
// variant name ("chess960" turns on Chess960 parsing; only "standard" rows get the FEN text check
// in run_rows).
struct Row {
    std::string fen;
    int depth;
    uint64_t nodes;
    std::string variant;
};

// Reads the table from the test data directory, skipping blank lines and lines starting with '#'.
// A missing file gives an empty vector, which the size assertion in run_rows then rejects. A
// non-numeric depth or count makes stoi or stoull throw.
std::vector<Row> perft_rows() {
    std::ifstream in(ZINDREL_TEST_DATA "/perft.tsv");
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        Row r;
        std::string depth, nodes;
        std::getline(f, r.fen, '\t');
        std::getline(f, depth, '\t');
        std::getline(f, nodes, '\t');
        std::getline(f, r.variant, '\t');
        r.depth = std::stoi(depth);
        r.nodes = std::stoull(nodes);
        rows.push_back(r);
    }
    return rows;
}

// True when the king of the side to move is attacked, tested from scratch.
bool in_check(ChessPosition const& p) {
    // stm() == 1 is white to move: after newgame and a null move the NullMove test expects 0. So
    // with white to move this looks for black attackers of the white king, and the reverse for
    // black.
    return p.stm() == 1 ? static_cast<bool>(p.black_attackers(p.white_king()))
                        : static_cast<bool>(p.white_attackers(p.black_king()));
}

// Everything unmake must restore.
struct Snapshot {
    // Records everything unmake must restore: the board, the whole state record, both hash keys,
    // the material index, the lengths of the key and move histories, and the move number.
    explicit Snapshot(ChessPosition const& p)
        : board(p.board()), state(p.state()), key(p.get_hash()), pawn_key(p.get_pawnhash()),
          material(p.materialindex().index()), keys(p.key_history().size()),
          records(p.history().size()), move_number(p.move_number()) {}
    // Compares the state record field by field and also the piece lists behind board.pieces(), so
    // a stale piece list is caught even when the board compares equal.
    bool operator==(Snapshot const& o) const {
        return board == o.board && board.pieces() == o.board.pieces() &&
               state.pinned == o.state.pinned && state.discovering == o.state.discovering &&
               state.white_queencheck == o.state.white_queencheck &&
               state.black_queencheck == o.state.black_queencheck &&
               state.castlingrights == o.state.castlingrights && state.dfz == o.state.dfz &&
               state.ep == o.state.ep && state.check == o.state.check &&
               state.white_king == o.state.white_king && state.black_king == o.state.black_king &&
               key == o.key && pawn_key == o.pawn_key && material == o.material && keys == o.keys &&
               records == o.records && move_number == o.move_number;
    }
    BoardPosition board;
    history_t state;
    uint64_t key, pawn_key, material;
    std::size_t keys, records;
    unsigned move_number;
};

class Perft {
  public:
    explicit Perft(ChessPosition& p) : m_p(p), m_gen(p.tables()) {}
    // Generates through a movetable serialized into a stack buffer of MoveList::capacity moves.
    // Each move is made, checked, searched one ply less and unmade. A leaf counts 1 whenever depth
    // is 1 or less. Example: depth 2 from the start, with 20 moves each having 20 replies, returns
    // 400.
    uint64_t run(int depth) {
        movetable t;
        Move buffer[MoveList::capacity];
        MoveList list(buffer);
        m_gen.create_movetable(m_p, t);
        m_gen.serialize_moves(m_p, t, list);
        uint64_t nodes = 0;
        Snapshot before(m_p);
        for (Move const& m : list) {
            m_p.make_move(m);
            if (m.check() != in_check(m_p)) fail("check flag", m);
            // The side is switched to ask whether the mover left its own king attacked, then
            // switched back, so the recursion and unmake_move see the position as make_move left
            // it.
            m_p.switch_color_to_move();
            bool mover_in_check = in_check(m_p);
            m_p.switch_color_to_move();
            if (mover_in_check) fail("mover in check", m);
            if (m_p.check() != m.check()) fail("state check flag", m);
            nodes += depth > 1 ? run(depth - 1) : 1;
            m_p.unmake_move();
            // The snapshot taken before the loop is compared after every unmake, so an error that
            // only shows after several moves is still tied to the move that caused it.
            if (!(Snapshot(m_p) == before)) fail("unmake", m);
        }
        return nodes;
    }
    std::string const& error() const { return m_error; }

  private:
    // Keeps only the first failure. The message is built from the position's current history and
    // FEN, so check-flag failures show the position after the move and "unmake" failures show the
    // restored one.
    void fail(const char* what, Move const& m) {
        if (m_error.empty())
            m_error = std::string(what) + " after " + m_p.history_str() + m.algebraic(true) +
                      " in " + m_p.fen();
    }
    // A reference, so the position must outlive the Perft object, and the search runs on the
    // caller's position.
    ChessPosition& m_p;
    MoveGenerator m_gen;
    std::string m_error;
};

// Rows are split at 2,200,000 nodes: Shallow runs rows at or below it and Deep runs rows above it
// (exactly 2,200,000 counts as shallow). After perft, standard rows must still write their input
// FEN. For every row, re-reading the written FEN must give the same text and key.
void run_rows(bool deep) {
    std::vector<Row> rows = perft_rows();
    ASSERT_GT(rows.size(), 50u);
    for (Row const& r : rows) {
        if ((r.nodes > 2200000) != deep) continue;
        ChessPosition p(shared_tables());
        p.set_chess960(r.variant == "chess960");
        p.fen(r.fen);
        Perft perft(p);
        EXPECT_EQ(perft.run(r.depth), r.nodes) << r.fen << " depth " << r.depth;
        EXPECT_EQ(perft.error(), "") << r.fen;
        if (r.variant == "standard") {
            EXPECT_EQ(p.fen(), r.fen);
        }
        ChessPosition again(shared_tables());
        again.set_chess960(r.variant == "chess960");
        again.fen(p.fen());
        EXPECT_EQ(again.fen(), p.fen());
        EXPECT_EQ(again.get_hash(), p.get_hash());
    }
}

TEST(Perft, Shallow) {
    run_rows(false);
}
TEST(Perft, Deep) {
    run_rows(true);
}

} // namespace
