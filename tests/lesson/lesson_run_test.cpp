// SPDX-License-Identifier: GPL-3.0-or-later
// Whole lessons through the program: the student records the hidden
// breathing, measures it, answers, and the grade and its result file say
// what the truth was; Esc leaves with nothing graded; the teacher's table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "analysis/signal.h"
#include "lesson/breathing_model.h"
#include "lesson/grades.h"
#include "lesson/lesson_file.h"
#include "lesson/lesson_grade.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

// From the title screen: "Indicatii"/"Lectie", the lesson typed in the chooser, the student.
std::string open_lesson(const std::string& file, const std::string& student) {
  // The last two answers are the student's name and the group, which is g1 in each lesson opened
  // this way. The name also becomes part of the result file's name.
  return "x{Right}{Right}{Right}{Right}{Enter}{Down}{Down}{Enter}{Tab}" + file + "{Enter}" + student +
         "{Enter}g1{Enter}";
}
// From "Indicatii": "Folosire"/"Urmarire", Space, the recording filled, Esc.
const char Record[] = "{Left}{Left}{Left}{Left}{Enter}{Down}{Down}{Enter}{poll:300}{Space}{poll:12500}{Esc}";
// From "Folosire": "Semnal"/"Export" of the recording as rec.csv, back to "Folosire".
const char ExportRecording[] =
    "{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}rec{Enter}{Left}{Left}";
// From "Folosire": "Analiza"/"Calcul" with a filter answer, the marks confirmed, the workbench left.
std::string calcul(const std::string& filter, const std::string& dump = "") {
  // The "d" confirms the marks. A dump is taken after it and before Enter, while the indices are
  // still on the screen.
  return "{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}" + filter + "d" +
         (dump.empty() ? "" : "{dump:" + dump + "}") + "{Enter}{Esc}";
}
// From "Folosire" after the grade: "Iesire"/"Da".
const char Exit[] = "{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

// The values stay text, so that formats such as "15%" and the "-" for no value can be checked as
// written.
struct ResultRow {
  std::string question, answer, truth, analysis, tolerance, correct;
};

// The rows of a result file (after its header).
std::vector<ResultRow> result_rows(const std::string& text) {
  std::vector<ResultRow> rows;
  // Searching backwards from position 0 can match at the very start alone, so this asks whether
  // the text begins with the header.
  EXPECT_EQ(text.rfind(RESULT_HEADER, 0), 0u) << text;
  std::stringstream in(text.substr(std::strlen(RESULT_HEADER)));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream l(line);
    std::string x;
    while (std::getline(l, x, ',')) f.push_back(x);
    EXPECT_EQ(f.size(), 11u) << line;
    // A row has 11 fields, and the first five are not kept. A row of another width fails the check
    // above and is left out, so no index runs past its end.
    if (f.size() == 11) rows.push_back({f[5], f[6], f[7], f[8], f[9], f[10]});
  }
  return rows;
}

// Keeps one lab directory for as long as the object lives, so several runs on it add up their
// result files. r holds the latest run and is replaced by the next.
struct LessonRun {
  ScratchDir lab;
  RunResult r;
  // Runs the program in a fresh copy of the lab with the seed.
  void run(const std::string& keys, unsigned seed, std::vector<std::string> args = {},
           std::map<std::string, std::string> env = {}) {
    // The lab is copied once, with nr.lab as the sign that it is there. Later runs keep what
    // earlier ones wrote, and a test can copy the lab itself and add its own lesson first.
    if (!std::filesystem::exists(lab.file("nr.lab"))) copy_lab_files(lab.path);
    RunOptions o;
    o.env = env;
    o.cwd = lab.path;
    o.keys = keys;
    // A fixed seed and date make the breathing and the result files repeatable.
    o.extra_args = {"--seed", std::to_string(seed), "--date", "2027-01-02"};
    o.extra_args.insert(o.extra_args.end(), args.begin(), args.end());
    r = run_respiro(o);
  }
  std::string result(const std::string& lesson, const std::string& student, unsigned seed) {
    // The name is built from lesson, student and seed, for example lectie1_Ionescu_41.csv.
    return read_file(lab.file(lesson + "_" + student + "_" + std::to_string(seed) + ".csv"));
  }
};

