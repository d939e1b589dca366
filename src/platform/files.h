// Files of the lab directory opened for the program's records and signals.
#pragma once
#include <cstdio>
#include <string>

// Opens a file for reading with an fopen mode ("rb", "r+b"); null when it
// cannot be opened or is not a regular file (a directory, a FIFO, a device:
// refused at once); errno then says why (EISDIR for a directory, ENODEV for
// any other file that is not a regular one).
FILE* open_data_file(const std::string& path, const char* mode);
