// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line converter: a standard biosignal file to a plain signal
// file (8192 samples from the start second) or a sample file (the whole
// channel from the start second).
#include "exchange/convert.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "exchange/import.h"
#include "platform/biosignal.h"
#include "platform/safe_file.h"

namespace {

// The converter's flags.
struct ConvertArgs {
  std::string input, output;
  long channel = 0;  // 1-based; 0 = the default channel
  long start = 0;
};

// Prints the reason and gives status 2.
int refuse_command_line(const std::string& reason) {
  std::fprintf(stderr, "respiro: %s\n", reason.c_str());
  return 2;
}

// A reason of the prompt line as the middle of a sentence.
std::string lower_first(std::string s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

// A whole number of at least min; false when the text is none.
bool whole_number(const char* text, long min, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || v < min) return false;
  *out = v;
  return true;
}

// Reads the flags; an empty reason when they are good.
std::string parse(int argc, char** argv, ConvertArgs* a) {
  for (int i = 1; i < argc; ++i) {
    std::string f = argv[i];
    if (i + 1 >= argc) return f + " cere o valoare";
    const char* v = argv[++i];
    if (f == "--import") a->input = v;
    else if (f == "--out") a->output = v;
    else if (f == "--channel") {
      if (!whole_number(v, 1, &a->channel)) return "--channel cere un numar de la 1";
    } else if (f == "--start") {
      if (!whole_number(v, 0, &a->start)) return "--start cere un numar de secunde";
    } else {
      return "argument necunoscut " + f;
    }
  }
  if (a->output.empty()) return "lipseste --out NUME.dat sau NUME.sim";
  return "";
}

// True when the name ends with the extension (any case).
bool ends_with(const std::string& name, const char* ext) {
  size_t n = std::strlen(ext);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

}  // namespace

bool import_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--import") == 0) return true;
  return false;
}

int import_command(int argc, char** argv) {
  ConvertArgs a;
  std::string reason = parse(argc, argv, &a);
  if (!reason.empty()) return refuse_command_line(reason);
  bool sim = ends_with(a.output, ".sim");
  if (!sim && !ends_with(a.output, ".dat"))
    return refuse_command_line("--out cere un nume .dat sau .sim: " + a.output);
  // A directory, a FIFO or a device is refused at once (a FIFO would block).
  std::FILE* in = open_regular_file(a.input);
  if (!in && (errno == EISDIR || errno == ENODEV))
    return refuse_command_line("nu este un fisier obisnuit: " + a.input);
  if (!in) return refuse_command_line("fisierul nu se poate deschide: " + a.input);
  std::fclose(in);
  BiosignalFile file;
  switch (biosignal_open(a.input, &file, &reason)) {
    case BIOSIGNAL_UNKNOWN: return refuse_command_line("format necunoscut: " + a.input);
    case BIOSIGNAL_ARCHIVE:
      return refuse_command_line("fisierul este o arhiva arj, nu un semnal: " + a.input);
    case BIOSIGNAL_DAMAGED: return refuse_command_line(lower_first(reason) + ": " + a.input);
    case BIOSIGNAL_OK: break;
  }
  long channels = static_cast<long>(file.channels.size());
  if (a.channel > channels)
    return refuse_command_line("canal inexistent: " + std::to_string(a.channel) + " (fisierul are " +
                               std::to_string(channels) + " canale)");
  int channel = a.channel > 0 ? static_cast<int>(a.channel - 1) : default_channel(file);
  ImportChannel c;
  if (!open_import_channel(file, channel, &c, &reason)) return refuse_command_line(lower_first(reason));
  std::vector<uint8_t> out(SIGNAL_SAMPLES);
  bool percentile = false;
  bool made = sim ? stream_from(c, a.start, &out, &reason)
                  : window_from(c, a.start, out.data(), &percentile, &reason);
  if (!made) return refuse_command_line(lower_first(reason));
  if (replace_file(a.output, out.data(), out.size()) != 0)
    return refuse_command_line("nu se poate scrie " + a.output);
  return 0;
}
