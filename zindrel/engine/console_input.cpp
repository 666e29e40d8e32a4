// ConsoleInput: line reader of the input thread.
#include "console_input.h"

#include <iostream>
#include <string>

void ConsoleInput::operator()() {
    std::string line;
    while (line != "quit") {
        line.clear();
        if (!std::getline(std::cin, line)) line = "quit";
        // A line ending of two characters leaves a carriage return behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++count;
        if (count > 2000000000) line = "quit";
        if (!line.empty()) m_console.to_engine(line);
    }
}
