// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for whole-program tests: a scratch directory (and one to work in), a scripted run of
// build/respiro, and the screen it dumped.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A fresh directory under /tmp, removed with everything in it at the end.
struct ScratchDir {
  std::string path;
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The path of a file inside the directory.
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// Moves the process into a directory (entered says whether it could) and
// back to where it was when it ends.
struct InDirectory {
  std::string before;
  bool entered = false;
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
};

// A fresh scratch directory that is the working directory while it lives.
struct InScratchDir {
  ScratchDir dir;
  InDirectory cwd{dir.path};
};

// A screen dump: colour indexes, 640 wide.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
};

struct RunResult {
  int status = -1;
  std::string out, err, log;
  Screen screen;
};

struct RunOptions {
  std::string keys;                        // the key script
  std::vector<std::string> extra_args;     // more flags (--mode ega, --seed 1, ...)
  std::map<std::string, std::string> env;  // RESPIRO_* settings
  std::string cwd;                         // where to start (default: a copy of lab/)
  bool headless = true;
  std::string program;  // the program run (default: build/respiro)
  std::string stdin_text;
};

// Runs build/respiro with --headless --keys --dump --log and returns what it left.
RunResult run_respiro(const RunOptions& options);
// Reads a binary PGM of colour indexes; empty when unreadable.
Screen read_pgm(const std::string& path);
// Reads a whole file; empty when unreadable.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
// Copies the lab's run-time files (nr.lab, help texts, ...) into dir.
void copy_lab_files(const std::string& dir);
// The project's source directory.
std::string source_dir();
// The path of a real recording: the lab's shared recordings beside the
// project where they are, else the project's own copy of them.
std::string real_recording(const std::string& name);
