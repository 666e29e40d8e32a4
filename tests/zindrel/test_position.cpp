// ChessPosition and MoveGenerator: keys, FEN text, move text, castling, draw rules, new games.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>

#include "move_generator.h"
#include "test_tables.h"

namespace {

// Plays blank-separated UCI moves.
void play(ChessPosition& p, std::string const& moves) {
    // An empty string plays nothing. Text that convert_to_move refuses throws std::logic_error,
    // which ends the calling test.
    std::istringstream in(moves);
    for (std::string m; in >> m;) p.make_move(p.convert_to_move(m));
}

// The chess960 flag picks the text form of castling moves. In standard form castling reads e1g1;
// in Chess960 form the king moves onto its rook, as in e1h1 (see the MoveText "back" column).
std::vector<std::string> legal_moves(ChessPosition const& p, bool chess960 = false) {
    MoveGenerator g(p.tables());
    MoveList list;
    g.generate_moves(p, list);
    std::vector<std::string> v;
    for (Move const& m : list) v.push_back(m.algebraic(chess960));
    return v;
}

// Each case reaches the same position twice, by moves from newgame and by FEN, and both must give
// the listed key. The FEN's en-passant square is dropped on read when no pawn can take (see the
// Fen cases), so ep(), the pawn key and the key must all agree with the played position.
TEST(PolyglotKeys, ByMovesAndByFen) {
    struct Case {
        const char* moves;
        const char*
            fen; // as a standard writer gives it: an en-passant square after every double step
        uint64_t key;
    } cases[] = {
        {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
        {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         0x823c9b50fd114196ULL},
        {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         0x0756b94461c50fb0ULL},
        {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
         0x662fafb965db29d4ULL},
        {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22a48b5a8e47ff78ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 1 3",
         0x652a607ca3f242c1ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7",
         "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 2 4", 0x00fdd303c946bdd9ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4",
         "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3",
         "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 1 4", 0x5c3f9b829b279560ULL},
    };
    for (auto const& c : cases) {
        ChessPosition by_moves(shared_tables());
        by_moves.newgame();
        play(by_moves, c.moves);
        EXPECT_EQ(by_moves.get_hash(), c.key) << c.moves;
        ChessPosition by_fen(shared_tables());
        by_fen.fen(c.fen);
        EXPECT_EQ(by_fen.get_hash(), c.key) << c.fen;
        EXPECT_EQ(by_fen.get_pawnhash(), by_moves.get_pawnhash()) << c.fen;
        EXPECT_EQ(by_fen.ep(), by_moves.ep()) << c.fen;
    }
}

// Checks single key terms by XOR. Dropping the K right from a rook on h1 changes the key by
// castle_keys[0]. Dropping a right for a rook on b1 changes it by exactly 2.
TEST(PolyglotKeys, IncrementalTerms) {
    Tables const& t = shared_tables();
    ChessPosition p(t);
    p.fen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    uint64_t with_right = p.get_hash();
    p.fen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_EQ(with_right ^ p.get_hash(), t.castle_keys[0]);
    p.fen("4k3/8/8/8/8/8/8/1R2K3 w B - 0 1");
    uint64_t inner = p.get_hash();
    p.fen("4k3/8/8/8/8/8/8/1R2K3 w - - 0 1");
    EXPECT_EQ(inner ^ p.get_hash(), 2u);
    // Null move: the side term, and the en-passant term of the record before.
    p.fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    uint64_t before = p.get_hash();
    p.make_move(Move());
    EXPECT_EQ(before ^ p.get_hash(), t.side_key ^ t.ep_keys[4]);
    p.unmake_move();
    EXPECT_EQ(p.get_hash(), before);
    // Knight moves leave the pawn key; a pawn capture changes it by three pawn squares.
    p.newgame();
    uint64_t pawns = p.get_pawnhash();
    play(p, "g1f3");
    EXPECT_EQ(p.get_pawnhash(), pawns);
    play(p, "e7e5 e2e4 d7d5 e4d5");
    ChessPosition fresh(t);
    fresh.fen(p.fen());
    EXPECT_EQ(fresh.get_pawnhash(), p.get_pawnhash());
    EXPECT_EQ(fresh.get_hash(), p.get_hash());
}

// Each input is read, written, re-read and written again. The second write must equal the first,
// so the writer's output is a fixed point, and both keys and consistent() must agree.
TEST(Fen, RoundTrips) {
    struct Case {
        const char* in;
        bool chess960;
        const char* out;
    } cases[] = {
        // text read                                                 960    text written
        {"4k3/8/8/8/8/8/8/4K3 w - - x y", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 b", false, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K2R w AHah - 0 1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1", false, "4k3/8/8/8/8/8/8/1R2K1R1 w BG - 0 1"},
        {"1r2k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "1r2k1r1/8/8/8/8/8/8/R3K2R w AHbg - 0 1"},
        // rights without their rook, or with the king off its home rank, are dropped
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"r6r/4k3/8/8/8/8/4K3/R6R w KQkq - 0 1", false, "r6r/4k3/8/8/8/8/4K3/R6R w - - 0 1"},
        {"4k3/8/8/8/8/8/8/R3K3 w KHQ - 0 1", false, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
        {"4k3/8/8/8/8/8/8/5KR1 w Q - 0 1", false, "4k3/8/8/8/8/8/8/5KR1 w - - 0 1"},
        // en passant only when the side to move can take the double-stepped pawn
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", false, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", false, "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", false, "4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", false, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", false, "4k3/8/3n4/3pP3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d9 0 1", false, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1", false, "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", false, "4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1"},
        {"4k3/8/8/6pP/8/8/8/4K3 w - h6 0 1", false, "4k3/8/8/6pP/8/8/8/4K3 w - - 0 1"},
        // counters held to 0..65535
        {"4k3/8/8/8/8/8/8/4K3 w - - 70000 99999", false, "4k3/8/8/8/8/8/8/4K3 w - - 65535 65535"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -5 -7", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999 12", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 12"},
        // Shredder-FEN of a Chess960 position
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true,
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w FHfh - 2 9"},
        {"bnr1nkrq/pppbpppp/8/3p4/8/1P6/PBPPPPPP/BNRQNK1R w Kq - 0 1", false,
         "bnr1nkrq/pppbpppp/8/3p4/8/1P6/PBPPPPPP/BNRQNK1R w Hc - 0 1"},
    };
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        p.set_chess960(c.chess960);
        p.fen(c.in);
        EXPECT_EQ(p.fen(), c.out) << c.in;
        ChessPosition q(shared_tables());
        q.set_chess960(c.chess960);
        q.fen(p.fen());
        EXPECT_EQ(q.fen(), c.out) << c.in;
        EXPECT_EQ(q.get_hash(), p.get_hash()) << c.in;
        EXPECT_TRUE(p.consistent()) << c.in;
    }
    ChessPosition p(shared_tables());
    p.fen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(p.initial_position(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(p.epd(), "4k3/8/8/8/8/8/8/4K3 w - -");
}

// Each text must throw std::logic_error and leave the position from before the call (after e2e4)
// unchanged in FEN, key and consistency. So the parser must check everything before it changes any
// state.
TEST(Fen, Refusals) {
    const char* refused[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                             // no kings
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                           // no white king
        "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",                        // two white kings
        "4k3/8/8/8/8/8/8/4K2P w - - 0 1",                        // pawn on the first rank
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                        // pawn on the last rank
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",                 // nine pawns
        "4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/4K3 w - - 0 1",           // seventeen pieces
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - - 0 1", // unknown letter
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",   // seven ranks
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",  // short rank
        "",
    };
    for (const char* text : refused) {
        ChessPosition p(shared_tables());
        p.newgame();
        play(p, "e2e4");
        std::string before = p.fen();
        uint64_t key       = p.get_hash();
        EXPECT_THROW(p.fen(text), std::logic_error) << text;
        EXPECT_EQ(p.fen(), before) << text;
        EXPECT_EQ(p.get_hash(), key) << text;
        EXPECT_TRUE(p.consistent()) << text;
    }
}

// Codes seen here: 1 for an ordinary move, 2 for a queen promotion, 5 for a knight promotion, 6
// for castling and 7 for en passant. Promotions need a suffix letter in either case, and
// non-promotions ignore any fifth character. In standard mode e1g1 is castling only when g1 is
// empty; with a knight on g1 it is a plain king step.
TEST(MoveText, Conversions) {
    struct Case {
        const char* fen;
        const char* text;
        int code;         // -1: refused
        const char* back; // the move's text in the Chess960 form
    } cases[] = {
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 2, "e7e8q"},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", 2, "e7e8q"},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8N", 5, "e7e8n"},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", -1, ""},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", -1, ""},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4x", 1, "e2e4"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4q", 1, "e2e4"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e", -1, ""},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "i2i4", -1, ""},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e2", -1, ""},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4e2e4", -1, ""},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 6, "e1h1"},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", 1, "e1g1"},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 6, "e8a8"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 7, "e5d6"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", 6, "f1g1"},
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d8", 1, "d1d8"},
    };
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        p.fen(c.fen);
        std::string before = p.fen();
        if (c.code < 0) {
            EXPECT_THROW(p.convert_to_move(std::string(c.text)), std::logic_error) << c.text;
        } else {
            Move m = p.convert_to_move(std::string(c.text));
            EXPECT_EQ(static_cast<int>(m.code()), c.code) << c.text;
            EXPECT_EQ(m.algebraic(true), c.back) << c.text;
        }
        EXPECT_EQ(p.fen(), before) << c.text;
    }
    ChessPosition p(shared_tables());
    p.fen("3rk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    // convert_to_move sets the check bit itself: the queen capture on d8 attacks the king on e8,
    // while d1d2 does not.
    EXPECT_TRUE(p.convert_to_move(std::string("d1d8")).check());
    EXPECT_FALSE(p.convert_to_move(std::string("d1d2")).check());
}

