// Engine: the UCI front end behind the main loop.
#pragma once

#include <fstream>
#include <string>

#include "communicator.h"
#include "tables.h"

class Engine {
  public:
    Engine(Communicator& communicator, std::ofstream& uci_log);
    Engine(Engine const&)            = delete;
    Engine& operator=(Engine const&) = delete;

    // Executes every command line waiting in the engine side's queue.
    void from_console();
    // Collects results and queues output lines.
    void to_console();

  private:
    Communicator& m_communicator;
    Tables m_tables;
    std::ofstream& m_uci_log;
    std::string m_command;
};
