// SPDX-License-Identifier: GPL-3.0-or-later
// The signal's event markers, their labels and their stored form.
#include "analysis/markers.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/safe_file.h"

namespace {

constexpr size_t LABEL_MAX = 40;  // a label's length
// A longer file is read only up to this many bytes, so a line cut there is parsed as it stands.
constexpr size_t LABELS_FILE_MAX = 4096;

const char* const DefaultLabels[10] = {"",
                                       "respiratie profunda",
                                       "tuse",
                                       "inceput efort",
                                       "sfarsit efort",
                                       "vorbire",
                                       "miscare",
                                       "apnee voluntara",
                                       "hiperventilatie",
                                       "alt eveniment"};
std::string Labels[10];

}  // namespace

std::string marker_label(int digit) {
  if (digit < 1 || digit > 9) return "";
  return Labels[digit].empty() ? DefaultLabels[digit] : Labels[digit];
}

void marker_labels_load(void) {
  // Clearing comes before the open, so a missing file brings back the defaults instead of keeping
  // labels from an earlier load.
  for (std::string& l : Labels) l.clear();
  std::FILE* f = open_regular_file(MARKER_LABELS_FILE, "rb");
  if (!f) return;
  std::string text(LABELS_FILE_MAX, '\0');
  text.resize(std::fread(text.data(), 1, LABELS_FILE_MAX, f));
  std::fclose(f);
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The digit must stand alone before one space: "2 tuse" passes, "12 tuse" is skipped because
    // its second character is no space.
    if (line.size() < 3 || line[0] < '1' || line[0] > '9' || line[1] != ' ') continue;
    // Cut to LABEL_MAX first, then trimmed; the binary read leaves a '\r' on lines ending in CR
    // LF.
    std::string label = line.substr(2, LABEL_MAX);
    while (!label.empty() && (label.back() == '\r' || label.back() == ' ')) label.pop_back();
    bool plain = !label.empty();
    // One comma or character outside printable ASCII rejects the whole label, not just that
    // character.
    for (char c : label) plain = plain && c >= ' ' && c <= '~' && c != ',';
    // When a digit is listed twice, the last accepted line wins.
    if (plain) Labels[line[0] - '0'] = label;
  }
}

std::string markers_text(const SignalMarkers& m) {
  std::string out;
  for (int i = 0; i < m.count; ++i)
    out += std::to_string(m.at[i].sample) + " " + std::to_string(m.at[i].digit) + "\n";
  return out;
}

bool markers_parse(const std::string& text, SignalMarkers* m) {
  // Filled apart from *m, which stays untouched when a line fails.
  SignalMarkers read;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int sample = 0, digit = 0;
    char extra = 0;
    // The %c catches trailing text: "120 3" converts two fields, "120 3x" three and fails, as does
    // a blank line.
    if (std::sscanf(line.c_str(), "%d %d%c", &sample, &digit, &extra) != 2) return false;
    if (!markers_add(&read, sample, digit)) return false;
  }
  *m = read;
  return true;
}
