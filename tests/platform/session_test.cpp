// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of a run: each refused flag says its own reason on
// stderr, then the usage, and the run ends with status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

// The first line of a text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// One command line and the text expected after the "respiro: " prefix on the first line of stderr.
struct Refusal {
  std::vector<std::string> args;
  // Compared as a prefix, so an entry may stop early: "cannot write log file " leaves out the path
  // that follows.
  const char* said;
};

TEST(SessionFlags, EachRefusedFlagSaysItsReasonAndEndsWithStatusTwo) {
  // Several rows sit just past a limit: scale 9 where 8 is the highest, 4294967296 which is 2 to
  // the 32nd, 29 February in a year that is not a leap year, and hour 24.
  const Refusal cases[] = {
      {{"--scale"}, "--scale takes 1 to 8"},
      {{"--scale", "9"}, "--scale takes 1 to 8"},
      {{"--mode", "cga"}, "--mode takes vga or ega"},
      {{"--keys"}, "--keys needs a script"},
      {{"--keys-file"}, "--keys-file needs a file"},
      {{"--keys-file", "missing.keys"}, "cannot read key file missing.keys"},
      {{"--dump"}, "--dump needs a file"},
      {{"--png"}, "--png needs a file"},
      {{"--log"}, "--log needs a file"},
      {{"--log", "no-such-dir/events.log"}, "cannot write log file "},
      {{"--seed", "12x"}, "--seed needs a number"},
      {{"--seed", "4294967296"}, "--seed needs a number"},
      {{"--date", "2023-02-29"}, "--date takes YYYY-MM-DD"},
      {{"--time", "24:00:00"}, "--time takes HH:MM:SS"},
      {{"--keys", "{Nope}"}, "malformed key script: unknown token {Nope} at position 0"},
  };
  for (const Refusal& c : cases) {
    RunOptions o;
    o.keys = "{Esc}";
    o.extra_args = c.args;
    RunResult r = run_respiro(o);
    std::string first = first_line(r.err);
    EXPECT_EQ(r.status, 2) << c.args[0];
    // Searching backwards from position 0 can match only at position 0, so this is a starts-with
    // test.
    EXPECT_EQ(first.rfind(std::string("respiro: ") + c.said, 0), 0u) << first;
  }
}

TEST(SessionFlags, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
  RunOptions o;
  o.keys = "{Esc}";
  o.extra_args = {"--version"};
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so an extra line on stdout fails here.
  EXPECT_EQ(r.out, std::string("respiro ") + RESPIRO_VERSION + "\n");
  EXPECT_TRUE(r.screen.empty()) << "--version started the program";

  // The flags are replaced, not added to, so this second run does not carry --version along.
  o.extra_args = {"--help"};
  r = run_respiro(o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.screen.empty()) << "--help started the program";
  // Each item must open a line after exactly two spaces; what follows it on that line is not
  // checked.
  for (const char* item : {"--window",         "--scale N",         "--mode vga|ega",    "--headless",
                           "--keys SCRIPT",    "--keys-file FILE",  "--dump FILE",       "--png FILE",
                           "--log FILE",       "--seed N",          "--date YYYY-MM-DD", "--time HH:MM:SS",
                           "--help",           "--version",         "RESPIRO_LAB=",      "RESPIRO_HEAP=",
                           "RESPIRO_PARPORT=", "RESPIRO_ARCHIVER=", "RESPIRO_PRINTER=",  "RESPIRO_DRAW="})
    EXPECT_NE(r.out.find(std::string("\n  ") + item), std::string::npos) << item;
  EXPECT_NE(r.out.find("\nExit status: 0 "), std::string::npos) << r.out;
}