// Move texts that name no legal move leave the position untouched; legal ones give the
// generated move with its check bit.
TEST(MoveText, NeverTouchesThePosition) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* queen = "rnbqkbnr/ppppppPp/8/8/8/P7/1PPPPP1P/RNBQKBNR b KQkq - 0 1";
    struct Case {
        const char* fen;
        const char* moves; // played first
        const char* text;
        bool legal;
    } cases[] = {
        {start, "", "e1h1", false},                    // king onto its rook, castled squares held
        {start, "e2e4 e7e5 g1f3 b8c6", "e1g1", false}, // the bishop still on f1
        {start, "e2e4 e7e5 g1f3 b8c6", "e1h1", false},
        {start, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "e1g1", true},
        {queen, "h7h6 g7f8q", "e8h8", false}, // the queen on f8
        {queen, "h7h6 g7f8q", "e8f8", true},
        {queen, "h7h6", "g7f8q", true},
        {queen, "h7h6", "g7h8n", true},
        // a pawn of the side not to move "capturing en passant"
        {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", "", "d5e6", false},
        {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", "", "d4e3", false},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "", "d5e6", true},
        {start, "", "e7e5", false}, // the other side's piece
        {start, "", "e4e5", false}, // an empty square
        {start, "", "d1d2", false}, // onto an own piece
        {start, "", "a1a8", false}, // through pieces
        {start, "", "e1e2", false},
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "", "e1g1", false}, // out of check
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", "e1c1", true},
        {"r3k2r/8/8/8/8/5r2/8/R3K2R w KQkq - 0 1", "", "e1g1", false}, // through check
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "", "e1d1", true},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "", "e1h1", false}, // onto the enemy rook: in check
    };
    // The legal list is built before conversion, so any cached state that the conversion disturbs
    // shows up as a different list afterwards.
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        p.fen(c.fen);
        play(p, c.moves);
        std::string before             = p.fen();
        uint64_t key                   = p.get_hash();
        size_t records                 = p.history().size();
        std::vector<std::string> legal = legal_moves(p);
        std::string what               = std::string(c.moves) + " " + c.text;
        try {
            Move m = p.convert_to_move(std::string(c.text));
            MoveGenerator g(p.tables());
            MoveList list;
            g.generate_moves(p, list);
            bool found = false;
            for (Move const& l : list) found |= l.word() == m.word();
            EXPECT_EQ(found, c.legal) << what;
        } catch (std::logic_error const&) {
            EXPECT_FALSE(c.legal) << what;
        }
        EXPECT_EQ(p.fen(), before) << what;
        EXPECT_EQ(p.get_hash(), key) << what;
        EXPECT_EQ(p.history().size(), records) << what;
        EXPECT_TRUE(p.consistent()) << what;
        EXPECT_EQ(legal_moves(p), legal) << what;
    }
}

