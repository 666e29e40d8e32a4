// Evaluation: the static evaluation of a position, its features, weights and report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "attacks.h"
#include "files.h"
#include "large_pages.h"
#include "material.h"
#include "mobility.h"
#include "move.h"
#include "pawn_hash.h"
#include "piece_square_tables.h"
#include "weights.h"

class ChessPosition;
class Tables;

// One per search. It reads the shared position; the piece-square sums follow the moves made
// through make_move / unmake_move, and everything else is recomputed by each static_eval().
// Features are from White's point of view; sets are indexed 0 White, 1 Black.
class Evaluation {
  public:
    Evaluation(ChessPosition const& position, Tables& tables);
    ~Evaluation();
    Evaluation(Evaluation const&)            = delete;
    Evaluation& operator=(Evaluation const&) = delete;

    // Centipawns from the side to move's point of view.
    int static_eval();
    // The same value for the search. A position evaluated a short while before, with the same
    // placement, castling rights and piece-square sums (compared in full), is answered from a
    // small table of results; the passed pawns and king battlefields are then those of the
    // result, while the features stay those of the last evaluation worked out in full.
    int search_eval();
    // Rebuilds the piece-square sums from the board.
    void init();
    // Keep the piece-square sums in step with the position's own make / unmake.
    void make_move(Move const& m) { m_pst.make_move(m); }
    void unmake_move(Move const& m) { m_pst.unmake_move(m); }
    // Starts loading the pawn table's slot of the structure that m, made on the position, led
    // to, when m moved or took a pawn: the table lies beyond the first levels of the cache, and
    // the node's work before its evaluation hides much of the wait.
    void prefetch(Move const& m) const;
    void clear() {}
    // Opens ("eval_log.log", truncated) or closes the log.
    void set_log(bool on);

    // The weighted terms of the last static_eval(), one line per feature, and their total.
    std::string report() const;
    std::string stats() const;

    // Features of the last evaluation.
    int material() const { return static_cast<int>(m_features[f_material]); }
    int mobility() const { return static_cast<int>(m_features[f_mobility]); }
    int king_safety() const { return static_cast<int>(m_features[f_king_attack]); }
    // Both sides' passed pawns and the king battlefields of the last evaluation.
    BitBoard passed_pawns() const { return m_last.passed; }
    BitBoard const& white_king_battlefield() const { return m_last.battlefield[0]; }
    BitBoard const& black_king_battlefield() const { return m_last.battlefield[1]; }
    Mobility const& mobility_sets() const { return m_mobility; }
    int distance_between(Square const& a, Square const& b) const { return m_distance(a, b); }
    int distance_between(Square const& a, BitBoard const& b) const { return m_distance(a, b); }
    std::string fen() const;
    float total() const { return m_total; }
    float feature(int i) const { return m_features[i]; }

    std::vector<float>* weight_mg_vector() { return m_weight.mg_vector(); }
    std::vector<float>* weight_eg_vector() { return m_weight.eg_vector(); }
    std::vector<float>* variable_vector() { return &m_features; }

    // Single steps of static_eval().
    int compute_phase();
    void compute_material();
    void compute_space();
    void compute_mobility();
    void compute_pst();
    void compute_pawn_eval();
    void compute_development();
    void compute_king_safety();
    void compute_king_activity();
    void compute_pinned_pieces();
    void compute_opposite_colored_bishops();

    // Special endings, White's point of view; they read the weighted total of this evaluation.
    int KQK() const;
    int KRK() const;
    int KNNK() const;
    int KBBK() const;
    int KBNK() const;
    int KPK() const;
    int KBPK() const;
    int KRPKR() const;
    int KQKR() const;

  private:
    // Makes a pawn record the current one and takes its counts as features.
    void take_pawn_record(PHTrecord const* r);
    // Passed-pawn value of one colour (0 White, 1 Black) after piece and king terms.
    int passed_pawn_value(int colour) const;
    // The recogniser for the position's material, or nothing (returns false).
    bool recognise(int& result) const;
    // What an evaluation leaves besides its features: the sum of every term but the side to
    // move's, the phase, the draw divisor's feature, and the sets that extend() reads.
    struct Outcome {
        float partial, phase, endgame, opposite_bishops;
        BitBoard passed;
        std::array<BitBoard, 2> battlefield;
    };
    // One result of the search's table, in two cache lines. Its inputs are what the features
    // depend on besides the side to move: the placement (both colours' pieces, then the pawns,
    // knights, bishops, rooks and queens of both; the kings are the rest), the piece-square sums
    // of each kind for both colours (middle game, endgame; bit for bit, as they carry the
    // rounding of their own history) and the castling rights. An unused slot holds no pieces and
    // fits no position. The outcome's endgame fraction follows from its phase, the battlefields
    // from the kings' squares.
    struct alignas(64) Result {
        std::array<BitBoard, 7> sets;
        std::array<float, 12> pst;
        uint32_t rights;
        float partial, phase, opposite_bishops; // the outcome
        BitBoard passed;
    };
    static_assert(sizeof(Result) == 128, "a result fills two cache lines, with no padding");
    // The inputs are the bytes before the outcome.
    static constexpr std::size_t input_bytes  = offsetof(Result, partial);
    static constexpr std::size_t result_slots = 8192;
    // Every feature and the sums of their terms but the side to move's.
    void compute_all();
    // The evaluation of an outcome for the side to move (side to move's term, draw divisor,
    // special endings).
    int finish(Outcome const& o);
    // The end of finish() for a material that a recogniser may know.
    __attribute__((noinline)) int finish_special();
    // The key of the position without the side to move, which chooses the slot.
    uint64_t result_key() const;
    // The inputs of the current position.
    void inputs(Result& in) const;

    ChessPosition const& m_position;
    PawnHashTable m_pawn_hash;
    Material m_material;
    PieceSquareTables m_pst;
    Mobility m_mobility;
    Distance m_distance;
    PHTrecord m_pawnless; // the record of a board without pawns (pawn key 0)
    // The pawn record of the last evaluated pawn structure, and those used before it, most
    // recent first. Each is m_pawnless or a slot of the pawn table; a slot changes only by a
    // store, and is then found by its new key.
    PHTrecord const* m_pawn;
    std::array<PHTrecord const*, 8> m_recent;
    Weight m_weight;
    std::vector<float> m_features;
    bool m_log_on;
    LogFile m_log;
    uint64_t m_total_evals;
    uint64_t m_missed_pht_reads;
    float m_phase;
    float m_endgame;
    // The phase of n hundred of non-pawn material (each count of the signature is at most 15).
    std::array<float, 3 * 60 + 5 * 30 + 9 * 30 + 1> m_phase_of{};
    // The material signature whose count of hundreds was worked out last (the bare kings, 0,
    // count 0).
    uint64_t m_phase_signature = 0;
    int m_phase_hundreds       = 0;
    std::array<int, 2> m_shield;
    float m_total;
    uint64_t m_side_key; // the key term of White to move
    // The outcome of the last evaluation, and the search's table of results (a power of two
    // of slots, one per key, a new result replacing the old).
    Outcome m_last{};
    std::vector<Result, LargePageAllocator<Result>> m_results;
    // The top 16 bits of the key of each slot's result (0 while unused): a slot whose tag
    // differs holds another position, and is not read. A fitting tag still needs the inputs
    // (positions of other keys can share it, and the result depends on the inputs alone).
    std::array<uint16_t, result_slots> m_tags{};
};
