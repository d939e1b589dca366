// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt line and its line editors.
#include "ui/prompt.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"

namespace {

constexpr int NUMBER_MAX_CHARS = 7;

// True for the keys the file-name editor takes as characters.
bool name_char(int c) {
  return c == ' ' || c == '?' || c == '*' || c == '.' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// Reads a plain key for an editor; true when it is Esc (and not the second
// code of an extended key, which *previous, the key before, tells).
bool escape_key(int c, int* previous) {
  bool esc = c == KEY_ESC && *previous != 0;
  *previous = c;
  return esc;
}

// Reads the text of a number: digits, and the point when allowed (a decimal
// comma is taken, and echoed, as the point), at most seven characters, echoed
// at the number position; returns at Enter, or false at Esc (the echo stays).
bool read_number_text(bool allow_point, std::string* typed) {
  std::string text;
  int previous = -1;
  for (;;) {
    int c = getch();
    bool second_code = previous == 0;
    if (escape_key(c, &previous)) return false;
    if (allow_point && c == ',' && !second_code) c = '.';
    bool digit = c >= '0' && c <= '9';
    if (!(digit || c == KEY_BACKSPACE || c == KEY_ENTER || (allow_point && c == '.'))) continue;
    fill_prompt_bar(NUMBER_CLEAR_X);
    if (c == KEY_BACKSPACE) {
      if (!text.empty()) text.pop_back();
    } else if (c != KEY_ENTER && text.size() < NUMBER_MAX_CHARS) {
      text.push_back(static_cast<char>(c));
    }
    setcolor(getmaxcolor());
    outtextxy(NUMBER_ECHO_X, prompt_text_y(), text.c_str());
    if (c == KEY_ENTER) {
      *typed = text;
      return true;
    }
  }
}

}  // namespace

void clear_prompt_line(void) { fill_prompt_bar(7); }

void prompt_draw(int x, const char* text) {
  setcolor(getmaxcolor());
  outtextxy(x, prompt_text_y(), text);
}

void prompt_question(const char* text) {
  clear_prompt_line();
  prompt_draw(PROMPT_X, text);
}

void prompt_message(const char* text) { prompt_draw(MESSAGE_X, text); }

void show_message(const char* text) {
  clear_prompt_line();
  prompt_message(text);
}

char clicked_answer(const MouseEvent& m, const char* text, int x, const char* answers) {
  constexpr int CELL = 8;
  int y = prompt_text_y();
  if (m.kind != MouseEvent::CLICK || m.y < y - 3 || m.y > y + CELL + 2 || m.x < x) return 0;
  const char* open = std::strrchr(text, '(');
  size_t at = static_cast<size_t>((m.x - x) / CELL);
  if (!open || at >= std::strlen(text) || text + at < open) return 0;
  const char* close = std::strchr(open, ')');
  if (close && text + at > close) return 0;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  return c != 0 && std::strchr(answers, c) ? c : 0;
}

int read_key_or_answer(const char* text, int x, const char* answers) {
  for (;;) {
    MouseEvent m;
    int c = getch(&m);
    if (c != KEY_MOUSE) return c;
    char a = clicked_answer(m, text, x, answers);
    if (a) return a;
  }
}

char ask_question(const char* question, const char* answers) {
  prompt_question(question);
  int previous = -1;
  for (;;) {
    MouseEvent m;
    int c = getch(&m);
    if (c == KEY_MOUSE) {
      char a = clicked_answer(m, question, PROMPT_X, answers);
      if (!a) continue;
      clear_prompt_line();
      return a;
    }
    if (escape_key(c, &previous)) {
      clear_prompt_line();
      return KEY_ESC;
    }
    c = std::tolower(c);
    for (const char* a = answers; *a; ++a) {
      if (c == *a) {
        clear_prompt_line();
        return static_cast<char>(c);
      }
    }
  }
}

namespace {

// The name editor over text as it starts (shown when not empty); the text
// when Enter ends it, false when Esc leaves it.
bool edit_name(std::string text, std::string* dest, int max_len, int x) {
  if (static_cast<int>(text.size()) > max_len) text.resize(static_cast<size_t>(max_len));
  if (!text.empty()) {
    fill_prompt_bar(x);
    outtextxy(x + 5, prompt_text_y(), text.c_str());
  }
  int previous = -1;
  for (;;) {
    int c = getch();
    if (escape_key(c, &previous)) return false;
    if (!(c == KEY_BACKSPACE || c == KEY_ENTER || name_char(c))) continue;
    fill_prompt_bar(x);
    if (c == KEY_BACKSPACE) {
      if (!text.empty()) text.pop_back();
    } else if (c != KEY_ENTER && static_cast<int>(text.size()) < max_len) {
      text.push_back(static_cast<char>(c));
    }
    outtextxy(x + 5, prompt_text_y(), text.c_str());
    if (c == KEY_ENTER) break;
  }
  *dest = text;
  return true;
}

}  // namespace

bool read_file_name(std::string* dest, int max_len, int x) { return edit_name("", dest, max_len, x); }

bool edit_file_name(std::string* text, int max_len, int x) { return edit_name(*text, text, max_len, x); }

double read_real(void) {
  for (;;) {
    std::string text;
    if (!read_number_text(true, &text)) return REAL_CANCELLED;
    double v = std::atof(text.c_str());
    if (v != 0) return v;
  }
}

long read_long(void) {
  std::string text;
  if (!read_number_text(false, &text)) return LONG_CANCELLED;
  return std::atol(text.c_str());
}
