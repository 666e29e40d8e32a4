// Engine: command dispatch (start-up subset: "isready" and "quit").
#include "engine.h"

#include <sstream>

Engine::Engine(Communicator& communicator, std::ofstream& uci_log)
    : m_communicator(communicator), m_uci_log(uci_log) {}

void Engine::from_console() {
    for (m_command = m_communicator.from_interface(); !m_command.empty();
         m_command = m_communicator.from_interface()) {
        std::istringstream words(m_command);
        std::string word;
        words >> word;
        if (word == "isready") m_communicator.to_interface("readyok");
        // "quit" has no search to stop yet; other words name no command.
    }
}

void Engine::to_console() {}
