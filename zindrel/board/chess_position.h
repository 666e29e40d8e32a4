// ChessPosition: the game position (placement, state records, keys, material, draw rules).
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board_position.h"
#include "hasher.h"
#include "material_index.h"
#include "tables.h"

// State of one position of the line.
struct history_t {
    BitBoard pinned;                // pieces alone between their king and an enemy slider
    BitBoard discovering;           // pieces alone between an own slider and the enemy king
    BitBoard white_queencheck;      // queen attack set from the black king's square
    BitBoard black_queencheck;      // queen attack set from the white king's square
    uint64_t make_move_counter = 0; // counter value when the record was made
    uint16_t castlingrights    = 0; // bit f: White rook on file f; bit 8 + f: Black's
    uint16_t dfz               = 0; // plies since a pawn move or capture
    Move last_move;                 // the move that led here; 0 in the first record
    Square ep;                      // square passed by a capturable double step, else 64
    Square white_king;
    Square black_king;
    bool check = false; // the side to move is in check
};

class ChessPosition {
  public:
    explicit ChessPosition(Tables const& tables);
    ChessPosition(ChessPosition const& o);
    ChessPosition& operator=(ChessPosition const& o);
    ~ChessPosition();

    // Empty board, White to move, one record.
    void clear();
    // Sets the position from FEN, X-FEN or Shredder-FEN text. Throws std::logic_error (and
    // leaves the position unchanged) for a placement it cannot read, a side without exactly one
    // king, pawns on the first or last rank, more than 8 pawns or 16 pieces a side.
    void fen(std::string const& text);
    std::string fen() const;
    std::string epd() const;
    std::string initial_position() const { return m_initial; }
    // The move of the current position for a from and to square and a requested code.
    Move convert_to_move(Square from, Square to, move_t code) const;
    // The move of UCI text: the generated legal move with its check bit; for a text that names
    // no legal move, the move built from the board without check bit. The position is never
    // changed. Throws std::logic_error for unreadable text or a pawn move to the last rank
    // without a promotion letter.
    Move convert_to_move(std::string const& text) const;
    void newgame();
    // Chess960 start position n (0..959; other numbers pick one at random).
    void newgame960(int n);
    int id() const { return m_id; }
    void set_chess960(bool on) { m_chess960 = on; }
    bool chess960() const { return m_chess960; }
    void set_logging(bool on);

    void make_move(Move const& m);
    void make_move(Square const& from, Square const& to, move_t code);
    void unmake_move();
    void force_move(Move const& m) { m_board.make_move(m); }
    void undo_forced_move(Move const& m) { m_board.unmake_move(m); }

    int stm() const { return m_board.stm(); }
    void switch_color_to_move() { m_board.switch_color_to_move(); }
    history_t const& state() const { return m_history.back(); }
    unsigned short castlingrights() const { return m_history.back().castlingrights; }
    void set_castlingrights(short r) { m_history.back().castlingrights = static_cast<uint16_t>(r); }
    Square ep() const { return m_history.back().ep; }
    unsigned short get_dfz() const { return m_history.back().dfz; }
    Move last_move() const { return m_history.back().last_move; }
    bool check() const { return m_history.back().check; }
    BitBoard const& pinned_pieces() const { return m_history.back().pinned; }
    BitBoard const& discovering_pieces() const { return m_history.back().discovering; }
    BitBoard const& white_queencheck_squares() const { return m_history.back().white_queencheck; }
    BitBoard const& black_queencheck_squares() const { return m_history.back().black_queencheck; }
    Square white_kingsfield() const { return m_history.back().white_king; }
    Square black_kingsfield() const { return m_history.back().black_king; }
    uint64_t get_make_move_counter() const { return m_make_move_counter; }
    uint64_t get_hash() const { return m_hasher.hash(); }
    // The same key as the last move, null move or set-up stored it in the key history, read
    // without working it out again (a board changed around the moves, as by force_move, is not
    // in it).
    uint64_t current_key() const { return m_key_history.back(); }
    uint64_t get_pawnhash() const { return m_hasher.pawn_key(); }
    MaterialIndex const& materialindex() const { return m_material; }
    std::vector<history_t> const& history() const { return m_history; }
    std::vector<uint64_t> const& key_history() const { return m_key_history; }
    unsigned short move_number() const { return m_move_number; }
    std::vector<Move> moves_history() const;
    std::string history_str() const;

