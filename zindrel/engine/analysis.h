// Analysis: the search of zindrel: node searches, move ordering, extensions and pruning.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "chess_position.h"
#include "evaluation.h"
#include "move.h"
#include "move_generator.h"
#include "principal_variation.h"
#include "search_tables.h"
#include "tables.h"
#include "time_manager.h"

// The exchange sort by class (0 to no_xmove_t) one position at a time: place(i) puts at i the
// move that the full exchange scans put there, once the places before i are done. The moves of a
// list keep their classes while it is in use.
class ClassSort {
  public:
    explicit ClassSort(MoveList& list);
    // The moves at i and after hold a known count of each class, so the scan of i stops once
    // the move at i has the smallest class among them: no later exchange can happen.
    void place(int i) {
        int const n = m_list.size();
        while (m_count[m_smallest] == 0) ++m_smallest;
        for (int j = i + 1; j < n && m_list[i].xcode() > m_smallest; ++j)
            if (m_list[j].xcode() < m_list[i].xcode()) std::swap(m_list[i], m_list[j]);
        --m_count[m_list[i].xcode()];
    }

  private:
    MoveList& m_list;
    int m_count[no_xmove_t + 1];
    unsigned m_smallest;
};

// Late-move and futility pruning in a null-window node: the tests that depend on the node
// (depth, ply, check, static score e, alpha) are made once, and only quiet normal moves without
// check are ever pruned.
class Pruning {
  public:
    Pruning(int depth, int ply, bool in_check, int e, int alpha);
    // Whether move m at index i of the node's list is pruned.
    bool operator()(Move const& m, int i) const {
        return m_active && m.capture_id() == 0 && m.code() == normal_move && !m.check() &&
               (i >= m_late_from || m_futile);
    }

  private:
    static constexpr int never = 1 << 30; // no index is late
    int m_late_from;
    bool m_futile;
    bool m_active;
};

// Requests to the search thread.
enum action_t : int { no_action = 0, start_search = 1, stop_search = 2 };

class Analysis {
  public:
    static constexpr int mate_score    = 30000; // a mate given at ply p scores mate_score - p
    static constexpr int infinity      = 32000; // the full window
    static constexpr int tt_mate       = 29897; // stored and read mate scores lie beyond this
    static constexpr int decisive_eval = 29898; // a static score beyond this ends the node
    static constexpr int max_ply       = 101;
    static constexpr uint64_t no_limit = uint64_t(1) << 62;

    Analysis(ChessPosition& position, Tables& tables);
    Analysis(Analysis const&)            = delete;
    Analysis& operator=(Analysis const&) = delete;

    // Node searches; scores in centipawns from the side to move's view.
    int pv_search(int const& depth, int alpha, int beta, PrincipalVariation& pv);
    int nullwindow_search(int depth, int alpha, int beta);
    int quiescence(int alpha, int beta, int qdepth);
    int nullmove_search(int depth, int alpha, int beta);
    bool nullmove_allowed() const;

    // Move ordering (the hash move first, then by class).
    void localsort(MoveList& list, int depth, bool pv, Move hash);
    // Sorts by class (0 to no_xmove_t): each position takes the smaller classes found after it
    // by exchange.
    static void exchange_sort(MoveList& list);
    void iidsort(MoveList& list, int depth, int alpha, int beta);
    int see(Move const& m);
    int see(Square s);
    // Late-move and futility pruning of move i of a null-window node with static score e: only
    // quiet normal moves without check, never in check.
    static bool pruned(Move const& m, int i, int depth, int ply, bool in_check, int e, int alpha);
    // Late-move reduction of move i of a node of depth d (principal-variation or null-window).
    int reduction(Move const& m, int i, int depth, int ext, bool pv) const;
    // Extra plies for the child of m (0, 1 or 2).
    int extend(MoveList const& list, Move const& m);

    // Plausibility of a stored move: a piece of the side to move leaves its square, the enemy
    // king is not the target.
    bool is_legal(TTmove const& m) const;
    void put_in_tt(bound_t bound, int depth, int score, Move move, unsigned char date);