// The lesson file's pattern.
Lesson shipped(const std::string& name) {
  Lesson l;
  int line = 0;
  std::string reason;
  EXPECT_TRUE(lesson_parse(read_file(source_dir() + "/lab/" + name), &l, &line, &reason)) << reason;
  return l;
}

// The samples of an exported CSV's rows ("timp (s),esantion,ml,respiratie").
std::vector<uint8_t> exported_samples(const std::string& csv) {
  std::vector<uint8_t> s;
  // Whatever stands before the column titles is skipped, and the titles themselves are dropped by
  // the first getline.
  std::stringstream in(csv.substr(csv.find("timp (s),esantion")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    size_t comma = line.find(',');
    // The sample is the second column, and atoi stops at the comma behind it: "0.01,131,..." gives
    // 131.
    if (comma != std::string::npos) s.push_back(static_cast<uint8_t>(std::atoi(line.c_str() + comma + 1)));
  }
  return s;
}

TEST(LessonRun, RestBreathingIsGradedAgainstTheModelsTruth) {
  LessonRun run;
  // Answers that are wrong for any breathing at rest.
  run.run(open_lesson("lectie1.lec", "Ionescu") + Record + ExportRecording + calcul("a") +
              "1{Enter}1{Enter}1{Enter}{Esc}" + Exit,
          41);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  std::vector<ResultRow> rows = result_rows(run.result("lectie1", "Ionescu", 41));
  ASSERT_EQ(rows.size(), 3u);
  for (const ResultRow& row : rows) EXPECT_EQ(row.correct, "nu") << row.question;
  EXPECT_EQ(rows[0].question, "1:frecventa_medie");
  EXPECT_EQ(rows[2].tolerance, "15%");

  // The truth is the model's: the seed's breathing made again, the
  // recording found in it, its whole breaths counted from the model's phases.
  Lesson l = shipped("lectie1.lec");
  std::vector<uint8_t> stream;
  BreathingTruth truth;
  // The same pattern and seed give the same breathing as in the program, which is why the test can
  // work out the truth by itself.
  make_breathing(l.pattern, 41, &stream, &truth);
  std::vector<uint8_t> rec = exported_samples(read_file(run.lab.file("rec.csv")));
  ASSERT_EQ(rec.size(), size_t(SIGNAL_SAMPLES));
  // The recording begins wherever the stream stood when Space was pressed, so its place has to be
  // searched for; a negative result means it was not found.
  long at = locate_recording(rec.data(), SIGNAL_SAMPLES, stream);
  ASSERT_GE(at, 0) << "the recording is the lesson's breathing";
  int n = 0;
  double periods = 0, longest = 0, volumes = 0;
  for (const ModelBreath& b : truth.breaths)
    if (b.start >= at && b.end <= at + SIGNAL_SAMPLES) {
      ++n;
      // Starts and ends are in samples at 100 Hz, so a breath of 500 samples lasts 5 s. Breaths
      // cut by an edge of the window were left out above.
      periods += (b.end - b.start) / 100.0;
      longest = std::max(longest, (b.end - b.start) / 100.0);
      volumes += b.volume_ml;
    }
  // Also keeps the means below from dividing by zero.
  ASSERT_GT(n, 10);
  // The mean frequency is breaths over their total time, so 15 breaths in 75 s are 12 a minute.
  // The file has two decimals, which can be off by 0.005, hence the limit of 0.006.
  EXPECT_NEAR(std::atof(rows[0].truth.c_str()), 60.0 * n / periods, 0.006);
  EXPECT_NEAR(std::atof(rows[1].truth.c_str()), longest, 0.006);
  EXPECT_NEAR(std::atof(rows[2].truth.c_str()), volumes / n, 0.006);

  // The same seed again, answered once with the truth and once with the
  // workstation's own automatic analysis: both are within the tolerances.
  for (bool with_truth : {true, false}) {
    std::string answers;
    // The answers are copied from the first run's file, so both rounds rely on the seed giving the
    // same breathing and the same analysis.
    for (const ResultRow& row : rows) answers += (with_truth ? row.truth : row.analysis) + "{Enter}";
    LessonRun again;
    again.run(open_lesson("lectie1.lec", "Ionescu") + Record + calcul("a") + answers + "{Esc}" + Exit, 41);
    ASSERT_EQ(again.r.status, 0) << again.r.err;
    std::vector<ResultRow> graded = result_rows(again.result("lectie1", "Ionescu", 41));
    ASSERT_EQ(graded.size(), 3u);
    for (size_t i = 0; i < graded.size(); ++i) {
      // The truth depends on where the recording starts as well as on the seed, so the key script
      // has to press Space at the same moment of the stream too.
      EXPECT_EQ(graded[i].truth, rows[i].truth) << "the same seed, the same breathing";
      EXPECT_EQ(graded[i].correct, "da")
          << graded[i].question << (with_truth ? " with the truth" : " with 'a'");
    }
  }
}

TEST(LessonRun, ThePreciseFiltersVolumeIsOutsideTheToleranceOfTheThreeFilters) {
  LessonRun run;
  std::string dump = run.lab.file("indices.pgm");
  // The precise filter's "Calcul": its VC read off the screen, then Esc at the first question.
  run.run(open_lesson("lectie2.lec", "Pop") + Record + calcul("p", dump) + "{Esc}" + Exit, 7);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  // The file would carry the lesson, the student and the seed in its name; its absence shows that
  // a half-answered lesson is not written.
  EXPECT_FALSE(std::filesystem::exists(run.lab.file("lectie2_Pop_7.csv"))) << "Esc half-way grades nothing";
  Screen s = read_pgm(dump);
  ASSERT_FALSE(s.empty());
  std::string line = read_text_over(s, 22, (s.height - 1) / 2 + 4 + 90, 0);
  ASSERT_EQ(line.rfind("mediu (VC)", 0), 0u) << line;
  // "mediu (VC)" is 10 characters long, so the number is read from behind it. atoi skips the
  // blanks and keeps whole millilitres.
  std::string vc_p = std::to_string(std::atoi(line.c_str() + 10));

  // Seed 7 again gives the same recording, so the volume read off the first screen is what the
  // precise filter gives here too. The fourth question is a choice and takes its letter without
  // Enter.
  run.run(open_lesson("lectie2.lec", "Pop") + Record + calcul("p") + "600{Enter}" + vc_p +
              "{Enter}600{Enter}a" + "{Esc}" + Exit,
          7);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  std::vector<ResultRow> rows = result_rows(run.result("lectie2", "Pop", 7));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].answer, vc_p + ".00");
  EXPECT_EQ(rows[1].correct, "nu") << "p gives " << vc_p << " ml for " << rows[1].truth;
  // Checks the reason for the "nu" directly: at a truth of 500 ml the precise filter's volume
  // would have to be more than 75 ml away.
  EXPECT_GT(std::fabs(std::atof(vc_p.c_str()) - std::atof(rows[1].truth.c_str())),
            0.15 * std::atof(rows[1].truth.c_str()));
  EXPECT_EQ(rows[3].answer, "a");
  EXPECT_EQ(rows[3].correct, "da");
}

