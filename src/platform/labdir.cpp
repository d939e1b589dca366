// SPDX-License-Identifier: GPL-3.0-or-later
// The lab directory: chosen, created on first start, filled with copies of
// the installed lab files (never over a file already there).
#include "platform/labdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/session.h"

namespace fs = std::filesystem;

namespace {

const char LabNumberFile[] = "nr.lab";

std::string EnteredLab;  // the directory lab_enter went into

// An environment variable, or "" when unset.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// True when the current directory is the user's home.
bool in_home(void) {
  std::string home = env("HOME");
  std::error_code ec;
  return !home.empty() && fs::equivalent(fs::current_path(ec), home, ec);
}

// The per-user lab directory under $XDG_DATA_HOME (an absolute one) or ~/.local/share.
std::string user_lab(void) {
  std::string data = env("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') data = env("HOME") + "/.local/share";
  return data + "/respiro/lab";
}

// The installed lab files: share/respiro/lab beside the program's bin/.
fs::path installed_lab(void) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path() / "share" / "respiro" / "lab";
}

// Copies the installed lab files into dir, keeping any file already there.
void copy_installed(const fs::path& dir) {
  std::error_code ec;
  fs::path from = installed_lab();
  if (from.empty() || !fs::is_directory(from, ec)) return;
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::error_code copy_ec;
    fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::skip_existing, copy_ec);
  }
}

}  // namespace

std::string lab_choose(void) {
  std::string named = session_setting("RESPIRO_LAB", "");
  if (!named.empty()) return session_path(named);
  std::error_code ec;
  if (fs::is_regular_file(LabNumberFile, ec) && !in_home()) return fs::current_path(ec).string();
  return user_lab();
}

std::string lab_directory(void) {
  if (!EnteredLab.empty()) return EnteredLab;
  std::error_code ec;
  return fs::current_path(ec).string();
}

bool lab_enter(std::string* reason) {
  fs::path dir = lab_choose();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (!fs::create_directories(dir, ec) && !fs::is_directory(dir, ec)) {
      *reason = "cannot create the lab directory " + dir.string();
      return false;
    }
    copy_installed(dir);
  }
  if (chdir(dir.c_str()) != 0) {
    *reason = "cannot enter the lab directory " + dir.string();
    return false;
  }
  EnteredLab = fs::current_path(ec).string();
  return true;
}
