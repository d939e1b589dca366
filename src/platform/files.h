// Files of the lab directory opened for the program's records and signals.
#pragma once
#include <cstdio>
#include <string>

// Opens a file with an fopen mode; null when it cannot be opened or is a
// directory (a path that ends in the directory separator names no file).
FILE* open_data_file(const std::string& path, const char* mode);