TEST(LessonRun, TheGradeIsPagedAndPrinted) {
  LessonRun run;
  std::string printed = run.lab.file("tiparit.txt"), page = run.lab.file("grade.pgm");
  // The dump comes before "t", so the screen page and the printed text show the same grade. The
  // environment setting sends the printout to a file.
  run.run(open_lesson("lectie1.lec", "Ionescu") + Record + calcul("a") +
              "1{Enter}1{Enter}1{Enter}{dump:" + page + "}t{Enter}{Esc}" + Exit,
          41, {}, {{"RESPIRO_PRINTER", "file:" + printed}});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  Screen s = read_pgm(page);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(read_text_over(s, 16, 29, 0), "Lectie: Respiratia de repaus: frecventa si volum");
  // Lines are 11 pixels apart, which puts the total on the tenth line below the title.
  EXPECT_EQ(read_text_over(s, 16, 29 + 10 * 11, 0), "Total: 0 din 3");
  std::string text = read_file(printed);
  // The printed lines end in a carriage return and a line feed, so both belong to the text looked
  // for.
  EXPECT_NE(text.find("Student: Ionescu  grupa g1  2027-01-02  samanta 41\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   toleranta 15%: gresit\r\nTotal: 0 din 3\r\n"), std::string::npos) << text;
}

