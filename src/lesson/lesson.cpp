// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson runner: the student's name, the hidden breathing played through
// the virtual converter, the steps, the questions, the grade and its file.
#include "lesson/lesson.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/automatic.h"
#include "analysis/breathing.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "lesson/breathing_model.h"
#include "lesson/lesson_file.h"
#include "lesson/lesson_grade.h"
#include "network/storage.h"
#include "platform/clock.h"
#include "platform/converter_source.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/safe_file.h"
#include "platform/session.h"
#include "platform/text.h"
#include "ui/chooser.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr size_t LESSON_FILE_MAX = 65536;
constexpr int LESSON_LINES = 3;  // the instruction's lines at the foot of the lower work area
constexpr int NAME_MAX = 20;
const char STREAM_NAME[] = "lectie_semnal.tmp";  // what the virtual converter plays

struct LessonRun {
  bool active = false;
  Lesson lesson;
  LessonSitting sitting;
  std::string directory;  // where the lesson file is: the stream and the result go there
  std::vector<uint8_t> stream;
  BreathingTruth truth;
  std::string file_signal;  // a "fisier" lesson's recording, as its file holds it
  size_t step = 0;
  uint64_t signal_at_step = 0;  // the signal in memory when the step began
  int32_t steps_at_step = 0;    // the network's steps then
  bool have_recording = false;
  uint8_t recording[SIGNAL_SAMPLES];
  long recording_start = -1;  // where it lies in the stream
  bool simulate_before = true;
};
LessonRun L;

// A fingerprint of the signal in memory (FNV-1a).
uint64_t signal_print(void) {
  uint64_t h = 1469598103934665603ULL;
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) h = (h ^ AnalysisSignal[i]) * 1099511628211ULL;
  return h;
}

// The directory part of a path ("." when it has none).
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file's base name without its extension.
std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Reads a whole small text file; false when it cannot be read.
bool read_text_file(const std::string& path, std::string* text) {
  std::FILE* f = open_regular_file(path, "rb");
  if (!f) return false;
  text->clear();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() <= LESSON_FILE_MAX)
    text->append(buffer, n);
  bool ok = !std::ferror(f) && text->size() <= LESSON_FILE_MAX;
  std::fclose(f);
  return ok;
}

// The lines of the instruction area: the foot of the lower work area.
WorkArea lesson_area(void) {
  WorkArea a = lower_work_area();
  a.top = a.bottom - 10 * LESSON_LINES + 1;
  return a;
}

