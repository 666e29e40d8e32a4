// Egt4Pieces: table of one four-piece ending, built in memory by retrograde analysis.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "attacks.h"
#include "bitboard.h"
#include "move.h"
#include "piece.h"

// Position key (25 bits used):
//   bit  0      side to move (1 White)
//   bits 1-6    square of piece 1
//   bits 7-12   square of piece 2
//   bits 13-18  square of the Black king
//   bits 19-24  White king's triangle index 0..9 (a1 b1 c1 d1 b2 c2 d2 c3 d3 d4)
// A piece that is not on the board carries the Black king's square. The board is first mirrored
// so that the White king stands in the triangle a1-d1-d4; with the king on a1-d4 a position has
// two keys (mirror in that diagonal), which always hold the same value.
//
// Stored values (one byte per key):
//   value      meaning                               eval()
//   0..127     White mates in value plies            30000 - value
//   128..252   Black mates in value - 128 plies      (value - 128) - 30000
//   253        draw, stalemate, or unknown at end    0
//   254        illegal key or position               254
//   255        not yet known (during construction)   255
class Egt4Pieces {
  public:
    static constexpr unsigned table_bytes      = 5242880; // 10 * 2^19 keys, one byte each
    static constexpr unsigned char white_mated = 128;
    static constexpr unsigned char draw        = 253;
    static constexpr unsigned char illegal     = 254;
    static constexpr unsigned char unknown     = 255;
    static constexpr int last_step             = 100;

    // Fields as after construction: owns its future memory, not started, no memory yet.
    Egt4Pieces(Attacks const& attacks, piece_t piece1, piece_t piece2);
    ~Egt4Pieces();
    Egt4Pieces(Egt4Pieces const&)            = delete;
    Egt4Pieces& operator=(Egt4Pieces const&) = delete;

    // Lends `bytes` bytes at `memory` (not owned); the step goes back to not started. Memory
    // smaller than the table is refused (debug assertion): the table then has no memory and
    // create() builds nothing. Returns true when the memory is taken.
    bool set_memory(unsigned char* memory, uint64_t bytes);
    // Not started again; owned memory is freed, lent memory is no longer touched.
    void clear();
    // One construction step, or the next `keys` keys of it (a step run in parts gives the same
    // bytes); 1 when the table is finished (or cannot be built), else 0. The step counter moves
    // on when a step's last key is done; the first step starts it at 0.
    int create(unsigned keys = table_bytes);

    bool busy() const { return m_step <= last_step; }
    bool ready() const { return m_step > last_step; }
    int step() const { return m_step; }
    bool has_memory() const { return m_table != nullptr; }
    unsigned size() const { return m_size; }
    int stm() const { return m_stm; }
    unsigned char operator[](unsigned key) const { return m_table[key]; }
    std::string const& name() const { return m_name; }
    piece_t piece1() const { return m_piece1; }
    piece_t piece2() const { return m_piece2; }
    uint64_t moves_made() const { return m_moves_made; }
    double seconds_in_create() const { return m_create_seconds; }
    unsigned timed_calls() const { return m_timed_calls; }

    // Key <-> position.
    void set_key(unsigned key);
    unsigned get_key() const;
    static unsigned get_mirror_key(unsigned key);
    static bool is_legal_key(unsigned key);

    // Rules of the current position.
    bool is_legal() const;
    void make_move(Move& m);
    void unmake_move(Move& m);
    void generate_moves(std::vector<Move>& moves) const;
    void generate_previous_moves(std::vector<Move>& moves) const;

    // Construction steps.
    void set_initial_eval(unsigned key);
    void set_initial_eval();
    // One whole retrograde pass of the current step; the step grows by one.
    void create_next();

    // Scores: current position (times the sign), a key, a FEN text.
    int eval() const;
    int eval(unsigned key) const;
    int eval(std::string const& fen_text);

    // Text forms, file form and checks.
    std::string fen() const;
    void fen(std::string const& fen_text);
    std::string get_key_str(unsigned key) const;
    std::string get_key_str() const { return get_key_str(get_key()); }
    std::string mate_in(int value);
    std::string stats() const;
    void save(std::string const& file) const;
    void load(std::string const& file);
    bool is_consistent();
    unsigned diff(Egt4Pieces const& other) const;
    bool operator==(Egt4Pieces const& other) const;
    bool operator!=(Egt4Pieces const& other) const { return !(*this == other); }

  private:
    template <int White> void generate_moves_for(std::vector<Move>& moves) const;
    template <int White> void generate_previous_moves_for(std::vector<Move>& moves) const;
    template <int White, class Add> void for_each_piece(Add&& add) const;
    BitBoard piece_attacks(int code, Square sq, BitBoard const& occupancy) const;
    bool pieces_attack(bool white, Square target) const;
    bool side_to_move_in_check() const;
    bool all_moves_lose();
    void retrograde_pass(unsigned first, unsigned end);
    void store(unsigned key, unsigned char value);
    void set_names();
    void check_pieces(char const* where, bool previous) const;
    static int score(unsigned char value);

    unsigned char* m_table = nullptr;
    Attacks const& m_attacks;
    bool m_owns     = true;
    unsigned m_size = table_bytes;
    int m_stm       = 1;
    BitBoard m_white_king, m_black_king, m_p1, m_p2;
    piece_t m_piece1, m_piece2;
    int m_sign = 1;
    int m_step = -1;
    // Where the step under way goes on (0 at a step's start), and whether it is the first one.
    unsigned m_cursor   = 0;
    bool m_initialising = false;
    std::string m_name;
    uint64_t m_moves_made = 0;
    std::chrono::steady_clock::time_point m_start;
    double m_create_seconds = 0.0;
    unsigned m_timed_calls  = 0;
    bool m_timing_open      = false;

    // Scratch lists of the construction, kept to avoid allocation per key.
    std::vector<Move> m_previous, m_next;
};
