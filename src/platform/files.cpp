// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the lab directory: only a regular file is opened as a data file,
// and a whole file is written in one step.
#include "platform/files.h"

#include <cerrno>

#include "platform/safe_file.h"

FILE* open_data_file(const std::string& path, const char* mode) { return open_regular_file(path, mode); }

bool write_file_atomic(const std::string& path, const void* data, size_t size) {
  int error = replace_file(path, data, size);
  if (error != 0) errno = error;
  return error == 0;
}
