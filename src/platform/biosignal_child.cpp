// SPDX-License-Identifier: GPL-3.0-or-later
// libbiosig out of harm's way: the helper respiro-biosig reads the file in
// a process of its own, bounded in time, memory and output; whatever stops
// it becomes a refusal with its reason.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/biosignal.h"
#include "platform/biosignal_readers.h"
#include "platform/spawn.h"

#ifndef RESPIRO_HELPER_DIR
#define RESPIRO_HELPER_DIR "/usr/libexec/respiro"
#endif

namespace {

constexpr const char* HELPER = "respiro-biosig";
constexpr double HELPER_SECONDS = 5;
constexpr long long HELPER_MEMORY = 512LL << 20;
// A full list of 4096 channels leaves 256 bytes on average for each channel's line (1048576 /
// 4096).
constexpr size_t HEADER_OUTPUT = 1 << 20;  // the channel list
constexpr long MAX_CHANNELS = 4096;

// The helper's exit statuses (see src/helper/respiro_biosig.cpp).
enum HelperStatus { HELPER_NOT_OPEN = 2, HELPER_CUT_SHORT = 3, HELPER_NO_MEMORY = 4, HELPER_OUTSIDE = 5 };

// The helper: beside the program (the build), in ../libexec/respiro from
// its folder (an installed tree), else where the package installs it.
std::string helper_path() {
  char self[PATH_MAX];
  // readlink adds no terminator, so one byte is kept back for it. When it fails, n is -1 and only
  // the package's path remains.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::filesystem::path dir = std::filesystem::path(self).parent_path();
    for (const std::filesystem::path& p : {dir / HELPER, dir / ".." / "libexec" / "respiro" / HELPER})
      if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return std::string(RESPIRO_HELPER_DIR) + "/" + HELPER;
}

// Runs the helper on args; false with the reason when it did not end well
// by itself (the exit status of one that did is in *status).
bool run_helper(const std::vector<std::string>& args, size_t output_limit, std::string* output, int* status,
                BiosignalFailure* reason) {
  // argv[0] is the bare name; the path that is executed goes to spawn_capture separately.
  std::vector<std::string> argv{HELPER};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnLimits limits;
  limits.seconds = HELPER_SECONDS;
  limits.memory_bytes = HELPER_MEMORY;
  limits.output_bytes = output_limit;
  SpawnResult r = spawn_capture(helper_path(), argv, limits, output);
  switch (r.end) {
    // An exit with a status other than 0 still counts as true here, because its meaning depends on
    // the command, so both callers must look at *status. Only lack of memory means the same for
    // both and is refused at once.
    case SPAWN_EXITED:
      *status = r.status;
      if (r.status == HELPER_NO_MEMORY) {
        reason->code = BIOSIGNAL_HELPER_MEMORY;
        return false;
      }
      return true;
    case SPAWN_SIGNALLED: {
      // The abbreviation has no SIG prefix, as in SEGV for SIGSEGV. A number without a name gives
      // null, hence the "?".
      const char* name = sigabbrev_np(r.status);
      *reason = BiosignalFailure{BIOSIGNAL_HELPER_KILLED, 0, name ? name : "?"};
      return false;
    }
    case SPAWN_TIMED_OUT: reason->code = BIOSIGNAL_HELPER_SLOW; return false;
    case SPAWN_TOO_MUCH: reason->code = BIOSIGNAL_HELPER_TOO_MUCH; return false;
    case SPAWN_NOT_STARTED: break;
  }
  *reason = BiosignalFailure{BIOSIGNAL_HELPER_MISSING, r.status, ""};
  return false;
}

// One channel line: "RATE<TAB>SAMPLES<TAB>LABEL<TAB>UNIT".
bool parse_channel(const std::string& line, BiosignalChannel* c) {
  // For example "250<TAB>5000<TAB>Flow<TAB>l/s" gives 250 samples per second, 5000 samples, and
  // the two texts. Only the first two fields are required; a missing label or unit stays empty.
  // Text that is not a number becomes 0, and the ranges are checked later by
  // biosignal_channel_sound.
  std::istringstream in(line);
  std::string rate, samples;
  if (!std::getline(in, rate, '\t') || !std::getline(in, samples, '\t')) return false;
  std::getline(in, c->label, '\t');
  std::getline(in, c->unit);
  c->rate = std::strtod(rate.c_str(), nullptr);
  c->samples = std::strtoll(samples.c_str(), nullptr, 10);
  return true;
}

}  // namespace