TEST(LessonRun, ALessonOnARecordingOfTheLabTakesItsTruthFromTheLesson) {
  LessonRun run;
  // Copied here and not left to run(), because demo.lec has to be in the lab before the program
  // starts. run() then finds nr.lab and does not copy again.
  copy_lab_files(run.lab.path);
  write_file(run.lab.file("demo.lec"),
             "titlu: Demo\nsemnal: fisier demo.dat\npas: incarcare | Semnal/Extern: demo.dat\n"
             "pas: calcul | Calcul cu a\nintrebare: vc | VC | 10%\nreferinta: vc 700\n");
  // First another signal (not the lesson's), then demo.dat.
  std::string extern_file = [](const std::string& name) {
    return "{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}" + name + "{Enter}{Left}{Left}";
  }("rest.dat");
  // A constant 128 is a full-length signal that cannot be taken for the lesson's recording.
  write_file(run.lab.file("rest.dat"), std::string(SIGNAL_SAMPLES, '\x80'));
  std::string other = run.lab.file("other.pgm");
  // The dump falls between the two loads, so it shows the message for the wrong signal. After
  // demo.dat the lesson must go on to the calculation, and 690 lies within 10 % of the reference
  // 700.
  run.run(open_lesson("demo.lec", "Ana") + "{Left}{Left}{Left}{Left}" + extern_file + "{dump:" + other + "}" +
              "{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}demo.dat{Enter}{Left}{Left}" + calcul("a") +
              "690{Enter}{Esc}" + Exit,
          1);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_TRUE(
      text_shown(read_pgm(other), 50, 480 - 1 - 19, "Semnalul din memorie nu este al lectiei", WHITE));
  std::vector<ResultRow> rows = result_rows(run.result("demo", "Ana", 1));
  ASSERT_EQ(rows.size(), 1u);
  // The truth is the lesson's own "referinta" line, as there is no model to ask for a recording
  // from a file.
  EXPECT_EQ(rows[0].truth, "700.00");
  EXPECT_EQ(rows[0].correct, "da");
  EXPECT_NE(rows[0].analysis, "-") << "the automatic analysis of demo.dat";
}

TEST(LessonRun, APauseAndClippedBreathsAreInTheTruth) {
  LessonRun run;
  run.run(open_lesson("lectie3.lec", "Dan") + Record + calcul("a") + "1{Enter}1{Enter}1{Enter}e{Esc}" + Exit,
          3);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  std::vector<ResultRow> rows = result_rows(run.result("lectie3", "Dan", 3));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].truth, "15.00") << "the pause of the lesson";
  EXPECT_EQ(rows[0].analysis, "-") << "the indices give no pause";
  // The longest period includes the pause, so it cannot be shorter than the 15 s of the first row.
  EXPECT_GE(std::atof(rows[1].truth.c_str()), 15.0) << "the pause belongs to its breath's period";
  // How many clipped breaths fall into the window depends on where the recording starts, so no
  // exact count is asked.
  EXPECT_GE(std::atoi(rows[2].truth.c_str()), 1) << "clipped breaths in the window";
  // The last question is a choice whose right letter is "m"; the script answers "e", which has to
  // be marked wrong.
  EXPECT_EQ(rows[3].truth, "m");
  EXPECT_EQ(rows[3].correct, "nu");
}