    BoardPosition const& board() const { return m_board; }
    BitBoard const& white_pawn() const { return m_board.white_pawn(); }
    BitBoard const& white_knight() const { return m_board.white_knight(); }
    BitBoard const& white_bishop() const { return m_board.white_bishop(); }
    BitBoard const& white_rook() const { return m_board.white_rook(); }
    BitBoard const& white_queen() const { return m_board.white_queen(); }
    BitBoard const& white_king() const { return m_board.white_king(); }
    BitBoard const& black_pawn() const { return m_board.black_pawn(); }
    BitBoard const& black_knight() const { return m_board.black_knight(); }
    BitBoard const& black_bishop() const { return m_board.black_bishop(); }
    BitBoard const& black_rook() const { return m_board.black_rook(); }
    BitBoard const& black_queen() const { return m_board.black_queen(); }
    BitBoard const& black_king() const { return m_board.black_king(); }
    BitBoard const& piece(int code) const { return m_board.piece(code); }
    BitBoard const& white_pieces() const { return m_board.white_pieces(); }
    BitBoard const& black_pieces() const { return m_board.black_pieces(); }
    BitBoard const& pieces() const { return m_board.pieces(); }
    int const& operator[](int const& s) const { return m_board[s]; }
    int get_piece_id_from(Square const& s) const { return m_board[s.id()]; }
    Piece get_piece_from(Square const& s) const { return Piece(m_board[s.id()]); }
    int get_piece_id_from(BitBoard const& b) const { return m_board[b.get_unique_square().id()]; }
    void set_piece_on(Square const& s, Piece p);
    void remove_piece_from(Square const& s, Piece p);

    // Pieces of a colour attacking the square of a one-square set (empty for an empty set).
    BitBoard white_attackers(BitBoard const& target) const { return attackers<1>(target, false); }
    BitBoard black_attackers(BitBoard const& target) const { return attackers<0>(target, false); }
    bool white_attacks(BitBoard const& target) const {
        return static_cast<bool>(white_attackers(target));
    }
    bool black_attacks(BitBoard const& target) const {
        return static_cast<bool>(black_attackers(target));
    }
    // The same with sliders looking through all pieces.
    BitBoard white_blocked_attackers(BitBoard const& target) const {
        return attackers<1>(target, true);
    }
    BitBoard black_blocked_attackers(BitBoard const& target) const {
        return attackers<0>(target, true);
    }
    Square white_weakest_attacker(Square const& s) const { return weakest_attacker<1>(s); }
    Square black_weakest_attacker(Square const& s) const { return weakest_attacker<0>(s); }
    // Recomputes the current record's check flag.
    void look_for_check();
    int nobelmen() const;
    void compute_materialindex();
    bool draw_by_threefold_repetition() const;
    bool draw_by_fifty_move_rule() const { return get_dfz() > 99; }

    bool operator==(ChessPosition const& o) const;
    bool operator!=(ChessPosition const& o) const { return !(*this == o); }
    std::string dump() const;
    void flip();
    void flop();

    // Keys, material, placement and state agree with a recomputation from the board.
    bool consistent() const;

    Tables const& tables() const { return m_tables; }
    Attacks const& attacks() const { return *m_attacks; }
    Connections const& connections() const { return *m_connections; }

  private:
    template <int side> BitBoard attackers(BitBoard const& target, bool blocked) const;
    template <int side> Square weakest_attacker(Square const& s) const;
    // Pins, discovery and queen-check squares of the current record, and the king squares.
    void compute_pins();
    void compute_pins(history_t& h) const;
    // One king's part of them.
    void scan_pins(int side, history_t& h) const;
    // Their update after a move (already played on the board, with h its new record, copied
    // from the one before).
    void update_pins(Move const& m, history_t& h) const;
    // Replaces the whole state by a validated set-up.
    void set_up(BoardPosition const& board, uint16_t rights, Square ep, uint16_t dfz,
                uint16_t move_number);
    bool king_attacked() const;
    void assert_consistent() const;

    int m_id;
    BoardPosition m_board;
    Tables const& m_tables;
    Attacks const* m_attacks;
    Connections const* m_connections;
    Hasher<1> m_hasher;
    std::vector<uint64_t> m_key_history;
    uint16_t m_move_number;
    std::vector<history_t> m_history;
    std::string m_initial;
    MaterialIndex m_material;
    bool m_chess960;
    uint64_t m_make_move_counter;
    bool m_log_on;
    std::ofstream m_log;

    static std::atomic<int> cp_id;
};

// The full key reads the state record of the bound position; defined here, after ChessPosition,
// so that its callers carry no call for it.
inline uint64_t Hasher<1>::hash() const {
    uint64_t k         = m_keys.back();
    history_t const& h = m_position->state();
    unsigned r         = h.castlingrights;
    if (r) {
        if (r & 0x0080) k ^= m_tables.castle_keys[0];
        if (r & 0x0001) k ^= m_tables.castle_keys[1];
        if (r & 0x8000) k ^= m_tables.castle_keys[2];
        if (r & 0x0100) k ^= m_tables.castle_keys[3];
        if (r & 0x7E7E) k ^= r;
    }
    if (h.ep.on_board()) k ^= m_tables.ep_keys[h.ep.file_number()];
    if (m_position->stm() == 1) k ^= m_tables.side_key;
    return k;
}
