// Duration, Timer and TimeManager: the stopwatch and the time limits of one search.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A length of time in seconds, held as a double.
class Duration {
  public:
    Duration() = default;
    explicit Duration(std::chrono::duration<double> const& d) : m_seconds(d.count()) {}

    Duration& operator+=(Duration const& o) {
        m_seconds += o.m_seconds;
        return *this;
    }
    Duration& operator-=(Duration const& o) {
        m_seconds -= o.m_seconds;
        return *this;
    }
    bool operator==(Duration const& o) const { return m_seconds == o.m_seconds; }
    bool operator!=(Duration const& o) const { return m_seconds != o.m_seconds; }

    // Truncated whole counts of the unit.
    uint64_t nanoseconds() const { return static_cast<uint64_t>(m_seconds * 1e9); }
    uint64_t microseconds() const { return static_cast<uint64_t>(m_seconds * 1e6); }
    uint64_t milliseconds() const { return static_cast<uint64_t>(m_seconds * 1000.0); }
    uint64_t centiseconds() const { return milliseconds() / 10; }
    uint64_t seconds() const { return milliseconds() / 1000; }
    uint64_t minutes() const { return milliseconds() / 60000; }

    // Setters; seconds(float) keeps millisecond precision (the rest is truncated).
    void nanoseconds(uint64_t n) { m_seconds = static_cast<double>(n) / 1e9; }
    void milliseconds(uint64_t n) { m_seconds = static_cast<double>(n) / 1000.0; }
    void centiseconds(uint64_t n) { m_seconds = static_cast<double>(n * 10) / 1000.0; }
    void minutes(uint64_t n) { m_seconds = static_cast<double>(n * 60); }
    void seconds(float s);

    double count() const { return m_seconds; }

  private:
    double m_seconds = 0.0;
};

inline Duration operator+(Duration a, Duration const& b) {
    return a += b;
}
inline Duration operator-(Duration a, Duration const& b) {
    return a -= b;
}

// Accumulating stopwatch: every finished lap adds to the total.
class Timer {
  public:
    using clock      = std::chrono::steady_clock;
    using time_point = clock::time_point;

    Timer() = default;

    void start();
    void stop();
    void reset();
    // Time of all laps; a running stopwatch finishes its lap and starts the next one.
    Duration total_time();
    Duration average_time() const;
    Duration running_time() const;
    bool stopped() const { return m_stopped; }
    uint64_t count() const { return m_count; }

  private:
    time_point m_start{};
    double m_total   = 0.0; // nanoseconds of the finished laps
    uint64_t m_count = 0;
    bool m_stopped   = true;
};

// Time limits of one search, filled from "go" and asked by the search thread.
class TimeManager {
  public:
    static constexpr uint64_t no_time = uint64_t(1) << 40; // no value given

    TimeManager() = default;

    void reset();
    void start();

    void set_wtime(uint64_t t) { m_wtime = clock_value(t); }
    void set_btime(uint64_t t) { m_btime = clock_value(t); }
    void set_winc(uint64_t t) { m_winc = clock_value(t); }
    void set_binc(uint64_t t) { m_binc = clock_value(t); }
    void set_movetime(uint64_t t) { m_movetime = t == 0 ? 1 : t; }
    void set_movestogo(int n) { m_movestogo = n > 0 ? n : 30; }
    void set_mate(int n) { m_mate = n; }
    void set_lag(int ms) { m_lag = ms; }
    void set_infinite(bool b) { m_infinite = b; }
    void set_pondering(bool b) { m_pondering.store(b); }
    void set_white_to_move(bool b) { m_white_to_move = b; }

    int movestogo() const { return m_movestogo; }
    int mate() const { return m_mate; }
    int lag() const { return m_lag; }
    uint64_t wtime() const { return m_wtime; }
    uint64_t btime() const { return m_btime; }
    uint64_t winc() const { return m_winc; }
    uint64_t binc() const { return m_binc; }
    uint64_t movetime() const { return m_movetime; }
    bool infinite() const { return m_infinite; }
    bool pondering() const { return m_pondering.load(); }
    bool white_to_move() const { return m_white_to_move; }

    // Milliseconds that an answer may cost beyond the search's own clock (the 5 ms loops
    // between "go" and "bestmove", and the first iteration): the most seen through a pipe,
    // natively and under emulation with the cores busy, and what one costs as a rule.
    static constexpr uint64_t reply_margin = 150;
    static constexpr uint64_t reply_time   = 30;
    // A hard limit below this (ms) has the search look at the clock often.
    static constexpr uint64_t short_limit = 1000;

    // Budgets of the clock in ms (used when no movetime is given); neither goes beyond
    // clock_cap().
    uint64_t soft_budget() const;
    uint64_t hard_limit() const;
    // The limits come from the clock (no movetime given).
    bool on_clock() const { return m_movetime == no_time; }
    // The own clock less the margin of this answer and the reply time of each later move of
    // the control that its increment does not pay for; 0 when nothing is left.
    uint64_t clock_cap() const;
    // A clocked search that must answer after its first iteration.
    bool first_iteration_only() const {
        return on_clock() && !m_infinite && !pondering() && clock_cap() == 0;
    }
    // Nodes between two looks at the clock (a power of two) and the least ply that looks.
    uint64_t check_interval() const;
    int check_ply() const;

    // The three questions of the search; each takes a lap of the clock.
    bool time_to_move() { return time_to_move(elapsed()); }
    int percentage() { return percentage(elapsed()); }
    int remaining_time() { return remaining_time(elapsed()); }

    // The same answers for a given elapsed time in ms.
    bool time_to_move(uint64_t e) const;
    int percentage(uint64_t e) const;
    int remaining_time(uint64_t e) const;

    Timer& clock() { return m_clock; }
    // Whole milliseconds since start(); takes a lap.
    uint64_t elapsed() { return m_clock.total_time().milliseconds(); }

  private:
    uint64_t own_time() const { return m_white_to_move ? m_wtime : m_btime; }
    uint64_t own_inc() const { return m_white_to_move ? m_winc : m_binc; }
    uint64_t per_move() const;
    // A clocked search whose hard limit is below short_limit.
    bool short_clock() const { return on_clock() && hard_limit() < short_limit; }
    // A negative value widened to 64 bits (top bit set) counts as 0.
    static uint64_t clock_value(uint64_t t) { return (t >> 63) != 0 ? 0 : t; }

    int m_movestogo     = 999;
    int m_mate          = 999999;
    int m_lag           = 200;
    uint64_t m_wtime    = no_time;
    uint64_t m_btime    = no_time;
    uint64_t m_winc     = 0;
    uint64_t m_binc     = 0;
    uint64_t m_movetime = no_time;
    bool m_infinite     = false;
    std::atomic<bool> m_pondering{false};
    bool m_white_to_move = true;
    Timer m_clock;
};
