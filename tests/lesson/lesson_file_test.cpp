// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson file: what a teacher writes is read whole, and a line with an
// error is refused with its number and reason.
#include "lesson/lesson_file.h"

#include <gtest/gtest.h>

#include "support/run.h"

namespace {

// Passes lesson texts to lesson_parse and checks either the Lesson it fills or the line number and
// reason it refuses with. One text uses the model's keys together and another takes a recording
// with references. The error cases append one faulty piece to a good beginning, so the fault under
// test is the one reported. The last tests leave out whole parts and read the lessons in the lab
// directory of the source tree.
const char Whole[] =
    "# a comment\n"
    "titlu: Respiratia de repaus\n"
    "semnal: model\n"
    "frecventa: 10 14\n"
    "volum: 400 600\n"
    "inspir: 0.35\n"
    "neregulat: da\n"
    "suspin: 40\n"
    "pauza: 12 50\n"
    "artefact: 30\n"
    "saturare: 20\n"
    "zgomot: 2\n"
    "durata: 300\n"
    "pas: inregistrare | Inregistrati\n"
    "pas: calcul | Calculati\n"
    "intrebare: frecventa_medie | Frecventa medie | 10%\n"
    "intrebare: pauza | Pauza | 2\n"
    "intrebare: alegere | Ce filtru ? (a/P/r) | p\n";

TEST(LessonFile, EveryKeyIsRead) {
  Lesson l;
  int line = 0;
  std::string reason;
  ASSERT_TRUE(lesson_parse(Whole, &l, &line, &reason)) << line << ": " << reason;
  EXPECT_EQ(l.title, "Respiratia de repaus");
  EXPECT_TRUE(l.from_model);
  const BreathingPattern& p = l.pattern;
  EXPECT_EQ(p.rate_low, 10);
  EXPECT_EQ(p.rate_high, 14);
  EXPECT_EQ(p.volume_low, 400);
  EXPECT_EQ(p.volume_high, 600);
  EXPECT_DOUBLE_EQ(p.ti_ratio, 0.35);
  EXPECT_TRUE(p.irregular);
  EXPECT_EQ(p.sigh_every, 40);
  EXPECT_EQ(p.pause_length, 12);
  EXPECT_EQ(p.pause_every, 50);
  EXPECT_EQ(p.artefact_every, 30);
  // The file gives a percentage and the pattern holds a fraction: 20 becomes 0.2.
  EXPECT_DOUBLE_EQ(p.clipped_fraction, 0.2);
  EXPECT_EQ(p.noise, 2);
  EXPECT_EQ(p.seconds, 300);
  ASSERT_EQ(l.steps.size(), 2u);
  EXPECT_EQ(l.steps[0].kind, STEP_RECORD);
  EXPECT_EQ(l.steps[1].kind, STEP_CALCULATE);
  EXPECT_EQ(l.steps[1].text, "Calculati");
  ASSERT_EQ(l.questions.size(), 3u);
  EXPECT_EQ(l.questions[0].kind, Q_FREQ_MEAN);
  EXPECT_TRUE(l.questions[0].relative);
  // The percent sign makes the tolerance relative and divides it by 100. The plain 2 of the next
  // question is an absolute tolerance in the units of its answer.
  EXPECT_DOUBLE_EQ(l.questions[0].tolerance, 0.10);
  EXPECT_FALSE(l.questions[1].relative);
  EXPECT_DOUBLE_EQ(l.questions[1].tolerance, 2);
  // The letters come from the brackets in the question's text, in their order and in lower case,
  // so "(a/P/r)" gives "apr".
  EXPECT_EQ(l.questions[2].letters, "apr");
  EXPECT_EQ(l.questions[2].answer, 'p');
}

TEST(LessonFile, ARecordingLessonTakesItsAnswersFromTheReferences) {
  Lesson l;
  int line = 0;
  std::string reason;
  ASSERT_TRUE(
      lesson_parse("titlu: T\nsemnal: fisier demo.dat\npas: incarcare | Incarcati\n"
                   "intrebare: vc | VC | 15%\nreferinta: vc 612.5\n",
                   &l, &line, &reason))
      << reason;
  EXPECT_FALSE(l.from_model);
  EXPECT_EQ(l.file, "demo.dat");
  // "vc" names the same quantity in the question and in the reference, and the reference may come
  // after the question that needs it.
  EXPECT_TRUE(l.has_reference[Q_VOLUME_MEAN]);
  EXPECT_EQ(l.reference[Q_VOLUME_MEAN], 612.5);
}

// One faulty text with the refusal it must bring. The line is counted in the joined text, so the
// first line after Head is 4.
struct Broken {
  const char* name;
  const char* text;
  int line;
  const char* reason;
};
// GoogleTest finds this by its name and signature, and a failing case is then reported by its
// name.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

// Head already has a title, a step and a question, so a refusal cannot come from one of those
// being absent. Adding a line here would shift the line numbers of the cases below.
const char Head[] = "titlu: T\npas: calcul | C\nintrebare: vc | VC | 10%\n";  // three good lines

class LessonFileErrors : public ::testing::TestWithParam<Broken> {};

TEST_P(LessonFileErrors, AreRefusedWithTheirLineAndReason) {
  const Broken& b = GetParam();
  Lesson l;
  int line = 0;
  std::string reason;
  EXPECT_FALSE(lesson_parse(std::string(Head) + b.text, &l, &line, &reason));
  EXPECT_EQ(line, b.line);
  EXPECT_EQ(reason, b.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LessonFileErrors,
    ::testing::Values(
        Broken{"NoColon", "frecventa 10 14\n", 4, "lipseste ':'"},
        Broken{"UnknownKey", "\n# x\nculoare: rosu\n", 6, "cheie necunoscuta"},
        Broken{"NotANumber", "frecventa: 10 x\n", 4, "asteptam doua numere"},
        Broken{"RangeBackwards", "volum: 800 400\n", 4, "primul numar este mai mare decat al doilea"},
        Broken{"RateBeyondHuman", "frecventa: 2 14\n", 4, "numar in afara limitelor"},
        Broken{"InfiniteNoise", "zgomot: inf\n", 4, "asteptam un numar"},
        Broken{"YesOrNo", "neregulat: poate\n", 4, "asteptam da sau nu"},
        Broken{"PauseShorterThanItsSpacing", "pauza: 20 10\n", 4, "numar in afara limitelor"},
        Broken{"UnknownStep", "pas: dansati | D\n", 4, "tip de pas necunoscut"},
        Broken{"StepWithoutText", "pas: calcul\n", 4, "pas: TIP | TEXT"},
        Broken{"UnknownQuestion", "intrebare: culoare | C | 1\n", 4, "tip de intrebare necunoscut"},
        Broken{"BadTolerance", "intrebare: vc | VC | mult\n", 4, "toleranta gresita"},
        Broken{"ChoiceWithoutLetters", "intrebare: alegere | Care ? | a\n", 4,
               "alegerea nu arata literele intre paranteze"},
        Broken{"ChoiceAnswerNotALetter", "intrebare: alegere | Care ? (a/b) | c\n", 4,
               "raspunsul alegerii nu este una din litere"},
        Broken{"FileWithoutName", "semnal: fisier\n", 4, "lipseste numele fisierului"},
        Broken{"FileWithoutReference", "semnal: fisier demo.dat\n", 4, "lipseste referinta unei intrebari"},
        Broken{"UnknownSignal", "semnal: microfon\n", 4, "semnal: model sau fisier NUME"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LessonFile, ALessonWithoutTitleStepsOrQuestionsIsRefusedAtItsEnd) {
  Lesson l;
  int line = 0;
  std::string reason;
  EXPECT_FALSE(lesson_parse("pas: calcul | C\nintrebare: vc | VC | 1\n", &l, &line, &reason));
  EXPECT_EQ(reason, "lipseste titlul");
  // What is absent shows up at the end of the text, so the number reported is that of the last
  // line.
  EXPECT_EQ(line, 2);
  // The same Lesson is used again: the first text had a step, yet this one must be refused for
  // having none, so nothing may carry over from an earlier call.
  EXPECT_FALSE(lesson_parse("titlu: T\nintrebare: vc | VC | 1\n", &l, &line, &reason));
  EXPECT_EQ(reason, "lipsesc pasii");
  EXPECT_FALSE(lesson_parse("titlu: T\npas: calcul | C\n", &l, &line, &reason));
  EXPECT_EQ(reason, "lipsesc intrebarile");
}

TEST(LessonFile, TheShippedLessonsAreWhole) {
  for (const char* name : {"lectie1.lec", "lectie2.lec", "lectie3.lec"}) {
    Lesson l;
    int line = 0;
    std::string reason;
    std::string text = read_file(source_dir() + "/lab/" + name);
    // Tells a lesson that could not be read from one that is wrong.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_TRUE(lesson_parse(text, &l, &line, &reason)) << name << ":" << line << ": " << reason;
    // A lesson from the model needs no recording beside it.
    EXPECT_TRUE(l.from_model) << name;
  }
}

}  // namespace
