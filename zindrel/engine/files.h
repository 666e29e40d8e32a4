// Files the engine opens by name.
#pragma once

#include <string>

// Opens the name with the open(2) flags given, never waiting on it, and keeps the descriptor
// only for a regular file; -1 when the name cannot be opened or names any other kind of file.
int open_regular_file(std::string const& name, int flags);