// The flags (--name) and settings (RESPIRO_NAME, XDG_DATA_HOME) a text names.
std::set<std::string> names_in(const std::string& text) {
  std::set<std::string> names;
  // A flag has to end in a letter, so "--keys-file" is taken whole while a hyphen trailing after a
  // name is left out. The word boundaries cut "RESPIRO_LAB=" down to RESPIRO_LAB.
  std::regex name(R"((--[a-z][a-z-]*[a-z])|\b(RESPIRO_[A-Z]+|XDG_DATA_HOME)\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

// A roff page as the words it shows: escaped hyphens and font changes undone.
std::string roff_words(std::string page) {
  // Flags in the page may be written as \-\-keys\-file, which names_in would not recognise until
  // the backslashes are gone.
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  // A font change directly before a setting hides it: in \fBRESPIRO_LAB the letter B touches the
  // name, so names_in finds no word boundary there.
  return std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
}

TEST(SessionFlags, TheManualPageNamesEveryFlagAndSettingThatHelpPrints) {
  RunOptions o;
  o.extra_args = {"--help"};
  RunResult help = run_respiro(o);
  ASSERT_EQ(help.status, 0);
  std::set<std::string> listed = names_in(help.out);
  // The list is read from the help itself; these must be among it.
  for (const char* known : {"--window", "--import", "--channel", "--start", "--out", "--version",
                            "RESPIRO_PARPORT", "RESPIRO_DRAW"})
    EXPECT_TRUE(listed.count(known)) << known << " is not in --help";
  std::string page = read_file(source_dir() + "/doc/respiro.1");
  ASSERT_FALSE(page.empty());
  std::set<std::string> documented = names_in(roff_words(page));
  for (const std::string& name : listed)
    EXPECT_TRUE(documented.count(name)) << name << " is not in doc/respiro.1";
  // And the page names no flag the program does not know.
  for (const std::string& name : documented)
    if (name.rfind("--", 0) == 0) {
      // Only flags are held to this direction; a setting that the page names and the help omits
      // passes.
      EXPECT_TRUE(listed.count(name)) << name << " is in doc/respiro.1, not in --help";
    }
}

TEST(SessionFlags, TheUsageAfterABadValueNamesEveryFlag) {
  RunOptions help_run;
  help_run.extra_args = {"--help"};
  std::set<std::string> flags;
  // names_in returns a set of its own strings, so the loop stays valid after the temporary run
  // result is gone.
  for (const std::string& name : names_in(run_respiro(help_run).out))
    if (name.rfind("--", 0) == 0) flags.insert(name);
  // With too few flags found, the loop at the end would pass while checking almost nothing.
  ASSERT_GT(flags.size(), 10u);
  RunOptions o;
  o.keys = "{Esc}";
  o.extra_args = {"--scale", "9"};
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 2);
  // Drops the reason line. With no line end at all, npos + 1 wraps to 0 and the whole text stays,
  // which the next check then refuses.
  std::string usage = r.err.substr(r.err.find('\n') + 1);
  ASSERT_EQ(usage.rfind("usage: respiro ", 0), 0u) << r.err;
  std::set<std::string> named = names_in(usage);
  for (const std::string& flag : flags)
    EXPECT_TRUE(named.count(flag)) << flag << " is not in the usage:\n" << usage;
}

TEST(SessionFlags, UnknownFlagOrStrayArgumentIsNamedOnOneLineWithStatusTwo) {
  struct Case {
    const char* arg;
    const char* said;
  };
  const Case cases[] = {
      {"--bogus", "respiro: unknown flag --bogus; try --help\n"},
      {"-h", "respiro: unknown flag -h; try --help\n"},
      {"retea.ret", "respiro: stray argument retea.ret; try --help\n"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = "{Esc}";
    o.extra_args = {c.arg};
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 2) << c.arg;
    // Equality with the full stderr also proves that no usage text follows, unlike after a bad
    // value.
    EXPECT_EQ(r.err, c.said);
    EXPECT_TRUE(r.screen.empty()) << c.arg << " started the program";
  }
}

TEST(SessionFlags, TokenAndEndPicturesAndTheLogOfAFinishedRunAreWritten) {
  ScratchDir dir;
  RunOptions o;
  // The picture is taken on the title screen before x leaves it. The remaining keys choose the
  // exit entry of the last menu, so the run ends by itself with status 0 and not with 3 for an
  // exhausted script.
  o.keys = "{dump:early.pgm}x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  o.extra_args = {"--png", "end.png", "--log", "own.log"};
  // The relative names in the script and the flags resolve against this directory, where the loop
  // below looks for them.
  o.cwd = dir.path;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"early.pgm", "end.png", "own.log"}) {
    // Opening for reading shows only that the file exists; its contents are not examined.
    FILE* f = std::fopen(dir.file(name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (f) std::fclose(f);
  }
}

}  // namespace