// Shows a text in the instruction area, broken at spaces to its width.
void show_lesson_text(const std::string& text) {
  WorkArea a = lesson_area();
  int colour = getcolor();
  set_work_viewport(a);
  clearviewport();
  setcolor(YELLOW);
  size_t width = static_cast<size_t>((a.right - a.left) / 8), at = 0;
  for (int line = 0; line < LESSON_LINES && at < text.size(); ++line) {
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    outtextxy(0, 10 * line + 1, text.substr(at, end - at).c_str());
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  setcolor(colour);
  set_full_viewport();
}

// Clears the instruction area.
void clear_lesson_text(void) {
  set_work_viewport(lesson_area());
  clearviewport();
  set_full_viewport();
}

// The current step's instruction.
void show_step(void) {
  const LessonStep& s = L.lesson.steps[L.step];
  show_lesson_text("Pas " + std::to_string(L.step + 1) + "/" + std::to_string(L.lesson.steps.size()) + ": " +
                   s.text + "  (Esc in meniu: iesire)");
}

// Starts a step: what it will be measured against.
void begin_step(void) {
  L.signal_at_step = signal_print();
  L.steps_at_step = net.steps_done;
  show_step();
}

// The lesson ends: the converter and the option as they were.
void end_lesson(void) {
  source_play_instead("");
  if (L.lesson.from_model) std::remove((L.directory + "/" + STREAM_NAME).c_str());
  app_state.option_simulate_adc = L.simulate_before;
  draw_yes_no_cell(ROW_SIMULATE, app_state.option_simulate_adc);
  clear_lesson_text();
  L.active = false;
  L.stream.clear();
  L.truth = BreathingTruth{};
}

// Keeps the signal in memory as the lesson's recording when it is one.
bool take_recording(void) {
  if (!L.lesson.from_model) {
    if (L.file_signal.size() != SIGNAL_SAMPLES ||
        std::memcmp(L.file_signal.data(), AnalysisSignal, SIGNAL_SAMPLES) != 0)
      return false;
    std::memcpy(L.recording, AnalysisSignal, SIGNAL_SAMPLES);
    L.have_recording = true;
    return true;
  }
  long at = locate_recording(AnalysisSignal, SIGNAL_SAMPLES, L.stream);
  if (at < 0) return false;
  std::memcpy(L.recording, AnalysisSignal, SIGNAL_SAMPLES);
  L.recording_start = at;
  L.have_recording = true;
  return true;
}

// Whether the current step is done, by what the commands left.
bool step_done(void) {
  bool changed = signal_print() != L.signal_at_step;
  switch (L.lesson.steps[L.step].kind) {
    case STEP_RECORD:
    case STEP_LOAD:
      if (!app_state.signal_stored || !changed) return false;
      if (take_recording()) return true;
      show_message("Semnalul din memorie nu este al lectiei");
      return false;
    case STEP_FILTER: return app_state.signal_filtered;
    case STEP_CALCULATE: return app_state.indices_calculated;
    case STEP_TRAIN: return network_defined == 1 && net.steps_done > L.steps_at_step;
    default: return false;
  }
}

// What the truth is for a question: the model's whole breaths in the
// recording, or the lesson's reference.
double truth_of(QuestionKind k) {
  if (!L.lesson.from_model) return L.lesson.has_reference[k] ? L.lesson.reference[k] : NO_VALUE;
  if (L.recording_start < 0) return NO_VALUE;
  WindowTruth w = window_truth(L.truth, L.recording_start, SIGNAL_SAMPLES);
  const double values[QUESTION_KINDS] = {w.freq_mean,       w.freq_max,        w.freq_min,   w.period_longest,
                                         w.volume_mean,     w.volume_max,      w.volume_min, w.pause_longest,
                                         double(w.breaths), double(w.clipped), NO_VALUE};
  return values[k];
}

// The workstation's own automatic analysis of the recording, every
// program-wide list as it was afterwards.
void analysis_of_recording(double out[QUESTION_KINDS]) {
  for (int k = 0; k < QUESTION_KINDS; ++k) out[k] = NO_VALUE;
  static uint8_t signal[SIGNAL_SAMPLES], smoothed[SIGNAL_SAMPLES];
  int16_t maxima[EXTREMES_MAX], minima[EXTREMES_MAX];
  std::memcpy(signal, AnalysisSignal, SIGNAL_SAMPLES);
  std::memcpy(maxima, MaximaList, sizeof maxima);
  std::memcpy(minima, MinimaList, sizeof minima);
  double rate = automatic_smooth(L.recording, smoothed, SIGNAL_SAMPLES);
  IndexValues v;
  if (rate > 0) {
    std::memcpy(AnalysisSignal, smoothed, SIGNAL_SAMPLES);
    locate_breaths(AnalysisSignal, SIGNAL_SAMPLES, rate, MaximaList, MinimaList, EXTREMES_MAX);
    if (compute_indices(&v)) {
      out[Q_FREQ_MEAN] = v.freq_mean;
      out[Q_FREQ_MAX] = v.freq_max;
      out[Q_FREQ_MIN] = v.freq_min;
      out[Q_PERIOD_LONGEST] = v.freq_min > 0 ? 60.0 / v.freq_min : NO_VALUE;
      out[Q_VOLUME_MEAN] = v.volume_mean;
      out[Q_VOLUME_MAX] = v.volume_max;
      out[Q_VOLUME_MIN] = v.volume_min;
      out[Q_BREATHS] = breath_count();
    }
  }
  std::memcpy(AnalysisSignal, signal, SIGNAL_SAMPLES);
  std::memcpy(MaximaList, maxima, sizeof maxima);
  std::memcpy(MinimaList, minima, sizeof minima);
}

// Reads one line of text on the prompt line after a question; false after Esc.
bool ask_text(const char* question, std::string* out) {
  prompt_question(question);
  return read_file_name(out, NAME_MAX, PROMPT_X + 8 * static_cast<int>(std::strlen(question)));
}

// Asks a choice: one of the letters; 0 after Esc.
char ask_choice(const std::string& letters) {
  for (;;) {
    int key = getch();
    if (key == 0) {  // an extended key answers nothing
      getch();
      continue;
    }
    if (key == KEY_ESC) return 0;
    char c = static_cast<char>(std::tolower(key & 0xFF));
    if (letters.find(c) != std::string::npos) return c;
  }
}

// Asks every question; false when Esc left them (nothing graded).
bool ask_questions(std::vector<GradedQuestion>* graded) {
  double analysis[QUESTION_KINDS];
  analysis_of_recording(analysis);
  const std::vector<LessonQuestion>& qs = L.lesson.questions;
  for (size_t i = 0; i < qs.size(); ++i) {
    const LessonQuestion& q = qs[i];
    std::string unit = QuestionUnits[q.kind];
    show_lesson_text("Intrebarea " + std::to_string(i + 1) + "/" + std::to_string(qs.size()) + ": " + q.text);
    std::string line = "Raspuns " + std::to_string(i + 1) + (unit.empty() ? "" : " (" + unit + ")") + " ? ";
    if (q.kind == Q_CHOICE) line = "Raspuns " + std::to_string(i + 1) + " (" + q.letters + ") ? ";
    prompt_question(line.c_str());
    double value = NO_VALUE;
    char letter = 0;
    if (q.kind == Q_CHOICE) {
      letter = ask_choice(q.letters);
      if (!letter) return false;
    } else {
      value = read_real();
      if (value == REAL_CANCELLED) return false;
    }
    graded->push_back(grade_question(q, value, letter, truth_of(q.kind), analysis[q.kind]));
  }
  clear_prompt_line();
  return true;
}

// A name fit for a file: letters, digits, '-' and '_' kept, the rest '_'.
std::string file_word(const std::string& s) {
  std::string out;
  for (char c : s) out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_');
  return out.empty() ? "_" : out;
}

// Writes the result file beside the lesson, never over another; its path, or "".
std::string write_result(const std::vector<GradedQuestion>& graded) {
  std::string text = std::string(RESULT_HEADER) + result_lines(L.sitting, graded);
  std::string stem = L.directory + "/" + file_word(L.sitting.lesson) + "_" + file_word(L.sitting.student) +
                     "_" + std::to_string(L.sitting.seed);
  for (int n = 1; n < 1000; ++n) {
    std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".csv";
    std::FILE* existing = open_regular_file(path, "rb");
    if (existing) {
      std::fclose(existing);
      continue;
    }
    return replace_file(path, text.data(), text.size()) == 0 ? path : "";
  }
  return "";
}

// Shows the grade in the upper work area, a page at a time; 't' prints it.
void show_grade(const std::vector<std::string>& lines, const std::string& result) {
  WorkArea u = upper_work_area();
  size_t per_page = static_cast<size_t>((u.bottom - u.top) / 10 - 1), first = 0;
  if (result.empty()) refuse(MSG_CANNOT_DO, "rezultatul nu s-a scris");
  for (;;) {
    set_work_viewport(u);
    clearviewport();
    for (size_t i = first; i < lines.size() && i < first + per_page; ++i)
      outtextxy(4, 10 * static_cast<int>(i - first) + 2, lines[i].c_str());
    set_full_viewport();
    if (!result.empty()) prompt_question("PgUp/PgDn, t tiparire, Esc iesire");
    int key = wait_key();
    if (key == KEY_ESC) break;
    if (key == SCAN_PGDN && first + per_page < lines.size()) first += per_page;
    if (key == SCAN_PGUP && first >= per_page) first -= per_page;
    if (key == 't' || key == 'T') {
      std::string bytes, reason;
      for (const std::string& l : lines) bytes += l + "\r\n";
      if (printer_send(bytes, PRINT_RAW, &reason) == PRINTER_OK) show_message("Tiparit");
      else refuse(MSG_CANNOT_DO, reason.c_str());
      wait_key();
    }
  }
  set_work_viewport(u);
  clearviewport();
  set_full_viewport();
  if (!result.empty()) say_done("Rezultat", result);
}

// The questions and the grade, once every step is done.
void finish_lesson(void) {
  std::vector<GradedQuestion> graded;
  if (!ask_questions(&graded)) {
    clear_prompt_line();
    end_lesson();
    show_message("Lectie parasita: nimic notat");
    return;
  }
  std::string result = write_result(graded);
  std::vector<std::string> lines = grade_text(L.lesson, L.sitting, graded);
  end_lesson();
  show_grade(lines, result);
}

// The breathing of a model lesson, written where the virtual converter plays it.
bool prepare_stream(void) {
  make_breathing(L.lesson.pattern, L.sitting.seed, &L.stream, &L.truth);
  std::string path = L.directory + "/" + STREAM_NAME;
  if (replace_file(path, L.stream.data(), L.stream.size()) != 0) return false;
  source_play_instead(std::string("sim:") + path);
  return true;
}

// Starts a parsed lesson: the student, the seed, the breathing, the first step.
bool begin_lesson(const std::string& path) {
  std::string student, group;
  if (!ask_text("Numele studentului: ", &student) || student.empty()) return (clear_prompt_line(), false);
  if (!ask_text("Grupa: ", &group)) return (clear_prompt_line(), false);
  clear_prompt_line();
  L.sitting = LessonSitting{};
  L.sitting.lesson = base_name(path);
  L.sitting.student = student;
  L.sitting.group = group;
  struct date d;
  getdate(&d);
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", d.da_year, d.da_mon, d.da_day);
  L.sitting.date = day;
  L.sitting.seed = lesson_seed(student, group);
  L.directory = directory_of(path);
  L.have_recording = false;
  L.recording_start = -1;
  L.simulate_before = app_state.option_simulate_adc;
  if (!L.lesson.from_model && !read_text_file(L.directory + "/" + L.lesson.file, &L.file_signal)) {
    refuse(MSG_CANNOT_OPEN, L.lesson.file.c_str());
    return false;
  }
  if (L.lesson.from_model) {
    if (!prepare_stream()) {
      refuse(MSG_CANNOT_OPEN, STREAM_NAME);
      return false;
    }
    // The breathing comes through the converter, as from a subject.
    app_state.option_simulate_adc = false;
    draw_yes_no_cell(ROW_SIMULATE, app_state.option_simulate_adc);
  }
  L.active = true;
  L.step = 0;
  begin_step();
  return true;
}

}  // namespace

