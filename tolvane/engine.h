// Program entry: command-line pairs, the wait for the protocol word, and shutdown.
#pragma once

// Stores the known name/value pairs of argv into command_line_settings.
void parse_command_line(int argc, char** argv);
// Seeds rand, waits for the protocol word and runs that front end; returns the exit status.
int run_engine();
// Releases bitbases, tablebases, book and hash tables.
void shutdown_engine();
