// Files of the lab directory: a directory is never opened as a data file.
#include "platform/files.h"

#include <filesystem>

FILE* open_data_file(const std::string& path, const char* mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  return std::fopen(path.c_str(), mode);
}
