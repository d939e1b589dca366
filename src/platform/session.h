// SPDX-License-Identifier: GPL-3.0-or-later
// The run's settings from the command line and the environment, the event
// log, the pictures written at the end of a scripted run, and the ends of
// the program.
#pragma once
#include <string>

struct Session {
  bool headless = false;
  bool window = false;
  int scale = 2;
  bool ega = false;
  bool seeded = false;
  unsigned seed = 0;
  std::string dump_path, png_path, log_path;
  std::string lesson_path;  // --lesson: the lesson started at once
  std::string start_dir;  // the directory the program started in
};
extern Session TheSession;

// Reads the flags and sets up the script, log, clock, graphics and heap;
// returns -1 to go on, or an exit status (2 for bad flags).
int session_parse(int argc, char** argv);
// A path of a flag or token, taken from the directory the program started in.
std::string session_path(const std::string& path);
// Appends one line to the --log file (nothing without --log).
void session_log(const char* format, ...);
// Writes the --dump and --png pictures (once).
void session_write_pictures(void);
// Ends the program with an exit status. Every end of a started session
// (this one, or exit() called from a room below) writes the pictures and
// closes the log and the window first.
[[noreturn]] void session_exit(int status);
// An environment setting, or its default when unset or empty.
std::string session_setting(const char* name, const char* fallback);
