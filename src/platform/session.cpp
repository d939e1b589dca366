// SPDX-License-Identifier: GPL-3.0-or-later
// The run's settings, the event log, the pictures and the program's ends.
#include "platform/session.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/picture.h"
#include "platform/safe_file.h"
#include "platform/script.h"

// Turns the command line and environment into the run's settings and carries the run's event log
// and closing steps. session_parse records the starting directory, lets read_flags fill TheSession
// and Given through the FlagRules table, installs the key script, then sets up the log, clock,
// graphics and heap from what was gathered. Throughout, -1 means go on, while 0 or more is an exit
// status for the caller. Once set-up succeeds, session_finish is registered with atexit, so a
// later std::exit still writes the pictures and closes the log and the screen.
Session TheSession;

namespace {

// Null unless --log was given and the file opened; session_log does nothing while it is null.
FILE* LogFile = nullptr;
// Set at the first attempt and not cleared again, so the pictures are written at most once in a
// process.
bool PicturesWritten = false;

const char Usage[] =
    "usage: respiro [--headless] [--window] [--scale N] [--mode vga|ega]\n"
    "               [--keys SCRIPT | --keys-file FILE] [--dump FILE] [--png FILE]\n"
    "               [--log FILE] [--seed N] [--date YYYY-MM-DD] [--time HH:MM:SS]\n"
    "               [--lesson FILE]\n"
    "       respiro --grades DIR\n"
    "       respiro --report LIST.lst [--patient NAME] --out DIR\n"
    "       respiro --import FILE [--channel N] [--start S] --out NAME.dat|NAME.sim\n"
    "       respiro --help | --version\n";

// The answer to --help: every flag and setting, one line each.
const char Help[] =
    "usage: respiro [FLAG]...\n"
    "The breathing-signal laboratory workstation; full screen unless --window.\n"
    "  --window              a window instead of full screen\n"
    "  --scale N             the window's scale, 1 to 8 (default 2)\n"
    "  --mode vga|ega        a 640x480 (default) or a 640x350 screen\n"
    "  --headless            no window, a virtual clock, the keys from the script\n"
    "  --keys SCRIPT         a key script typed instead of the keyboard\n"
    "  --keys-file FILE      the key script read from FILE\n"
    "  --dump FILE           the screen at the end, as PGM of colour indexes\n"
    "  --png FILE            the screen at the end, as PNG\n"
    "  --log FILE            one line per event: beep, spawn, print\n"
    "  --seed N              srand(N) instead of the time\n"
    "  --date YYYY-MM-DD     the virtual calendar date\n"
    "  --time HH:MM:SS       the virtual time of day\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "  --import FILE [--channel N] [--start S] --out NAME.dat|NAME.sim\n"
    "                        a channel of a standard biosignal file converted\n"
    "                        to a plain signal file or a sample file (no window)\n"
    "  --lesson FILE         the lesson FILE (.lec) started at once; with --seed N\n"
    "                        the breathing of the result file with seed N again\n"
    "  --grades DIR          a table of every lesson result file (.csv) in DIR,\n"
    "                        one row per student (no window)\n"
    "  --report LIST.lst [--patient NAME] --out DIR\n"
    "                        the report's PDF of every record of the list, or of\n"
    "                        the patient NAME's, written in DIR (no window)\n"
    "Settings (environment):\n"
    "  RESPIRO_LAB=DIR       the lab directory (default: the current one when it has\n"
    "                        nr.lab, else $XDG_DATA_HOME/respiro/lab)\n"
    "  RESPIRO_HEAP=BYTES    the far-heap budget (default 4000000)\n"
    "  RESPIRO_PARPORT=PORT  /dev/parportN, sim:FILE or serial:DEVICE[@BAUD]\n"
    "                        (default /dev/parport0)\n"
    "  RESPIRO_ARCHIVER=PROG the archiver of records' signals (default arj)\n"
    "  RESPIRO_PRINTER=DEST  cups, cups:NAME (the report's PDF) or file:PATH (its\n"
    "                        text appended; default cups)\n"
    "  RESPIRO_DRAW=WHEN     seen: a training step is drawn when it is seen\n"
    "                        (default); every: at every step\n"
    "Exit status: 0 after Iesire/Da, 1 when graphics, screen memory or the lab\n"
    "directory fails, 2 for bad flags or a malformed key script, 3 when the key\n"
    "script is exhausted.\n";

// The literals are joined at compile time, so RESPIRO_VERSION must be defined as a quoted string.
const char Version[] = "respiro " RESPIRO_VERSION "\n";

// Reads "YYYY-MM-DD"; false when it is not a valid date.
bool parse_date(const char* s, int* y, int* m, int* d) {
  // Catches trailing text: "2024-01-15" converts three fields, while "2024-01-15x" converts a
  // fourth and is refused.
  char extra;
  if (std::sscanf(s, "%4d-%2d-%2d%c", y, m, d, &extra) != 3) return false;
  // February stands at 29 here; the leap-year test below refuses the 29th in other years.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range must be tested before it indexes days; the order of the conditions keeps the
  // index within 0 to 11.
  if (*y < 1980 || *m < 1 || *m > 12 || *d < 1 || *d > days[*m - 1]) return false;
  // So 2000-02-29 is taken, while 2100-02-29 and 2023-02-29 are refused.
  bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
  return !(*m == 2 && *d == 29 && !leap);
}

// Reads "HH:MM:SS"; false when it is not a valid time of day.
bool parse_clock(const char* s, int* h, int* m, int* sec) {
  char extra;
  // As in parse_date, a fourth conversion means trailing text. Fields may be shorter than two
  // digits, so "9:05:00" is taken; "24:00:00" fails the range test below.
  if (std::sscanf(s, "%2d:%2d:%2d%c", h, m, sec, &extra) != 3) return false;
  return *h >= 0 && *h < 24 && *m >= 0 && *m < 60 && *sec >= 0 && *sec < 60;
}

// Reads a whole regular file; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* out) {
  FILE* f = open_regular_file(path);
  if (!f) return false;
  out->clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  // fread returns 0 both at the end and on an error, so the stream has to be asked before it is
  // closed. On failure out may hold part of the file.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Returns the status for bad flags, so that callers can refuse and return in one statement.
int bad(const std::string& message) {
  std::fprintf(stderr, "respiro: %s\n%s", message.c_str(), Usage);
  return 2;
}

// What the flags gathered besides the session's own fields.
struct FlagValues {
  std::string script_text;
  bool have_script = false;
  // -1 stands for a field not given and is passed to clock_configure as it is.
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};
// Filled by the take_ procedures and reset at the start of session_parse.
FlagValues Given;

// atoi gives 0 for text that does not begin with a number, which the lower bound refuses.
bool take_scale(const char* v, std::string*) {
  if (std::atoi(v) < 1 || std::atoi(v) > 8) return false;
  TheSession.scale = std::atoi(v);
  return true;
}

bool take_mode(const char* v, std::string*) {
  if (std::strcmp(v, "vga") != 0 && std::strcmp(v, "ega") != 0) return false;
  TheSession.ega = std::strcmp(v, "ega") == 0;
  return true;
}

bool take_keys(const char* v, std::string*) {
  Given.script_text = v;
  Given.have_script = true;
  return true;
}

// Replaces the table's refusal, so an unreadable file is reported by its name; a missing value
// still gets the table's text.
bool take_keys_file(const char* v, std::string* refusal) {
  if (!read_whole_file(session_path(v), &Given.script_text)) {
    *refusal = std::string("cannot read key file ") + v;
    return false;
  }
  Given.have_script = true;
  return true;
}

bool take_seed(const char* v, std::string*) {
  char* end = nullptr;
  unsigned long n = std::strtoul(v, &end, 10);
  // An empty value, trailing text as in "12x", or a number above 4294967295 is refused before the
  // cast could cut it short.
  if (*v == '\0' || *end != '\0' || n > 0xffffffffUL) return false;
  // Kept apart from the number, so that seed 0 differs from no seed given.
  TheSession.seeded = true;
  TheSession.seed = static_cast<unsigned>(n);
  return true;
}

bool take_date(const char* v, std::string*) { return parse_date(v, &Given.year, &Given.month, &Given.day); }

bool take_time(const char* v, std::string*) {
  return parse_clock(v, &Given.hour, &Given.minute, &Given.second);
}

// One flag: a switch (a field set true), a file (a field given the path
// from the starting directory), a value read by its own procedure (the
// refusal is said when the value is missing or not taken) or an answer
// printed at once, the run ending with status 0.
struct FlagRule {
  const char* name;
  // A row sets exactly one of on, file, take and answer. read_flags calls take without a null test
  // once the others are ruled out, and builds a string from refusal, so a new flag that takes a
  // value needs a refusal text too.
  bool Session::*on;
  std::string Session::*file;
  bool (*take)(const char* value, std::string* refusal);
  const char* refusal;
  const char* answer = nullptr;
};

const FlagRule FlagRules[] = {
    {"--help", nullptr, nullptr, nullptr, nullptr, Help},
    {"--version", nullptr, nullptr, nullptr, nullptr, Version},
    {"--headless", &Session::headless, nullptr, nullptr, nullptr},
    {"--window", &Session::window, nullptr, nullptr, nullptr},
    {"--scale", nullptr, nullptr, take_scale, "--scale takes 1 to 8"},
    {"--mode", nullptr, nullptr, take_mode, "--mode takes vga or ega"},
    {"--keys", nullptr, nullptr, take_keys, "--keys needs a script"},
    {"--keys-file", nullptr, nullptr, take_keys_file, "--keys-file needs a file"},
    {"--dump", nullptr, &Session::dump_path, nullptr, "--dump needs a file"},
    {"--png", nullptr, &Session::png_path, nullptr, "--png needs a file"},
    {"--log", nullptr, &Session::log_path, nullptr, "--log needs a file"},
    {"--seed", nullptr, nullptr, take_seed, "--seed needs a number"},
    {"--date", nullptr, nullptr, take_date, "--date takes YYYY-MM-DD"},
    {"--time", nullptr, nullptr, take_time, "--time takes HH:MM:SS"},
    {"--lesson", nullptr, &Session::lesson_path, nullptr, "--lesson needs a file"},
};

// The rule of a flag, or null for an unknown argument.
const FlagRule* find_flag(const std::string& name) {
  // The whole argument must match: "--seed=5" is unknown, since a value comes as the next
  // argument.
  for (const FlagRule& rule : FlagRules)
    if (name == rule.name) return &rule;
  return nullptr;
}

// Reads the command line into the session and Given; -1, or status 2.
int read_flags(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const FlagRule* rule = find_flag(argv[i]);
    if (!rule) {
      const char* what = argv[i][0] == '-' ? "unknown flag" : "stray argument";
      std::fprintf(stderr, "respiro: %s %s; try --help\n", what, argv[i]);
      return 2;
    }
    // Flags before this one have already been applied, and those after it are not looked at.
    if (rule->answer) {
      std::fputs(rule->answer, stdout);
      return 0;
    }
    if (rule->on) {
      TheSession.*rule->on = true;
      continue;
    }
    if (i + 1 >= argc) return bad(rule->refusal);
    // The next argument is the value whatever it looks like: "--log --window" logs to a file named
    // --window.
    const char* v = argv[++i];
    std::string refusal = rule->refusal;
    // An empty value stays empty through session_path and so counts as no file given.
    if (rule->file) TheSession.*rule->file = session_path(v);
    else if (!rule->take(v, &refusal)) return bad(refusal);
  }
  return -1;
}

