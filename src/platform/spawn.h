// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs, run without a shell and waited for.
#pragma once
#include <string>
#include <vector>

// Runs program (looked up along PATH) with the argument list args, whose
// first entry fills the program-name slot, standard input from /dev/null,
// and waits for it to end. Returns its exit status (128 + the signal when a
// signal ended it), or -1 when it could not be started, with the system's
// text for the error in *reason.
int spawn_wait(const std::string& program, const std::vector<std::string>& args, std::string* reason);

// What spawn_wait_watched returns for a program that was stopped.
constexpr int SPAWN_STOPPED = -2;

// spawn_wait that keeps watching: while the program runs, keep_going is
// asked about every 50 ms with the seconds it has run so far; when it says
// false the program and whatever it started (its process group) are killed
// and SPAWN_STOPPED is returned.
int spawn_wait_watched(const std::string& program, const std::vector<std::string>& args, std::string* reason,
                       bool (*keep_going)(double seconds, void* context), void* context);

// The bounds of a program whose output is read.
struct SpawnLimits {
  double seconds = 5;                    // wall-clock time before it is killed
  long long memory_bytes = 384LL << 20;  // its address space (RLIMIT_AS)
  size_t output_bytes = 1 << 20;         // the most of its standard output kept
};

// How a program whose output is read ended.
enum SpawnEnd {
  SPAWN_EXITED,       // it ended by itself: status holds its exit status
  SPAWN_SIGNALLED,    // a signal ended it (a crash): status holds the signal
  SPAWN_TIMED_OUT,    // killed at the time limit
  SPAWN_TOO_MUCH,     // killed when its output passed the limit
  SPAWN_NOT_STARTED,  // it could not be started: status holds the error number
};

struct SpawnResult {
  SpawnEnd end = SPAWN_NOT_STARTED;
  int status = 0;
};

// Runs program (a path) with args (args[0] fills the program-name slot)
// within limits: standard input and error on /dev/null, no core file, its
// standard output gathered into *output; killed at the time or output limit.
SpawnResult spawn_capture(const std::string& program, const std::vector<std::string>& args,
                          const SpawnLimits& limits, std::string* output);
