// Communicator: queue operations, each under its own mutex.
#include "communicator.h"

#include <chrono>

// The low 9 bits of the clock count, 0 to 511, serve only to name the log file opened by set_log.
Communicator::Communicator()
    : m_id(static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0x1FF)),
      m_log_on(false) {}

Communicator::~Communicator() = default;

void Communicator::log(char const* tag, std::string const& line) {
    // Empty lines are not logged, so a pop from an empty queue leaves no trace.
    if (m_log_on && !line.empty()) {
        m_log.write_line(tag + line);
    }
}

namespace {
// Appends a line to a queue under its mutex.
void push(std::mutex& m, std::deque<std::string>& q, std::string const& line) {
    std::lock_guard<std::mutex> lock(m);
    q.push_back(line);
}
// Removes and returns the oldest line of a queue under its mutex; empty when there is none.
std::string pop(std::mutex& m, std::deque<std::string>& q) {
    std::lock_guard<std::mutex> lock(m);
    if (q.empty()) return std::string();
    std::string line = std::move(q.front());
    q.pop_front();
    return line;
}
} // namespace

// Lines queued here are taken oldest first by from_interface; to_interface and from_engine pair up
// the same way on the other queue.
void Communicator::to_engine(std::string line) {
    push(m_to_engine_mutex, m_to_engine, line);
    log("Communicator::to_engine       ", line);
}

std::string Communicator::from_interface() {
    std::string line = pop(m_to_engine_mutex, m_to_engine);
    log("Communicator::from_interface  ", line);
    return line;
}

void Communicator::to_interface(std::string line) {
    push(m_to_interface_mutex, m_to_interface, line);
    log("Communicator::to_interface    ", line);
}

std::string Communicator::from_engine() {
    std::string line = pop(m_to_interface_mutex, m_to_interface);
    log("Communicator::from_engine     ", line);
    return line;
}

// Each queue is cleared under its own mutex in turn, so the two mutexes are never held together,
// and a line can still reach the engine queue between the two clears.
void Communicator::clear() {
    {
        std::lock_guard<std::mutex> lock(m_to_interface_mutex);
        m_to_interface.clear();
    }
    std::lock_guard<std::mutex> lock(m_to_engine_mutex);
    m_to_engine.clear();
}

void Communicator::set_log(bool on) {
    m_log_on = on;
    // Turning logging off only stops the writes in log; nothing here closes the file.
    if (on) m_log.open("comm_" + std::to_string(m_id) + ".log");
}
