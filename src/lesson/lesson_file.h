// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson file (".lec"): a plain text a teacher writes with any editor.
// One "key: value" a line; '#' starts a comment line. The keys:
//   titlu: TEXT                      the lesson's title (needed)
//   semnal: model | fisier NAME      the breathing made by the model, or a
//                                    recording of the lab (.dat) with its
//                                    answers given by "referinta"
//   frecventa: LOW HIGH              resp/min            (model)
//   volum: LOW HIGH                  ml                  (model)
//   inspir: R                        Ti/Ttot, 0.2-0.6    (model)
//   neregulat: da | nu               every breath its own rate (model)
//   suspin: S                        a sigh about every S s (model)
//   pauza: L [S]                     a pause of L s about every S s (model)
//   artefact: S                      a movement jolt about every S s (model)
//   saturare: P                      P % of the breaths cut at the top (model)
//   zgomot: U                        noise of U converter units (model)
//   durata: S                        the model stream's length, s
//   pas: KIND | TEXT                 a step: the instruction shown while the
//                                    workstation waits for KIND: inregistrare,
//                                    incarcare, filtrare, calcul, antrenare
//   intrebare: KIND | TEXT | TOL     a question; KIND one of QuestionKind's
//                                    names, TOL "10%" (relative) or a number
//                                    (absolute, in the question's unit); for
//                                    "alegere" TOL is the right letter and
//                                    the text ends with the letters in brackets
//   referinta: KIND VALUE            the truth of KIND for a "fisier" lesson
#pragma once
#include <string>
#include <vector>

#include "lesson/breathing_model.h"

enum StepKind { STEP_RECORD, STEP_LOAD, STEP_FILTER, STEP_CALCULATE, STEP_TRAIN, STEP_KINDS };

enum QuestionKind {
  Q_FREQ_MEAN,
  Q_FREQ_MAX,
  Q_FREQ_MIN,
  Q_PERIOD_LONGEST,
  Q_VOLUME_MEAN,
  Q_VOLUME_MAX,
  Q_VOLUME_MIN,
  Q_PAUSE,
  Q_BREATHS,
  Q_CLIPPED,
  Q_CHOICE,
  QUESTION_KINDS
};

// The names a lesson file gives the kinds, and each question kind's unit.
extern const char* const StepNames[STEP_KINDS];
extern const char* const QuestionNames[QUESTION_KINDS];
extern const char* const QuestionUnits[QUESTION_KINDS];

struct LessonStep {
  StepKind kind;
  std::string text;
};

struct LessonQuestion {
  QuestionKind kind;
  std::string text;
  double tolerance = 0;  // absolute, or a fraction when relative
  bool relative = false;
  std::string letters;  // a choice's answers, as the text's brackets give them
  char answer = 0;      // a choice's right letter
};

struct Lesson {
  std::string title;
  bool from_model = true;
  std::string file;  // a "fisier" lesson's recording
  BreathingPattern pattern;
  std::vector<LessonStep> steps;
  std::vector<LessonQuestion> questions;
  double reference[QUESTION_KINDS] = {};
  bool has_reference[QUESTION_KINDS] = {};
};

constexpr int LESSON_QUESTIONS_MAX = 20;
constexpr int LESSON_STEPS_MAX = 20;
constexpr size_t LESSON_TEXT_MAX = 160;  // the longest step or question text

// Reads a lesson's text; false with the line (from 1) and the reason, in the
// program's words, when it has an error.
bool lesson_parse(const std::string& text, Lesson* lesson, int* error_line, std::string* reason);