TEST(LessonRun, EscAtTheMenuBarLeavesTheLessonWithNothingGraded) {
  LessonRun run;
  std::string dump = run.lab.file("left.pgm"), during = run.lab.file("during.pgm");
  // Esc at the menu bar asks for confirmation and "d" gives it. The calculation afterwards must
  // bring no questions, since the script goes straight on to leave the program.
  run.run(open_lesson("lectie1.lec", "Ionescu") + "{dump:" + during + "}" + Record + "{Esc}d{dump:" + dump +
              "}" + calcul("a") + Exit,
          41);
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_TRUE(text_shown(read_pgm(dump), 50, 480 - 1 - 19, "Lectie parasita: nimic notat", WHITE));
  // "Simulare" shows "Nu" while the lesson plays its breathing through the converter, "Da" again after.
  int cell_x = 639 - 60;  // getmaxx() less the Da/Nu options' offset
  EXPECT_EQ(read_text_over(read_pgm(during), cell_x, 285, 0), "Nu");
  EXPECT_EQ(read_text_over(read_pgm(dump), cell_x, 285, 0), "Da");
  // Looks through the whole directory, so a result file under an unexpected name would be noticed
  // too.
  for (const auto& e : std::filesystem::directory_iterator(run.lab.path))
    EXPECT_NE(e.path().extension(), ".csv") << e.path();
  EXPECT_FALSE(std::filesystem::exists(run.lab.file("lectie_semnal.tmp"))) << "the hidden breathing goes";
}

TEST(LessonRun, TheSameSeedReplaysTheSameBreathingAndAnotherSeedAnother) {
  // --lesson starts it at once; the run stops in the middle of the first step.
  auto stream = [](unsigned seed) {
    LessonRun run;
    // The lesson is named on the command line, so the keys hold just the student and the group.
    // They run out during the first step, which ends the run with status 3 while the breathing
    // file is still there to read.
    run.run("xIonescu{Enter}g1{Enter}", seed, {"--lesson", "lectie1.lec"});
    EXPECT_EQ(run.r.status, 3) << run.r.err;
    return read_file(run.lab.file("lectie_semnal.tmp"));
  };
  std::string a = stream(5), b = stream(5), c = stream(6);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  std::vector<uint8_t> model;
  BreathingTruth truth;
  make_breathing(shipped("lectie1.lec").pattern, 5, &model, &truth);
  // The program's file must be the model's stream byte for byte, not just the same from one run to
  // the next.
  EXPECT_EQ(a, std::string(model.begin(), model.end()));
}

TEST(LessonRun, ALessonWithAnErrorIsRefusedWithItsLine) {
  LessonRun run;
  copy_lab_files(run.lab.path);
  write_file(run.lab.file("rea.lec"), "titlu: T\nfrecventa: 20 10\n");
  run.run(open_lesson("rea.lec", ""), 1);
  EXPECT_EQ(run.r.status, 3);
  // The log must hold the one beep of the refusal and nothing more.
  EXPECT_EQ(run.r.log, "beep\n");
  EXPECT_EQ(text_mismatch(run.r.screen, 50, 480 - 1 - 19, "Lectie gresita: linia 2", WHITE, LIGHTGRAY), "");
  // On a screen 480 high this gives 423.
  int foot = (480 - 1) - 27 - 29;  // the first of the three lines at the foot of the lower work area
  EXPECT_EQ(read_text_over(run.r.screen, 12, foot + 1, 0),
            "linia 2: primul numar este mai mare decat al doilea");
}

