// Duration, Timer and TimeManager: the stopwatch and the time limits of one search.
#include "time_manager.h"

#include <algorithm>

void Duration::seconds(float s) {
    m_seconds = static_cast<double>(static_cast<int64_t>(static_cast<double>(s) * 1000.0)) / 1000.0;
}

// Begins a lap; the total and lap count are kept.
void Timer::start() {
    m_stopped = false;
    m_start   = clock::now();
}

// Ends the running lap and adds it to the total.
void Timer::stop() {
    if (m_stopped) return;
    m_stopped = true;
    m_total += static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - m_start).count());
    ++m_count;
}

// Forgets all laps and stops; the start of the last lap is kept.
void Timer::reset() {
    m_total   = 0.0;
    m_count   = 0;
    m_stopped = true;
}

Duration Timer::total_time() {
    if (!m_stopped) {
        time_point now = clock::now();
        m_total += static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count());
        ++m_count;
        m_start = now;
    }
    return Duration(std::chrono::duration<double>(m_total / 1e9));
}

Duration Timer::average_time() const {
    if (m_count == 0) return Duration();
    return Duration(std::chrono::duration<double>(m_total / static_cast<double>(m_count) / 1e9));
}

// Time since the last lap began, running or not.
Duration Timer::running_time() const {
    return Duration(std::chrono::duration<double>(clock::now() - m_start));
}

// Back to the limits of no "go" at all; the lag and the side to move stay.
void TimeManager::reset() {
    m_movestogo = 999;
    m_mate      = 999999;
    m_wtime     = no_time;
    m_btime     = no_time;
    m_winc      = 0;
    m_binc      = 0;
    m_movetime  = no_time;
    m_infinite  = false;
    m_pondering.store(false);
    m_clock.reset();
}

// Starts measuring the search from zero.
void TimeManager::start() {
    m_clock.reset();
    m_clock.start();
}

// The clock's share per move: (own + n x inc) / (n + 2), unsigned 64-bit.
uint64_t TimeManager::per_move() const {
    uint64_t n       = static_cast<uint64_t>(static_cast<int64_t>(m_movestogo));
    uint64_t divisor = n + 2;
    if (divisor == 0) return 0;
    return (own_time() + n * own_inc()) / divisor;
}

uint64_t TimeManager::soft_budget() const {
    uint64_t n   = static_cast<uint64_t>(static_cast<int64_t>(m_movestogo));
    uint64_t per = per_move();
    return std::min(per + (per * n) / 40 - per / 2, clock_cap());
}

uint64_t TimeManager::hard_limit() const {
    uint64_t n   = static_cast<uint64_t>(static_cast<int64_t>(m_movestogo));
    uint64_t per = per_move();
    return std::min(2 * ((per / 2) * n / 40 + (per - per / 4)), clock_cap());
}

uint64_t TimeManager::clock_cap() const {
    uint64_t own  = own_time();
    uint64_t inc  = own_inc();
    uint64_t n    = m_movestogo > 1 ? static_cast<uint64_t>(m_movestogo) : 1;
    uint64_t rest = inc < reply_time ? (n - 1) * (reply_time - inc) : 0;
    uint64_t held = reply_margin + rest;
    return own > held ? own - held : 0;
}

uint64_t TimeManager::check_interval() const {
    return short_clock() ? 256 : 16384;
}

int TimeManager::check_ply() const {
    return short_clock() ? 0 : 3;
}

// True once the hard limit (or the move time less the lag) has passed after e ms.
bool TimeManager::time_to_move(uint64_t e) const {
    if (m_infinite || m_pondering.load()) return false;
    if (m_movetime == 0) return false;
    // A move time at or below the lag uses half of itself instead of wrapping.
    int64_t left    = static_cast<int64_t>(m_movetime) - static_cast<int64_t>(m_lag);
    uint64_t finish = left > 0 ? static_cast<uint64_t>(left) : m_movetime / 2;
    if (finish <= e) return true;
    if (m_movetime != no_time) return false;
    return hard_limit() < e;
}

// Percent of the move time or of the soft budget used after e ms; 100 when the budget is 0.
int TimeManager::percentage(uint64_t e) const {
    int64_t x = static_cast<int32_t>(static_cast<uint32_t>(e) * 100u);
    if (m_infinite || m_pondering.load()) return 0;
    if (m_movetime >= 1 && m_movetime < no_time)
        return static_cast<int>(x / static_cast<int64_t>(m_movetime));
    uint64_t soft = soft_budget();
    if (soft == 0) return 100;
    return static_cast<int>(x / static_cast<int64_t>(soft));
}

// Milliseconds left of the move time or of the own clock after e ms, as a signed 32-bit value.
int TimeManager::remaining_time(uint64_t e) const {
    uint64_t e32   = static_cast<uint32_t>(e);
    uint64_t total = m_movetime != no_time ? m_movetime : own_time();
    return static_cast<int32_t>(static_cast<uint32_t>(total - e32));
}
