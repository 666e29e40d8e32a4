// Files the engine opens by name: the opening book and the logs of the "Debug" option.
#pragma once

#include <string>

// Opens the name with the open(2) flags given, never waiting on it, and keeps the descriptor
// only for a regular file; -1 when the name cannot be opened or names any other kind of file.
int open_regular_file(std::string const& name, int flags);

// A log file written a line at a time, straight to its descriptor.
class LogFile {
  public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(LogFile const&)            = delete;
    LogFile& operator=(LogFile const&) = delete;

    // Opens the name emptied when it is a regular file, or creates it when it does not exist; a
    // link, a directory or another kind of file leaves the log closed. Nothing while open.
    void open(std::string const& name);
    bool is_open() const { return m_fd >= 0; }
    void close();
    // Writes the line and a newline; nothing while closed, and a failed write is dropped.
    void write_line(std::string const& line);

  private:
    int m_fd = -1;
};
