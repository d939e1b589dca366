// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the lab directory opened for the program's records and signals.
#pragma once
#include <cstdio>
#include <string>

// Opens a file for reading with an fopen mode ("rb", "r+b"); null when it
// cannot be opened or is not a regular file (a directory, a FIFO, a device:
// refused at once); errno then says why (EISDIR for a directory, ENODEV for
// any other file that is not a regular one).
FILE* open_data_file(const std::string& path, const char* mode);
// Writes size bytes as the whole file through a new file beside it (made
// exclusively, flushed to disk) renamed over it; false, with errno set, the
// old file as it was and no temporary file left, on any error.
bool write_file_atomic(const std::string& path, const void* data, size_t size);
