// SPDX-License-Identifier: GPL-3.0-or-later
// A lesson's grade: each question's answer against the truth and the
// workstation's own analysis, the result file's lines and the grade's text.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "lesson/lesson_file.h"

constexpr double NO_VALUE = NAN;  // the analysis gives nothing for this question

struct GradedQuestion {
  const LessonQuestion* question;
  double answer = NO_VALUE, truth = NO_VALUE, analysis = NO_VALUE;
  char answer_letter = 0;
  bool correct = false;
};

// Who answered, and what they measured.
struct LessonSitting {
  std::string lesson;  // the lesson file's base name
  std::string student, group, date;
  unsigned seed = 0;
};

// True when the answer is within the question's tolerance of the truth.
bool within_tolerance(const LessonQuestion& q, double answer, double truth);
// Marks a question answered with a number (or a letter for a choice).
GradedQuestion grade_question(const LessonQuestion& q, double answer, char letter, double truth,
                              double analysis);

// The result file's first line, and one line per question.
extern const char RESULT_HEADER[];
std::string result_lines(const LessonSitting& s, const std::vector<GradedQuestion>& graded);
// The grade as lines of text for the screen and the printer.
std::vector<std::string> grade_text(const Lesson& l, const LessonSitting& s,
                                    const std::vector<GradedQuestion>& graded);
// A question's value as the result file and the grade show it ("-" for none).
std::string value_text(const LessonQuestion& q, double v, char letter = 0);