TEST(Grades, TheTableHasOneRowPerStudentAndTheTotals) {
  Lesson l = shipped("lectie1.lec");
  // Builds the text of a result file without running the program: the header, then one graded row
  // per question of the lesson.
  auto file = [&](const char* student, const char* group, unsigned seed, bool a, bool b, bool c) {
    LessonSitting s{"lectie1", student, group, "2027-01-02", seed};
    std::vector<GradedQuestion> g;
    const bool right[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      // 10 stands for a right answer and 50 for one far outside the tolerance.
      g.push_back(grade_question(l.questions[i], 10, 0, right[i] ? 10 : 50, 11));
    }
    return std::string(RESULT_HEADER) + result_lines(s, g);
  };
  std::string table =
      grades_table({file("Zamfir", "g2", 3, true, true, true), file("Avram", "g1", 1, false, true, false),
                    "timp (s),esantion\n0,128\n", file("Matei", "g1", 2, false, false, false)});
  EXPECT_NE(table.find("Lectie lectie1"), std::string::npos) << table;
  size_t avram = table.find("Avram"), matei = table.find("Matei"), zamfir = table.find("Zamfir");
  ASSERT_NE(avram, std::string::npos);
  EXPECT_LT(avram, matei);
  EXPECT_LT(matei, zamfir) << "sorted by student";
  // Cuts the table from the student's name to the end of that line, so the marks checked are that
  // student's own.
  auto row = [&](size_t at) { return table.substr(at, table.find('\n', at) - at); };
  EXPECT_NE(row(avram).find("nu  da  nu  1/3"), std::string::npos) << row(avram);
  EXPECT_NE(row(zamfir).find("da  da  da  3/3"), std::string::npos) << row(zamfir);
  EXPECT_NE(row(matei).find("0/3"), std::string::npos) << row(matei);
}

TEST(Grades, TheCommandReadsADirectoryOfResults) {
  LessonRun run;
  run.run(
      open_lesson("lectie1.lec", "Ionescu") + Record + calcul("a") + "1{Enter}1{Enter}1{Enter}{Esc}" + Exit,
      41);
  // The second run uses the same lab, so the directory now holds the results of two students
  // beside the lab's other files.
  run.run(open_lesson("lectie1.lec", "Barbu") + Record + calcul("a") + "1{Enter}1{Enter}1{Enter}{Esc}" + Exit,
          42);
  auto grades = [](const std::string& args, std::string* out, std::string* err) {
    // Output and errors go to a directory of their own, so they do not land among the results
    // being read.
    ScratchDir io;
    std::string cmd = "'" + std::string(RESPIRO_BIN) + "' " + args + " >'" + io.file("out") + "' 2>'" +
                      io.file("err") + "'";
    int raw = std::system(cmd.c_str());
    *out = read_file(io.file("out"));
    *err = read_file(io.file("err"));
    // system() returns a wait status, from which the exit code has to be taken; -1 stands for a
    // program that did not exit by itself.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  std::string out, err;
  EXPECT_EQ(grades("--grades '" + run.lab.path + "'", &out, &err), 0) << err;
  EXPECT_NE(out.find("Barbu"), std::string::npos) << out;
  EXPECT_NE(out.find("Ionescu"), std::string::npos) << out;
  EXPECT_NE(out.find("0/3"), std::string::npos) << out;
  // A directory that cannot be read and an option without its directory both end with status 2.
  EXPECT_EQ(grades("--grades '" + run.lab.file("nu-exista") + "'", &out, &err), 2);
  EXPECT_EQ(err, "respiro: directorul nu se poate citi: " + run.lab.file("nu-exista") + "\n");
  EXPECT_EQ(grades("--grades", &out, &err), 2);
}

}  // namespace