uint32_t lesson_seed(const std::string& student, const std::string& group) {
  if (TheSession.seeded) return TheSession.seed;
  uint32_t h = 2166136261u;
  for (char c : student + "/" + group) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h ^ static_cast<uint32_t>(clock_seconds()) ^ static_cast<uint32_t>(clock_hundredths() * 2654435761u);
}

bool lesson_start_file(const std::string& path) {
  std::string text, reason;
  if (!read_text_file(path, &text)) {
    refuse(MSG_CANNOT_OPEN);
    return false;
  }
  int line = 0;
  if (!lesson_parse(text, &L.lesson, &line, &reason)) {
    // The line on the prompt line, the reason below the work area where it has room.
    std::string where = "linia " + std::to_string(line);
    refuse(MSG_LESSON_WRONG, where.c_str());
    show_lesson_text(where + ": " + reason);
    return false;
  }
  return begin_lesson(path);
}

void cmd_lesson(void) {
  if (L.active) {
    show_step();
    return;
  }
  unsigned char existing = 0;
  if (choose_file("*.lec", CHOOSE_OPEN, &existing) == CHOSEN_CANCELLED) return;
  lesson_start_file(app_state.chosen_path);
}

bool lesson_active(void) { return L.active; }

void lesson_after_command(void) {
  if (!L.active) return;
  while (L.step < L.lesson.steps.size() && step_done()) {
    ++L.step;
    if (L.step < L.lesson.steps.size()) begin_step();
  }
  if (L.step >= L.lesson.steps.size()) finish_lesson();
  else show_step();
}

void lesson_offer_leave(void) {
  if (!L.active) return;
  char key = ask_question("Parasiti lectia ? (d/n)", "dn");
  if (key == 'd') {
    end_lesson();
    show_message("Lectie parasita: nimic notat");
  } else {
    show_step();
  }
}
