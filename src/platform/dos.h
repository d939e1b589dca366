// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system services in their DOS form over the Linux file system:
// directory search sorted ignoring case (directories first) with DOS masks
// matched ignoring case, current directory, change of directory.
#pragma once
#include <string>
#include <vector>

constexpr int FA_DIREC = 0x10;

struct ffblk {
  char ff_attrib;  // FA_DIREC for a directory, 0 for a plain file
  long ff_fsize;
  std::string ff_name;  // the name as stored, whole
  // search state
  std::vector<std::pair<std::string, char>> entries;
  size_t position;
};

// Starts a search of the current directory; 0 when an entry was found.
int findfirst(const char* pathname, ffblk* ffblk, int attrib);
// Continues the search; 0 when an entry was found.
int findnext(ffblk* ffblk);
// True when the name matches the DOS mask ('*', '?'), ignoring case.
bool dos_mask_match(const char* mask, const char* name);
// The current drive: always 0 on Linux.
int getdisk(void);
// The current directory without its leading '/' ("" at the root); 0 on success.
int getcurdir(int drive, std::string* directory);
// Changes the current directory; 0 on success.
int dos_chdir(const char* path);
