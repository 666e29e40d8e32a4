// ConsoleInput: the input thread's body, reading standard input into the console-side queue.
#pragma once

#include "communicator.h"

class ConsoleInput {
  public:
    explicit ConsoleInput(Communicator& console) : count(0), m_console(console) {}
    // Reads lines until "quit"; the end of input or a read error counts as "quit".
    void operator()();

    int count;

  private:
    Communicator& m_console;
};