    // Moves on the position with the search's bookkeeping (ply, piece-square sums, mate threats).
    void make_move(Move const& m);
    void unmake_move(Move const& m);
    void make_nullmove();
    void unmake_nullmove();
    // Counts a node, or stops the search when the clock or the node limit says so.
    void new_node();

    // Fresh per-search state: clocks started, counters zeroed, history decayed, killers cleared,
    // date advanced.
    void prepare_search();
    // One root search at a fixed depth after prepare_search(); the main line ends in root_line().
    int fixed_depth_search(int depth);
    // Keeps the root moves named by the search moves (at ply 0 only).
    void select_searchmoves(MoveList& list) const;

    // Control and limits.
    void set_action(action_t a) { m_action.store(a); }
    int get_action() const { return m_action.load(); }
    void set_nodes(uint64_t n) { m_node_limit = n; }
    void reset_max_nodes() { m_node_limit = no_limit; }
    // A root restriction: the transposition table is cleared, then the moves are kept.
    void set_searchmoves(std::vector<Move> const& moves);
    // No root restriction (the table is left alone).
    void clear_searchmoves() { m_searchmoves.clear(); }
    void set_iteration(int i) { m_iteration.store(i); }
    void clear_killer() { m_tables.killer.clear(); }
    void clear_history() {
        m_tables.history.clear();
        m_tables.counter.clear();
    }

    // Results and tables.
    int get_iteration() const { return m_iteration.load(); }
    int get_seldepth() const { return m_seldepth.load(); }
    uint64_t get_node_count() const { return m_nodes.load(); }
    void add_node_count(uint64_t n) { m_nodes.fetch_add(n); }
    void clear_node_count() { m_nodes.store(0); }
    uint64_t get_leaf_count() const { return m_leaves; }
    int ply() const { return m_ply; }
    int eval() const { return m_score; }
    Move best_move() const { return m_best_move; }
    PrincipalVariation const& root_line() const { return m_root_line; }
    // Copies of the result lines and of the first line, taken under the result-line mutex.
    MultiPV mpv() const;
    PrincipalVariation pv() const;
    TimeManager& time_manager() { return m_time; }
    SearchTables& search_tables() { return m_tables; }
    HistoryTable& historytable() { return m_tables.history; }
    CounterMove& countermove() { return m_tables.counter; }
    Evaluation& evaluation() { return m_evaluation; }
    ChessPosition& chessposition() { return m_position; }
    int static_eval() { return m_evaluation.static_eval(); }

  private:
    // The classes of localsort without the sort.
    void classify(MoveList& list, int depth, bool pv, Move hash);
    bool mate_distance_bounds(int& alpha, int& beta, int& result) const;
    int horizon(int alpha, int beta);
    // Bucket record of the current key, or nullptr.
    TTrecord const* probe() const;
    int mate_attack_class(Move const& m, int depth);
    template <int stm> void generate(movetable& mt);
    void generate(movetable& mt);
    Move previous_move(int back) const;
    // Time may end the search: always but on the clock in its first iteration.
    bool time_may_stop() const {
        return m_iteration.load(std::memory_order_relaxed) > 1 || !m_time.on_clock();
    }

    ChessPosition& m_position;
    Tables& m_tables_ref;
    TranspositionTable& m_tt;
    MoveGenerator m_generator;
    LmrTable const& m_lmr;
    SearchTables m_tables;
    Evaluation m_evaluation;
    PrincipalVariation m_root_line;
    TimeManager m_time;
    Timer m_search_clock;
    std::atomic<int> m_action{no_action};
    std::atomic<int> m_status{0};
    std::atomic<int> m_iteration{0};
    int m_ply = 0;
    std::atomic<int> m_seldepth{0};
    unsigned char m_date = 0;
    std::atomic<uint64_t> m_nodes{0};
    int m_mate_attacks    = 0;
    uint64_t m_leaves     = 0;
    uint64_t m_node_limit = no_limit;
    uint64_t m_clock_mask = 16383; // nodes between two looks at the clock, less one
    int m_clock_ply       = 3;     // the least ply that looks
    std::vector<Move> m_searchmoves;
    int m_score      = 0;
    Move m_best_move = Move();

  protected:
    // The result lines: written by the root search and read as copies, both under the mutex.
    MultiPV m_lines;
    mutable std::mutex m_line_mutex;
};
