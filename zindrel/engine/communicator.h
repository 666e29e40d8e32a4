// Communicator: the two string queues between the interface side and the engine side.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "files.h"

class Communicator {
  public:
    Communicator();
    ~Communicator();
    Communicator(Communicator const&)            = delete;
    Communicator& operator=(Communicator const&) = delete;

    // Appends a line to the interface-to-engine queue.
    void to_engine(std::string line);
    // Oldest line of the interface-to-engine queue; empty when there is none.
    std::string from_interface();
    // Appends a line to the engine-to-interface queue.
    void to_interface(std::string line);
    // Oldest line of the engine-to-interface queue; empty when there is none.
    std::string from_engine();

    void lock_interface_to_engine() { m_to_engine_mutex.lock(); }
    void unlock_interface_to_engine() { m_to_engine_mutex.unlock(); }
    void lock_engine_to_interface() { m_to_interface_mutex.lock(); }
    void unlock_engine_to_interface() { m_to_interface_mutex.unlock(); }
    void set_id(int id) { m_id = id; }
    int id() const { return m_id; }
    // Empties both queues.
    void clear();
    // Switches the log; on opens "comm_<id>.log".
    void set_log(bool on);

  private:
    void log(char const* tag, std::string const& line);

    int m_id;
    bool m_log_on;
    LogFile m_log;
    std::mutex m_to_engine_mutex;
    std::mutex m_to_interface_mutex;
    std::deque<std::string> m_to_engine;
    std::deque<std::string> m_to_interface;
};
