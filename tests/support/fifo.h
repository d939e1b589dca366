// SPDX-License-Identifier: GPL-3.0-or-later
// A FIFO for the tests of files that are not regular: after a while it is
// opened for writing, so that an open that blocks on it comes back (and the
// test fails, saying so, instead of hanging).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

struct FifoRescue {
  std::string path;
  std::atomic<bool> done{false}, rescued{false};
  std::thread helper;
  // Makes the FIFO at path and starts the rescue (after 3 s).
  explicit FifoRescue(const std::string& p) : path(p) {
    mkfifo(path.c_str(), 0644);
    helper = std::thread([this] {
      for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done) return;
      rescued = true;
      int fd = open(path.c_str(), O_WRONLY);
      if (fd >= 0) close(fd);
    });
  }
  ~FifoRescue() {
    done = true;
    helper.join();
  }
  FifoRescue(const FifoRescue&) = delete;
  FifoRescue& operator=(const FifoRescue&) = delete;
};
