// SPDX-License-Identifier: GPL-3.0-or-later
// The grade of a lesson and its result file (one CSV line per question).
#include "lesson/lesson_grade.h"

#include <cstdio>

// Marks answers against the truth and turns the marks into text, as CSV lines for the result file
// and as a readable grade. grade_question fills one record per question, and result_lines and
// grade_text later walk a vector of those records in order. Both print values through value_text
// and tolerance_text, so the two outputs agree on rounding and on "-" for a missing value. The
// analysis value is only shown; it plays no part in the mark.
const char RESULT_HEADER[] =
    "lectie,student,grupa,data,samanta,intrebare,raspuns,adevar,analiza,toleranta,corect\n";

namespace {

// A question's tolerance as the lesson gave it.
std::string tolerance_text(const LessonQuestion& q) {
  if (q.kind == Q_CHOICE) return std::string(1, q.answer);
  char text[32];
  // The tolerance is held as a fraction, so 0.1 prints as "10%".
  if (q.relative) std::snprintf(text, sizeof text, "%g%%", q.tolerance * 100);
  else std::snprintf(text, sizeof text, "%g", q.tolerance);
  return text;
}

}  // namespace

bool within_tolerance(const LessonQuestion& q, double answer, double truth) {
  // A missing answer or truth counts as wrong, whatever the tolerance.
  if (std::isnan(answer) || std::isnan(truth)) return false;
  // A relative tolerance scales with the truth's size: 0.1 at a truth of 15 allows 1.5 either way.
  double allowed = q.relative ? q.tolerance * std::fabs(truth) : q.tolerance;
  // The 1e-9 keeps an answer right on the limit from failing by rounding: 0.8 - 0.7 comes out
  // slightly above 0.1.
  return std::fabs(answer - truth) <= allowed + 1e-9;
}

GradedQuestion grade_question(const LessonQuestion& q, double answer, char letter, double truth,
                              double analysis) {
  GradedQuestion g;
  // Only the address is kept, so the question must outlive the graded record.
  g.question = &q;
  g.answer = answer;
  g.answer_letter = letter;
  g.truth = truth;
  g.analysis = analysis;
  g.correct = q.kind == Q_CHOICE ? letter == q.answer : within_tolerance(q, answer, truth);
  return g;
}

std::string value_text(const LessonQuestion& q, double v, char letter) {
  // A choice ignores v; letter 0 means none was given.
  if (q.kind == Q_CHOICE) return letter ? std::string(1, letter) : "-";
  if (std::isnan(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, q.kind == Q_BREATHS || q.kind == Q_CLIPPED ? "%.0f" : "%.2f", v);
  return text;
}

std::string result_lines(const LessonSitting& s, const std::vector<GradedQuestion>& graded) {
  std::string out;
  for (size_t i = 0; i < graded.size(); ++i) {
    const GradedQuestion& g = graded[i];
    const LessonQuestion& q = *g.question;
    char id[48];
    std::snprintf(id, sizeof id, "%zu:%s", i + 1, QuestionNames[q.kind]);
    // The right letter comes from the question, since value_text without a letter gives "-" for a
    // choice.
    std::string truth = q.kind == Q_CHOICE ? std::string(1, q.answer) : value_text(q, g.truth);
    // The fields must keep the column order of RESULT_HEADER.
    out += s.lesson + "," + s.student + "," + s.group + "," + s.date + "," + std::to_string(s.seed) + "," +
           id + "," + value_text(q, g.answer, g.answer_letter) + "," + truth + "," +
           value_text(q, g.analysis) + "," + tolerance_text(q) + "," + (g.correct ? "da" : "nu") + "\n";
  }
  return out;
}

std::vector<std::string> grade_text(const Lesson& l, const LessonSitting& s,
                                    const std::vector<GradedQuestion>& graded) {
  std::vector<std::string> lines;
  lines.push_back("Lectie: " + l.title);
  lines.push_back("Student: " + s.student + "  grupa " + s.group + "  " + s.date + "  samanta " +
                  std::to_string(s.seed));
  int right = 0;
  for (size_t i = 0; i < graded.size(); ++i) {
    const GradedQuestion& g = graded[i];
    const LessonQuestion& q = *g.question;
    right += g.correct;
    std::string unit = QuestionUnits[q.kind];
    lines.push_back(std::to_string(i + 1) + ". " + q.text + (unit.empty() ? "" : " (" + unit + ")"));
    std::string truth = q.kind == Q_CHOICE ? std::string(1, q.answer) : value_text(q, g.truth);
    lines.push_back("   raspuns " + value_text(q, g.answer, g.answer_letter) + "  adevar " + truth +
                    "  analiza " + value_text(q, g.analysis));
    lines.push_back("   toleranta " + tolerance_text(q) + (g.correct ? ": corect" : ": gresit"));
  }
  lines.push_back("Total: " + std::to_string(right) + " din " + std::to_string(graded.size()));
  return lines;
}
