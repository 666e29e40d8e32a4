// SearchThread: the search thread's body, iterative deepening, the root search with its extra
// result lines and endgame-table work, limited strength and the search's control interface.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "analysis.h"
#include "egt4pieces.h"
#include "files.h"
#include "principal_variation.h"

class SearchThread : public Analysis {
  public:
    enum status_t : int { idle = 0, thinking = 1, finished = 2 };
    static constexpr int maximum_depth = 101;

    SearchThread(ChessPosition& position, Tables& tables);

    // The search thread's body: waits for start requests until quit() is called.
    void operator()();
    // Asks the thread to search and returns once it has taken the request (status thinking or
    // already finished).
    void start();
    // Asks a running search to stop and waits until it has.
    void stop();
    void quit() { m_quit.store(true); }
    int get_status() const { return m_status.load(); }
    void set_status(int s) { m_status.store(s); }

    // One whole search; also run directly on the main thread by "bench".
    void iterative_search();
    // One root search at the given depth and window (endgame tables, main line, extra lines).
    int root_search(int depth, int alpha, int beta);

    // Position set-up: refused while thinking; evaluation sums rebuilt, time limits reset.
    void init();
    // Limits back to their defaults.
    void reset();
    // A new game: transposition table, killers, history and counter moves cleared, no nodes.
    void clear();
    void clear_hash() { m_tt.clear(); }
    void set_id(int id) { m_id = id; }
    int id() const { return m_id; }

    // Limits. Clock values are milliseconds as "go" gives them; negative ones count as 0.
    void set_wtime(int t) { time_manager().set_wtime(widen(t)); }
    void set_btime(int t) { time_manager().set_btime(widen(t)); }
    void set_winc(int t) { time_manager().set_winc(widen(t)); }
    void set_binc(int t) { time_manager().set_binc(widen(t)); }
    // Below 1 becomes 30; the side whose clock counts is taken from the position.
    void set_movestogo(int n);
    // Below 1 becomes 1.
    void set_movetime(int t) { time_manager().set_movetime(t > 0 ? uint64_t(t) : 1); }
    void set_lag(int ms) { time_manager().set_lag(ms); }
    void set_infinite(bool on) { time_manager().set_infinite(on); }
    void set_pondering(bool on) { time_manager().set_pondering(on); }
    // The ponder search goes on under the clock.
    void ponderhit() { time_manager().set_pondering(false); }
    void set_depth(int d) { m_depth_limit = d; }
    // A mate limit is a depth limit in plies.
    void set_mate(int plies) { m_depth_limit = plies; }
    int depth_limit() const { return m_depth_limit; }
    void set_max_nodes(uint64_t n) { set_nodes(n); }
    void set_multipv(unsigned n);
    int multipv() const { return m_multipv; }
    void set_max_threads(unsigned n) { m_max_threads = n == 0 ? 1 : (n > 2 ? 2 : n); }
    void set_aspiration(bool on) { m_aspiration = on; }
    void set_uci_limitstrength(bool on);
    void set_uci_elo(int e);
    bool limited_strength() const { return m_limited; }
    int elo() const { return m_elo; }
    int depth_cap() const { return m_depth_cap; }
    int noise_margin() const { return m_noise; }
    // The wait of limited strength applies only to searches on a clock or a move time.
    void set_timed(bool on) { m_timed = on; }
    void set_log(bool on);

    // Results.
    Move pondermove() const { return m_ponder_move; }
    Move search_best_move() const { return m_result_move; }
    int search_score() const { return m_result_score; }
    float get_ebf() const { return m_ebf; }
    uint64_t get_running_time() const;
    int get_hashfull() const { return m_tt.hashfull(m_date_copy); }
    unsigned char date() const { return m_date_copy; }
    // Endgame tables (for tests and the Engine's Hash changes).
    Egt4Pieces& kbnk() { return m_kbnk; }
    Egt4Pieces& kqkr() { return m_kqkr; }
    // Both tables dropped and the reserved area given back (its bytes zeroed).
    void release_endgame_tables();

  private:
    static uint64_t widen(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }
    void endgame_tables();
    void extra_lines(int depth, Move best);
    void take_result();
    void limited_strength_wait();

    TranspositionTable& m_tt;
    MoveGenerator m_root_generator;
    Egt4Pieces m_kbnk;
    Egt4Pieces m_kqkr;
    std::atomic<int> m_request{no_action};
    std::atomic<int> m_status{idle};
    std::atomic<bool> m_quit{false};
    std::atomic<int64_t> m_started_ns{0}; // steady clock at the search's start
    unsigned m_max_threads    = 1;
    int m_depth_limit         = maximum_depth;
    int m_multipv             = 1;
    bool m_aspiration         = true;
    bool m_limited            = false;
    bool m_timed              = false;
    int m_elo                 = 2000;
    int m_depth_cap           = 102;
    int m_noise               = 0;
    float m_ebf               = 0.0f;
    unsigned char m_date_copy = 0;
    Move m_result_move;
    Move m_ponder_move;
    int m_result_score = 0;
    int m_id           = 0;
    bool m_log_on      = false;
    // Longest endgame-table slice so far, in ms: no slice starts unless it would end in time.
    double m_longest_slice_ms = 0.0;
    LogFile m_log;
};
