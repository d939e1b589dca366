// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt line below the work area: questions, messages, the echo of
// what the user types, and the three line editors.
#pragma once
#include <string>

#include "platform/mouse.h"
#include "ui/screen.h"

constexpr int PROMPT_X = 20;   // questions and field labels
constexpr int MESSAGE_X = 50;  // messages
constexpr int FAILURE_X = 30;  // a failure reported in the middle of a drawing
constexpr int NUMBER_ECHO_X = 350;
constexpr int NUMBER_CLEAR_X = 340;

// Fills the inside of the prompt line with light grey.
void clear_prompt_line(void);
// Draws a text in white on the prompt line at x (the line is not cleared).
void prompt_draw(int x, const char* text);
// Clears the prompt line and draws a question at the prompt position.
void prompt_question(const char* text);
// Draws a message at the message position (the line is not cleared).
void prompt_message(const char* text);
// Clears the prompt line and draws a message at the message position.
void show_message(const char* text);
// The answer a click on the prompt line chose: the letter of answers under
// it inside the last "(...)" of a text drawn at x; 0 when it hits none.
char clicked_answer(const MouseEvent& m, const char* text, int x, const char* answers);
// Reads a key as getch does; a click on an answer of the text drawn at x
// gives that answer, other mouse events are passed over.
int read_key_or_answer(const char* text, int x, const char* answers);
// Clears the prompt line, asks the question and reads plain keys (in lower
// case) until one of answers comes; clears the line again and returns it,
// or KEY_ESC (27) when Esc left the question. A click on an answer answers.
char ask_question(const char* question, const char* answers);

// What the number editors return when Esc left them (no value can be these).
constexpr double REAL_CANCELLED = 0.0;
constexpr long LONG_CANCELLED = -1;

// Reads a file name or mask of at most max_len characters, echoed at x + 5;
// false, with dest unchanged, when Esc left it.
bool read_file_name(std::string* dest, int max_len, int x);
// The same editor starting with *text shown and editable: Enter alone
// keeps it; false, with *text unchanged, when Esc left it.
bool edit_file_name(std::string* text, int max_len, int x);
// Reads a real number greater than 0 (0, "." or nothing start over);
// REAL_CANCELLED when Esc left it.
double read_real(void);
// Reads an integer, 0 or more (nothing typed gives 0); LONG_CANCELLED when
// Esc left it.
long read_long(void);
