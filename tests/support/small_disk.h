// SPDX-License-Identifier: GPL-3.0-or-later
// A small disk for tests of a full disk: a tmpfs of a few kilobytes mounted
// over a scratch directory (where the machine lets a test mount one).
#pragma once
#include <string>

#include "support/run.h"

struct SmallDisk {
  ScratchDir dir;
  bool mounted = false;
  // Mounts a tmpfs of kilobytes KiB over dir.
  explicit SmallDisk(int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  // Fills what is left of the disk with a file "filler".
  void fill() const;
  std::string file(const std::string& name) const { return dir.file(name); }
};