// Each castling move is given as the king moving onto its rook and must be both generated and
// converted to code castling. The result must match the FEN in "after" in text and key, and unmake
// must restore the start. The cases cover the king landing on the rook's square, king and rook
// swapping, and a king already on its target, where only the rook moves (g1h1 leaves the king on
// g1 and sends the rook to f1).
TEST(Chess960, CastlingMakeAndUnmake) {
    struct Case {
        const char* fen;
        const char* move; // king onto rook text
        const char* after;
    } cases[] = {
        // king onto its rook's square
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        // king and rook swapping
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        // king already on its target
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"2rk4/8/8/8/8/8/8/4K3 b c - 0 1", "d8c8", "2kr4/8/8/8/8/8/8/4K3 w - - 1 2"},
        {"1rk1r3/8/8/8/8/8/8/4K3 b be - 0 1", "c8b8", "2krr3/8/8/8/8/8/8/4K3 w - - 1 2"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
    };
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        p.set_chess960(true);
        p.fen(c.fen);
        std::vector<std::string> moves = legal_moves(p, true);
        EXPECT_NE(std::find(moves.begin(), moves.end(), c.move), moves.end()) << c.fen;
        std::string before = p.fen();
        uint64_t key       = p.get_hash();
        Move m             = p.convert_to_move(std::string(c.move));
        EXPECT_EQ(m.code(), castling) << c.fen;
        p.make_move(m);
        ChessPosition expected(shared_tables());
        expected.set_chess960(true);
        expected.fen(c.after);
        EXPECT_EQ(p.fen(), expected.fen()) << c.fen;
        EXPECT_EQ(p.get_hash(), expected.get_hash()) << c.fen;
        p.unmake_move();
        EXPECT_EQ(p.fen(), before) << c.fen;
        EXPECT_EQ(p.get_hash(), key) << c.fen;
    }
}

