// SPDX-License-Identifier: GPL-3.0-or-later
// The small tmpfs of the full-disk tests.
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

SmallDisk::SmallDisk(int kilobytes) {
  std::string options = "size=" + std::to_string(kilobytes) + "k";
  mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // This runs before dir is destroyed, and MNT_DETACH takes the mount off even while a file on it
  // is open.
  if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
  int fd = open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  char block[512] = {};
  while (write(fd, block, sizeof block) > 0) {
  }
  // Single bytes then take whatever room was refused to a whole block.
  while (write(fd, block, 1) > 0) {
  }
  close(fd);
}
