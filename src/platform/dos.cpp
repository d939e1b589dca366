// SPDX-License-Identifier: GPL-3.0-or-later
// Directory search and current directory over the Linux file system.
#include "platform/dos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The place of "." (0) and ".." (1) at the head of a listing; 2 for every other name.
int dot_rank(const std::string& name) {
  if (name == ".") return 0;
  if (name == "..") return 1;
  return 2;
}

// Compares two names: "." and ".." first, as a directory starts, then ignoring
// case, ties by byte order.
bool name_before(const std::string& a, const std::string& b) {
  if (dot_rank(a) != dot_rank(b)) return dot_rank(a) < dot_rank(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// True when the characters agree ('?' takes any), case aside.
bool same_char(char m, char n) {
  return m == '?' ||
         std::tolower(static_cast<unsigned char>(m)) == std::tolower(static_cast<unsigned char>(n));
}

// Matches the name against the mask ('*' any run, '?' one character) in one
// pass with one step back: on a mismatch the last '*' takes one character
// more, so the work is at most the mask's length times the name's, never
// the exponential tries of a recursion ("*a*a*a*a*a*ab" on a long name).
bool glob_match(const char* m, const char* n) {
  const char* star = nullptr;    // the last '*' met
  const char* resume = nullptr;  // where the name goes on after it
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m && same_char(*m, *n)) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == 0;
}

// Fills the block with the entry at its position; 0 when there is one.
int take_entry(ffblk* f) {
  if (f->position >= f->entries.size()) return -1;
  const auto& e = f->entries[f->position++];
  f->ff_name = e.first;
  f->ff_attrib = e.second;
  struct stat st;
  f->ff_fsize = ::stat(e.first.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  return 0;
}

}  // namespace

bool dos_mask_match(const char* mask, const char* name) {
  if (std::strcmp(mask, "*.*") == 0) return true;
  return glob_match(mask, name);
}

int findfirst(const char* pathname, ffblk* f, int attrib) {
  f->entries.clear();
  f->position = 0;
  DIR* dir = opendir(".");
  if (!dir) return -1;
  std::vector<std::string> dirs, files;
  char cwd[4096];
  bool at_root = getcwd(cwd, sizeof cwd) && std::strcmp(cwd, "/") == 0;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (at_root && name == "..") continue;  // the root has no parent entry
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    if (!dos_mask_match(pathname, name.c_str())) continue;
    if (is_dir) {
      if (attrib & FA_DIREC) dirs.push_back(name);
    } else if (S_ISREG(st.st_mode)) {
      files.push_back(name);
    }
  }
  closedir(dir);
  std::sort(dirs.begin(), dirs.end(), name_before);
  std::sort(files.begin(), files.end(), name_before);
  for (auto& n : dirs) f->entries.emplace_back(n, FA_DIREC);
  for (auto& n : files) f->entries.emplace_back(n, 0);
  return take_entry(f);
}

int findnext(ffblk* f) { return take_entry(f); }

int getdisk(void) { return 0; }

int getcurdir(int, std::string* directory) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return -1;
  const char* p = buf;
  while (*p == '/') ++p;
  *directory = p;
  return 0;
}

int dos_chdir(const char* path) { return ::chdir(path) == 0 ? 0 : -1; }
