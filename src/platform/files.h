// Files of the lab directory opened for the program's records and signals.
#pragma once
#include <cstdio>
#include <string>

// Opens a file with an fopen mode; null when it cannot be opened or is a
// directory (a path that ends in the directory separator names no file);
// errno then says why (EISDIR for a directory).
FILE* open_data_file(const std::string& path, const char* mode);
// Writes size bytes as the whole file through a temporary file (path +
// ".tmp") and a rename; false, with no temporary file left, on any error.
bool write_file_atomic(const std::string& path, const void* data, size_t size);