// In the two shielding cases, say rook a1 and rook b1 with the king on e1, queenside castling puts
// the king on c1 and the rook on d1. The b1 rook no longer blocks a1 from c1, so the king's target
// must be tested with the castling rook removed.
TEST(Chess960, CastlingRefused) {
    const char* refused[] = {
        "5r2/4k3/8/8/8/8/8/4K1R1 w G - 0 1", // f1 on the king's path is attacked
        "4k3/8/8/8/8/8/8/4KNR1 w G - 0 1",   // f1 occupied
        "4k3/8/8/8/8/8/8/rR2K3 w B - 0 1",   // only the castling rook shields c1 from the rook
        "4k3/8/8/8/8/8/8/qR4K1 w B - 0 1",   // only the castling rook shields c1 from the queen
        "4k3/8/8/8/8/8/8/R3Kq2 w A - 0 1",   // in check
    };
    for (const char* fen : refused) {
        ChessPosition p(shared_tables());
        p.set_chess960(true);
        p.fen(fen);
        MoveGenerator g(shared_tables());
        MoveList list;
        g.generate_moves(p, list);
        for (Move const& m : list) EXPECT_NE(m.code(), castling) << fen << " " << m.algebraic(true);
    }
}

// From the start, knight moves come first, then pawn moves by file, each pawn's single step before
// its double step.
TEST(Generator, OrderAndFlags) {
    ChessPosition p(shared_tables());
    p.newgame();
    std::vector<std::string> start = legal_moves(p);
    std::vector<std::string> want  = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                      "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                      "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(start, want);
    MoveGenerator g(shared_tables());
    movetable t;
    MoveList caps;
    g.create_movetable(p, t);
    g.serialize_captures(p, t, caps);
    EXPECT_EQ(caps.size(), 0);
    // Promotion captures before smaller captures, quiet promotions last; equal values keep order.
    p.fen("3r1k2/4P3/8/3p4/8/8/8/3QK3 w - - 0 1");
    g.create_movetable(p, t);
    g.serialize_captures(p, t, caps);
    std::vector<std::string> got;
    for (Move const& m : caps) got.push_back(m.algebraic(false));
    EXPECT_EQ(got, (std::vector<std::string>{"e7d8q", "e7d8r", "e7d8b", "e7d8n", "d1d5", "e7e8q",
                                             "e7e8r", "e7e8b", "e7e8n"}));
    p.fen("4k3/8/8/3q4/8/2r5/1P6/4K3 w - - 0 1");
    g.create_movetable(p, t);
    g.serialize_captures(p, t, caps);
    ASSERT_GE(caps.size(), 1);
    EXPECT_EQ(caps[0].algebraic(false), "b2c3");
    // Both pawns leave the rank: no en passant.
    p.fen("4k3/2p5/8/KP5r/8/8/8/8 b - - 0 1");
    play(p, "c7c5");
    EXPECT_EQ(p.ep().name(), "c6");
    std::vector<std::string> moves = legal_moves(p);
    EXPECT_EQ(std::find(moves.begin(), moves.end(), "b5c6"), moves.end());
    // Discovered checks: every knight move; a pawn pushing along the line does not check.
    p.fen("4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1");
    MoveList all;
    g.generate_moves(p, all);
    for (Move const& m : all) {
        if (m.piece().knight()) {
            EXPECT_TRUE(m.check()) << m.algebraic(false);
        }
    }
    p.fen("4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1");
    g.generate_moves(p, all);
    for (Move const& m : all) {
        if (m.piece().pawn()) {
            EXPECT_FALSE(m.check()) << m.algebraic(false);
        }
    }
    // Knight promotion checking; queen promotion that does not.
    p.fen("8/3P4/8/4k3/8/8/8/K7 w - - 0 1");
    g.generate_moves(p, all);
    for (Move const& m : all) {
        if (m.code() == promo_knight || m.code() == promo_queen) {
            EXPECT_FALSE(m.check()) << m.algebraic(false);
        }
    }
    p.fen("8/3P4/4k3/8/8/8/8/K7 w - - 0 1");
    g.generate_moves(p, all);
    for (Move const& m : all) {
        if (m.code() == promo_knight) {
            EXPECT_TRUE(m.check());
        }
    }
}

