// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page documents what README documents: every flag, every
// setting and every exit status; groff reads it without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "support/run.h"

namespace {

// The manual page as plain text for searching: roff's \- read as -.
std::string manual_text() {
  std::string roff = read_file(source_dir() + "/doc/respiro.1"), out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff.compare(i, 2, "\\-") == 0) {
      out += '-';
      ++i;
    } else {
      out += roff[i];
    }
  }
  return out;
}

// Every match of group 1 of a pattern in a text.
std::set<std::string> matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(Manual, DocumentsEveryFlagSettingAndExitStatusOfReadme) {
  std::string readme = read_file(source_dir() + "/README.md"), man = manual_text();
  ASSERT_FALSE(man.empty());
  // The flags are the rows of README's table of flags.
  std::string rows;
  for (size_t at = readme.find("\n| `--"); at != std::string::npos; at = readme.find("\n| `--", at + 1))
    rows += readme.substr(at, readme.find('\n', at + 1) - at);
  std::set<std::string> flags = matches(rows, "`(--[a-z][a-z-]*)");
  std::set<std::string> settings = matches(readme, "`(RESPIRO_[A-Z]+)`");
  size_t exit_at = readme.find("Exit status:");
  ASSERT_NE(exit_at, std::string::npos);
  std::set<std::string> statuses = matches(readme.substr(exit_at, readme.find("\n\n", exit_at) - exit_at),
                                           "([0-9])\\s+(?:after|when|for)");
  EXPECT_GE(flags.size(), 14u);
  EXPECT_GE(settings.size(), 5u);
  EXPECT_EQ(statuses.size(), 4u);
  for (const std::string& f : flags) EXPECT_NE(man.find(f), std::string::npos) << f;
  for (const std::string& s : settings) EXPECT_NE(man.find(".B " + s + "\n"), std::string::npos) << s;
  for (const std::string& s : statuses) EXPECT_NE(man.find(".B " + s + "\n"), std::string::npos) << s;
}

TEST(Manual, GroffReadsItWithoutWarnings) {
  std::string command = "groff -man -ww -z '" + source_dir() + "/doc/respiro.1' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string said;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) said += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(said, "");
}

}  // namespace