// Installs the key script of a scripted or headless run, its picture
// tokens' paths taken from the starting directory; -1, or status 2.
int start_script(void) {
  // A headless run without keys gets an empty script, which script_install accepts; its first
  // blocking read then ends the run with status 3.
  if (!Given.have_script && !TheSession.headless) return -1;
  std::string error;
  // The text is moved out, so Given.script_text must not be read after this.
  if (!script_install(std::move(Given.script_text), &error, TheSession.start_dir)) {
    std::fprintf(stderr, "respiro: malformed key script: %s\n", error.c_str());
    return 2;
  }
  return -1;
}

// The end of every started run: pictures written, log and window closed.
void session_finish(void) {
  // The pictures come first, while the graphics are still open.
  session_write_pictures();
  std::fflush(stdout);
  if (LogFile) std::fclose(LogFile);
  // Makes any later session_log call do nothing instead of writing to a closed file.
  LogFile = nullptr;
  closegraph();
}

}  // namespace

// A variable that is set but empty counts as unset and gives the fallback.
std::string session_setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

int session_parse(int argc, char** argv) {
  char cwd[4096];
  // Must precede read_flags, which resolves file names against it. When getcwd fails, "." leaves
  // relative paths relative.
  TheSession.start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  Given = FlagValues{};
  int status = read_flags(argc, argv);
  if (status < 0) status = start_script();
  if (status >= 0) return status;
  if (!TheSession.log_path.empty()) {
    LogFile = std::fopen(TheSession.log_path.c_str(), "w");
    if (!LogFile) return bad("cannot write log file " + TheSession.log_path);
  }
  clock_configure(TheSession.headless, Given.year, Given.month, Given.day, Given.hour, Given.minute,
                  Given.second);
  graphics_set_mode_height(TheSession.ega ? 350 : 480);
  graphics_set_display(!TheSession.headless, TheSession.window, TheSession.scale);
  std::string heap = session_setting("RESPIRO_HEAP", "4000000");
  // Eighteen digits at most keeps the number below 10^18, within a 64-bit unsigned long; signs,
  // spaces and suffixes such as "4M" are refused.
  if (heap.size() > 18 || heap.find_first_not_of("0123456789") != std::string::npos)
    return bad("RESPIRO_HEAP takes a number of bytes, not " + heap);
  heap_set_budget(std::strtoul(heap.c_str(), nullptr, 10));
  std::string draw = session_setting("RESPIRO_DRAW", "seen");
  if (draw != "seen" && draw != "every") return bad("RESPIRO_DRAW takes seen or every, not " + draw);
  graphics_set_deferring(draw == "seen");
  static bool finish_registered = false;
  // Registered once even if session_parse runs again; a failed registration is tried again at the
  // next call. Coming last, it leaves a first call that returns early without closing steps.
  if (!finish_registered) finish_registered = std::atexit(session_finish) == 0;
  return -1;
}

// With start_dir /home/lab, "a.png" becomes /home/lab/a.png, which still names the same place
// after a change of directory.
std::string session_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return TheSession.start_dir + "/" + path;
}

// The newline is added here, so formats should not end in one. Flushing after each event keeps the
// lines already logged if the run is killed.
void session_log(const char* format, ...) {
  if (!LogFile) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(LogFile, format, ap);
  va_end(ap);
  std::fputc('\n', LogFile);
  std::fflush(LogFile);
}

void session_write_pictures(void) {
  if (PicturesWritten) return;
  // Set before the writes, so a failed picture is reported but not tried again when session_finish
  // calls this at exit.
  PicturesWritten = true;
  if (!TheSession.dump_path.empty() && !write_pgm(TheSession.dump_path))
    std::fprintf(stderr, "cannot write %s\n", TheSession.dump_path.c_str());
  if (!TheSession.png_path.empty() && !write_png(TheSession.png_path))
    std::fprintf(stderr, "cannot write %s\n", TheSession.png_path.c_str());
}

// std::exit, unlike _exit, runs the atexit handlers and with them session_finish.
void session_exit(int status) { std::exit(status); }