// A default-built position has no pieces. Attack queries must return empty sets, and square 64
// (named "no_square" elsewhere) must come back as itself. No moves are generated and check stays
// false.
TEST(Generator, NoKingNoCrash) {
    ChessPosition p(shared_tables());
    EXPECT_EQ(p.white_attackers(p.white_king()), BitBoard());
    EXPECT_EQ(p.black_attackers(BitBoard()), BitBoard());
    EXPECT_EQ(p.white_weakest_attacker(Square(64)).id(), 64);
    EXPECT_TRUE(legal_moves(p).empty());
    p.look_for_check();
    EXPECT_FALSE(p.check());
}

// One return to an earlier position already makes draw_by_threefold_repetition true, but only for
// positions after the last pawn move or capture. dfz counts plies since then, and the fifty-move
// rule holds from 100 plies.
TEST(DrawRules, RepetitionAndFiftyMoves) {
    struct Case {
        const char* fen;
        const char* moves;
        bool repetition;
        int dfz;
        bool fifty;
    } cases[] = {
        // position                                   moves                          rep    dfz
        // fifty
        {nullptr, "g1f3 g8f6 f3g1 f6g8", true, 4, false},
        {nullptr, "g1f3 g8f6 f3g1", false, 3, false},
        {nullptr, "e2e4", false, 0, false},
        {nullptr, "g1f3 g8f6 f3g1 f6g8 e2e4", false, 0, false},
        {nullptr, "g1f3 b8c6 f3g1 c6b8 g1f3", true, 5, false},
        {nullptr, "e2e4 g8f6 g1f3 f6g8 f3g1", true, 4, false},
        {nullptr, "g1f3 g8f6 f3g1 e7e6 g1f3 f8e7 f3g1 e7f8", true, 4, false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 98 80", "h1h2", false, 99, false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 98 80", "h1h2 e8d8", false, 100, true},
        {"4k3/8/8/8/8/8/8/4K2R w - - 98 80", "h1h2 e8d8 h2h1 d8e8", true, 102, true},
        {"4k3/8/8/8/8/8/4P3/4K2R w - - 99 80", "e2e3", false, 0, false},
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 99 80", "d1d8", false, 0, false},
    };
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        if (c.fen)
            p.fen(c.fen);
        else
            p.newgame();
        play(p, c.moves);
        EXPECT_EQ(p.draw_by_threefold_repetition(), c.repetition) << c.moves;
        EXPECT_EQ(p.get_dfz(), c.dfz) << c.moves;
        EXPECT_EQ(p.draw_by_fifty_move_rule(), c.fifty) << c.moves;
    }
    ChessPosition p(shared_tables());
    p.newgame();
    play(p, "e2e4");
    // After one move from newgame the key history holds three entries, and it is back to one after
    // unmake, so each move must add and remove entries in matching numbers.
    std::vector<uint64_t> const& keys = p.key_history();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1], 0u);
    p.unmake_move();
    EXPECT_EQ(p.key_history().size(), 1u);
    // Move numbers follow black moves.
    play(p, "e2e4 e7e5");
    EXPECT_EQ(p.move_number(), 2);
    p.unmake_move();
    EXPECT_EQ(p.move_number(), 1);
}