bool biosig_child_open(const std::string& path, std::string* type, bool* failed, BiosignalFile* file,
                       BiosignalFailure* reason) {
  std::string out;
  int status = 0;
  // The answer is a line with the format and a flag, then a line with the channel count, then one
  // line per channel. False means that the helper itself gave no usable answer; a file whose
  // format was named but that did not open returns true with *failed set.
  if (!run_helper({"open", path}, HEADER_OUTPUT, &out, &status, reason)) return false;
  std::istringstream in(out);
  std::string line;
  if (status != 0 || !std::getline(in, line)) {
    reason->code = BIOSIGNAL_HELPER_GARBLED;
    return false;
  }
  // "GDF<TAB>0" gives the type GDF and not failed. Without a tab the whole line becomes the type
  // and the file counts as failed.
  size_t tab = line.find('\t');
  *type = line.substr(0, tab);
  *failed = tab == std::string::npos || line.substr(tab + 1) != "0";
  if (*failed) return true;
  long channels = 0;
  if (std::getline(in, line)) channels = std::strtol(line.c_str(), nullptr, 10);
  // Checked before the loop, so that the count read from the output cannot make it run without
  // bound. A missing count line leaves 0, which open_through_biosig reports as a file without
  // channels.
  if (channels < 0 || channels > MAX_CHANNELS) {
    reason->code = BIOSIGNAL_TOO_MANY_CHANNELS;
    return false;
  }
  for (long c = 0; c < channels; ++c) {
    BiosignalChannel ch;
    if (!std::getline(in, line) || !parse_channel(line, &ch)) {
      reason->code = BIOSIGNAL_HELPER_GARBLED;
      return false;
    }
    file->channels.push_back(ch);
  }
  return true;
}

bool biosig_child_read(const BiosignalFile& file, int channel, long long first, long long count,
                       std::vector<double>* samples, double* rate, BiosignalFailure* reason) {
  std::string out;
  int status = 0;
  // Eight bytes per sample and 256 for the head line: 1000 samples allow 8256 bytes.
  // biosignal_read_held has already cut count to BIOSIGNAL_MAX_READ, so the product stays at 512
  // MiB or less.
  size_t limit = static_cast<size_t>(count) * sizeof(double) + 256;
  if (!run_helper({"read", file.path, std::to_string(channel), std::to_string(first), std::to_string(count)},
                  limit, &out, &status, reason))
    return false;
  switch (status) {
    case 0: break;
    case HELPER_NOT_OPEN: reason->code = BIOSIGNAL_CANNOT_OPEN; return false;
    case HELPER_OUTSIDE: reason->code = BIOSIGNAL_TOO_LARGE; return false;
    default: reason->code = BIOSIGNAL_INCOMPLETE; return false;
  }
  // The output is a text line with the rate and the number of samples, followed directly by that
  // many raw doubles.
  size_t eol = out.find('\n');
  long long n = -1;
  double r = 0;
  if (eol != std::string::npos) {
    std::istringstream head(out.substr(0, eol));
    head >> r >> n;
  }
  // Without a line end n is still -1, so the first test refuses before eol enters the subtraction.
  // Fewer samples than asked are accepted, but the bytes must match n exactly. The negated range
  // also refuses a NaN rate.
  if (n < 0 || n > count || out.size() - eol - 1 != static_cast<size_t>(n) * sizeof(double) ||
      !(r >= BIOSIGNAL_MIN_RATE && r <= BIOSIGNAL_MAX_RATE)) {
    reason->code = BIOSIGNAL_HELPER_GARBLED;
    return false;
  }
  samples->resize(static_cast<size_t>(n));
  std::memcpy(samples->data(), out.data() + eol + 1, static_cast<size_t>(n) * sizeof(double));
  *rate = r;
  return true;
}
