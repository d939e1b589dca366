// SPDX-License-Identifier: GPL-3.0-or-later
// The table of lesson results: one block per lesson, one row per student's
// sitting, one column per question, and the totals.
#include "lesson/grades.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "lesson/lesson_grade.h"
#include "platform/safe_file.h"

namespace {

// Turns the result files of one directory into a printed table of lesson results. The command
// reads the .csv files in path order and hands their whole texts to the table builder, which
// merges them into a map keyed by lesson and then lays out one block per lesson. A question's
// column exists once some file of that lesson names it, so rows are written after all files are
// merged.
constexpr size_t RESULT_FILE_MAX = 1 << 20;

struct Sitting {
  std::string student, group, date, seed;
  std::map<int, bool> correct;  // question number -> right
};

// The questions are the union over the lesson's files, in number order, and give its rows the same
// columns.
struct LessonResults {
  std::map<int, std::string> questions;  // number -> "N:kind"
  std::vector<Sitting> sittings;
};

// The comma-separated fields of a line.
std::vector<std::string> split(const std::string& line) {
  // An empty field between two commas is kept, but a last empty one is lost: "a,,b" gives three
  // fields, "a,b," gives two.
  std::vector<std::string> f;
  std::stringstream in(line);
  std::string x;
  while (std::getline(in, x, ',')) f.push_back(x);
  return f;
}

// Adds one result file's lines; false when it is not a result file.
bool add_file(const std::string& text, std::map<std::string, LessonResults>* all) {
  if (text.compare(0, std::strlen(RESULT_HEADER), RESULT_HEADER) != 0) return false;
  std::stringstream in(text.substr(std::strlen(RESULT_HEADER)));
  std::string line;
  // Rows are kept as indices because push_back may move the sittings. The index lives for one
  // file, so the same sitting in two files makes two rows.
  std::map<std::string, size_t> index;  // a sitting's key -> its row
  while (std::getline(in, line)) {
    std::vector<std::string> f = split(line);
    if (f.size() != 11) continue;
    LessonResults& r = (*all)[f[0]];
    // atoi stops at the colon: "3:vc" gives 3.
    int number = std::atoi(f[5].c_str());
    r.questions[number] = f[5];
    std::string key = f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4];
    auto it = index.find(key);
    if (it == index.end()) {
      r.sittings.push_back({f[1], f[2], f[3], f[4], {}});
      it = index.emplace(key, r.sittings.size() - 1).first;
    }
    r.sittings[it->second].correct[number] = f[10] == "da";
  }
  return true;
}

// Pads a text to a width.
std::string padded(const std::string& s, size_t width) {
  // A text as wide as its column still gets one space, so neighbours never run together.
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string grades_table(const std::vector<std::string>& files) {
  std::map<std::string, LessonResults> all;
  for (const std::string& text : files) add_file(text, &all);
  std::string out;
  for (auto& [lesson, r] : all) {
    // Year-first dates sort by time as text; seeds also compare as text, so "10" comes before "9".
    std::sort(r.sittings.begin(), r.sittings.end(), [](const Sitting& a, const Sitting& b) {
      return a.student != b.student ? a.student < b.student : a.date + a.seed < b.date + b.seed;
    });
    out += "Lectie " + lesson + "\n";
    for (const auto& [n, name] : r.questions) out += "  " + name + "\n";
    std::string head =
        padded("student", 20) + padded("grupa", 8) + padded("data", 11) + padded("samanta", 11);
    for (const auto& q : r.questions) head += padded(std::to_string(q.first), 4);
    out += head + "total\n";
    for (const Sitting& s : r.sittings) {
      std::string row = padded(s.student, 20) + padded(s.group, 8) + padded(s.date, 11) + padded(s.seed, 11);
      int right = 0;
      for (const auto& q : r.questions) {
        auto it = s.correct.find(q.first);
        // A question without a line in this sitting shows "-" and still counts in the total: 3
        // right of 5 with one missing is "3/5".
        row += padded(it == s.correct.end() ? "-" : it->second ? "da" : "nu", 4);
        right += it != s.correct.end() && it->second;
      }
      out += row + std::to_string(right) + "/" + std::to_string(r.questions.size()) + "\n";
    }
    out += "\n";
  }
  return out;
}

bool grades_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--grades") == 0) return true;
  return false;
}

int grades_command(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--grades") != 0) {
    std::fprintf(stderr, "respiro: folosire: respiro --grades DIR\n");
    return 2;
  }
  std::error_code error;
  std::vector<std::string> files;
  std::filesystem::directory_iterator it(argv[2], error), end;
  if (error) {
    std::fprintf(stderr, "respiro: directorul nu se poate citi: %s\n", argv[2]);
    return 2;
  }
  std::vector<std::filesystem::path> paths;
  // An error makes the iterator equal to end, so the loop stops with the paths found so far.
  for (; it != end; it.increment(error))
    if (it->path().extension() == ".csv") paths.push_back(it->path());
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    std::FILE* f = open_regular_file(p.string(), "rb");
    if (!f) continue;
    std::string text;
    char buffer[4096];
    size_t n;
    // Reading goes on until the text passes the limit, so a file too long is told from one of
    // exactly 1 MiB and left out whole.
    while (text.size() <= RESULT_FILE_MAX && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      text.append(buffer, n);
    std::fclose(f);
    if (text.size() <= RESULT_FILE_MAX) files.push_back(text);
  }
  std::string table = grades_table(files);
  if (table.empty()) table = "Nici un rezultat de lectie in " + std::string(argv[2]) + "\n";
  std::fputs(table.c_str(), stdout);
  return 0;
}
