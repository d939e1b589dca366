// Files of the lab directory: only a regular file is opened as a data file.
#include "platform/files.h"

#include "platform/safe_file.h"

FILE* open_data_file(const std::string& path, const char* mode) { return open_regular_file(path, mode); }
