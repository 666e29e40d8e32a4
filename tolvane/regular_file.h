// Opening files that must be regular files: never blocks on a pipe or reads a device.
#pragma once

#include <cstdio>

// Opens path for reading without waiting for a writer and keeps it only when it is a regular
// file (links followed); null for a missing file, a pipe, a device or a directory.
std::FILE* open_regular_file(const char* path, const char* mode);