// 0x8181 is the start's rights value: with rooks on files 0 and 7, the formula tested in
// NewGame960 gives (1 | 128) * 0x101. A null move keeps the rights, adds one to dfz and passes the
// move to black.
TEST(NullMove, KeepsRightsAndCounts) {
    ChessPosition p(shared_tables());
    p.newgame();
    std::string before = p.fen();
    p.make_move(Move());
    EXPECT_EQ(p.castlingrights(), 0x8181);
    EXPECT_EQ(p.get_dfz(), 1);
    EXPECT_EQ(p.stm(), 0);
    // A null move whose upper bits carry 6, the code that castling moves report, must still leave
    // the rights alone.
    Move null_with_bits = Move::from_word(static_cast<uint32_t>(6) << 20);
    p.make_move(null_with_bits);
    EXPECT_EQ(p.castlingrights(), 0x8181);
    p.unmake_move();
    p.unmake_move();
    EXPECT_EQ(p.fen(), before);
}

// flip mirrors the ranks and swaps the colours, including the side to move and the castling
// rights. flop mirrors the files, so the rights follow their rooks. An existing en-passant square
// is mirrored (d6 becomes d3), and none stays none (id 64).
TEST(Mirrors, FlipAndFlopKeepNoEnPassant) {
    ChessPosition p(shared_tables());
    p.fen("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    p.flip();
    EXPECT_EQ(p.fen(), "4k2r/8/8/8/8/8/8/R3K3 b Qk - 0 1");
    EXPECT_EQ(p.ep().id(), 64);
    p.flop();
    EXPECT_EQ(p.fen(), "r2k4/8/8/8/8/8/8/3K3R b Kq - 0 1");
    EXPECT_EQ(p.ep().id(), 64);
    p.fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    p.flip();
    EXPECT_EQ(p.fen(), "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
}

// Every number from 0 to 959 must give a distinct, consistent back rank, with the king between the
// rooks and the rights on the rook files. Number 385 gives the standard start and the same key as
// the first PolyglotKeys case. -1 and 960 still give one of the 960 arrangements.
TEST(NewGame960, Numbering) {
    ChessPosition p(shared_tables());
    std::set<std::string> seen;
    MoveGenerator g(shared_tables());
    for (int n = 0; n < 960; ++n) {
        p.newgame960(n);
        std::string rank1 = p.fen().substr(p.fen().rfind('/') + 1, 8);
        seen.insert(rank1);
        EXPECT_TRUE(p.consistent()) << n;
        // Bishops on squares of both colours, the king between the rooks, rights on their files.
        int b1 = static_cast<int>(rank1.find('B')), b2 = static_cast<int>(rank1.rfind('B'));
        EXPECT_NE(b1 % 2, b2 % 2) << n;
        int r1 = static_cast<int>(rank1.find('R')), r2 = static_cast<int>(rank1.rfind('R'));
        int k = static_cast<int>(rank1.find('K'));
        EXPECT_TRUE(r1 < k && k < r2) << n;
        EXPECT_EQ(p.castlingrights(), ((1 << r1) | (1 << r2)) * 0x101) << n;
        MoveList list;
        g.generate_moves(p, list);
        EXPECT_GE(list.size(), 18) << n;
    }
    EXPECT_EQ(seen.size(), 960u);
    p.newgame960(385);
    EXPECT_EQ(p.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(p.get_hash(), 0x463b96181691fc9cULL);
    p.newgame960(0);
    EXPECT_EQ(p.fen().substr(p.fen().rfind('/') + 1, 8), "BBQNNRKR");
    for (int n : {-1, 960}) {
        p.newgame960(n);
        EXPECT_EQ(seen.count(p.fen().substr(p.fen().rfind('/') + 1, 8)), 1u);
    }
}

// A copy has its own id but the same FEN, key and key history, so the repetition seen in p is seen
// in q. Self-assignment must leave q intact. A TTmove rebuilt against the position must equal the
// en-passant and castling moves and be marked hashtable_move.
TEST(Copy, PositionsAndTTmoves) {
    ChessPosition p(shared_tables());
    p.newgame();
    play(p, "g1f3 g8f6 f3g1 f6g8");
    ChessPosition q(p);
    EXPECT_NE(q.id(), p.id());
    EXPECT_EQ(q.fen(), p.fen());
    EXPECT_EQ(q.get_hash(), p.get_hash());
    EXPECT_TRUE(q.draw_by_threefold_repetition());
    play(q, "e2e4");
    q.unmake_move();
    EXPECT_EQ(q.get_hash(), p.get_hash());
    q = q;
    EXPECT_EQ(q.fen(), p.fen());
    p.fen("4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1");
    Move ep     = p.convert_to_move(std::string("e5d6"));
    Move castle = p.convert_to_move(std::string("e1g1"));
    for (Move m : {ep, castle}) {
        TTmove t(m);
        Move back = t(p);
        EXPECT_EQ(back, m);
        EXPECT_EQ(back.xcode(), hashtable_move);
    }
}

} // namespace

namespace {

// Each case plays one move, checks the en-passant square and the rights, then unmakes. The square
// is set only when an enemy pawn stands next to the arrival square: a2a4 beside b4 gives a3, but
// not with the pawn on h3. Rights: h1h2 turns 0x8181 into 0x8101, e1e2 and e1g1 give 0x8100, and
// a8xa1 clears the a bits of both colours, giving 0x8080.
TEST(State, EnPassantRightsAndQueries) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* ep;
        unsigned rights;
    } cases[] = {
        // position                                    moves        ep square   rights after
        {"4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1", "a2a4", "a3", 0},
        {"4k3/8/8/8/8/7p/P7/4K3 w - - 0 1", "a2a4", "no_square", 0},
        {"4k3/p7/8/8/7P/8/8/4K3 b - - 0 1", "a7a5", "no_square", 0},
        {"4k3/5p2/8/4P3/8/8/8/4K3 b - - 0 1", "f7f5", "f6", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", "no_square", 0x8101},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", "no_square", 0x8100},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "no_square", 0x8080},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "no_square", 0x8100},
    };
    for (auto const& c : cases) {
        ChessPosition p(shared_tables());
        p.fen(c.fen);
        std::string before = p.fen();
        play(p, c.moves);
        EXPECT_EQ(p.ep().name(), c.ep) << c.fen << " " << c.moves;
        EXPECT_EQ(p.castlingrights(), c.rights) << c.fen << " " << c.moves;
        p.unmake_move();
        EXPECT_EQ(p.fen(), before) << c.fen;
    }
    ChessPosition p(shared_tables());
    p.newgame();
    EXPECT_EQ(p.nobelmen(), 6200);
    p.fen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    EXPECT_EQ(p.nobelmen(), 0);
    // The knight on e3 attacks d5 and the c2 pawn does not. On d3 the pawn on e2 is picked over
    // the knight on b2. An unattacked square gives no_square.
    p.fen("4k3/8/8/3p4/8/4N3/2P5/4K3 w - - 0 1");
    EXPECT_EQ(p.white_weakest_attacker(Square(std::string("d5"))).name(), "e3");
    p.fen("4k3/8/8/3p4/8/8/1N2P3/4K3 w - - 0 1");
    EXPECT_EQ(p.white_weakest_attacker(Square(std::string("d3"))).name(), "e2");
    p.fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(p.white_weakest_attacker(Square(std::string("a8"))).name(), "no_square");
}

} // namespace
