// SPDX-License-Identifier: GPL-3.0-or-later
// Training: back-propagation with momentum on random breaths, the training
// box, the ".rez" log and the automatic saves.
#include "network/training.h"

#include <cstdio>
#include <string>

#include "breath/views.h"
#include "network/file.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/chooser.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

// The training box, in absolute pixels.
constexpr int BOX_LEFT = 10, BOX_TOP = 320, BOX_RIGHT = 250, BOX_BOTTOM = 380;
constexpr int32_t LOG_EVERY = 200;         // steps between two lines of the log
constexpr int32_t SAVE_EVERY = 1000;       // steps between two automatic saves
constexpr int32_t STEPS_MAX = 2147483647;  // 2^31 - 1, the largest step count

// The state of one run.
struct TrainingRun {
  int32_t steps_requested = 0;
  int32_t step = 0;
  int32_t steps_performed = 0;
  MeanError mean;
  FILE* results_file = nullptr;
  bool autosave = false;
};

// The sum of two step counts, stopping at the largest count the file holds.
int32_t steps_plus(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  return sum > STEPS_MAX ? STEPS_MAX : static_cast<int32_t>(sum);
}

// --- the update --------------------------------------------------------------

// delta[k] * eta of the layer being updated (one value per destination).
double scaled_delta[NETWORK_DIMENSION_MAX];

constexpr int16_t ROWS_AT_ONCE = 4;  // error sums formed side by side

// The error sums of rows first .. first + count - 1 through their old weights:
// one chain per row, each over k ascending, the chains side by side.
template <int count>
inline void error_sums(Matrix w, int16_t first, const double* delta, int16_t n_dest, double* sums) {
  const double* rows[count];
  double acc[count];
  for (int q = 0; q < count; ++q) {
    rows[q] = w[first + q];
    acc[q] = 0;
  }
  for (int16_t k = 0; k < n_dest; ++k) {
    for (int q = 0; q < count; ++q) acc[q] = acc[q] + rows[q][k] * delta[k];
  }
  for (int q = 0; q < count; ++q) sums[q] = acc[q];
}

// Moves one row of weights with momentum: new = (old - prev) * alpha + de * input + old.
inline void update_row(double* __restrict row, double* __restrict prev, const double* __restrict de,
                       double input, double alpha, int16_t n_dest) {
  for (int16_t k = 0; k < n_dest; ++k) {
    double old = row[k];
    row[k] = (old - prev[k]) * alpha + de[k] * input + old;
    prev[k] = old;
  }
}

// Updates a layer's weights and biases with momentum and accumulates, for
// every source neuron, the error propagated through the old weights; the
// source's error terms land in the layer's source_delta (null for the input
// layer). Rows are taken four at a time (their error sums side by side, then
// their updates); every weight gets the same arithmetic as the rule's
// destination-major order, and every sum runs over k ascending. Built with
// -O3 (CMakeLists.txt), cloned for AVX2.
NETWORK_LOOP_CLONES void update_layer(const NetworkLayer& x) {
  Matrix w = x.weights, w_prev = x.weights_prev;
  double *b = x.biases, *b_prev = x.biases_prev, *source_delta = x.source_delta;
  const double *delta = x.deltas, *source = x.source;
  const int16_t n_source = x.n_source, n_dest = x.n;
  const double alpha = net.alpha, eta = net.eta;
  double* __restrict de = scaled_delta;
  for (int16_t k = 0; k < n_dest; ++k) de[k] = delta[k] * eta;
  int16_t j = 0;
  for (; j + ROWS_AT_ONCE <= n_source; j = static_cast<int16_t>(j + ROWS_AT_ONCE)) {
    if (source_delta != nullptr) {
      double sums[ROWS_AT_ONCE];
      error_sums<ROWS_AT_ONCE>(w, j, delta, n_dest, sums);
      for (int q = 0; q < ROWS_AT_ONCE; ++q) {
        const double input = source[j + q];
        source_delta[j + q] = input * (1 - input) * sums[q];
      }
    }
    for (int q = 0; q < ROWS_AT_ONCE; ++q)
      update_row(w[j + q], w_prev[j + q], de, source[j + q], alpha, n_dest);
  }
  for (; j < n_source; ++j) {
    const double input = source[j];
    if (source_delta != nullptr) {
      double sum;
      error_sums<1>(w, j, delta, n_dest, &sum);
      source_delta[j] = input * (1 - input) * sum;
    }
    update_row(w[j], w_prev[j], de, input, alpha, n_dest);
  }
  for (int16_t k = 0; k < n_dest; ++k) {
    double old = b[k];
    b[k] = (old - b_prev[k]) * alpha + de[k] + old;
    b_prev[k] = old;
  }
}

// --- the training box ---------------------------------------------------------

// Clips to the training box.
void open_box(void) { setviewport(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, 1); }

// Clears one line of the box and writes a formatted value on it.
void box_line(int top, const char* text) {
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(5, top, 230, top + 10);
  setcolor(getmaxcolor());
  outtextxy(5, top + 1, text);
}

// Draws the empty box with the number of steps requested.
void draw_box(int32_t steps_requested) {
  set_full_viewport();
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
  setcolor(getmaxcolor());
  open_box();
  rectangle(1, 1, 239, 59);
  char text[64];
  std::snprintf(text, sizeof text, "Numarul de pasi :  %6ld", static_cast<long>(steps_requested));
  outtextxy(5, 5, text);
}

// The base name of a path, without directory and extension, with ".rez".
std::string log_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.erase(dot);
  return base + ".rez";
}

// Opens the log for appending (never through a planted link) and writes the
// learning parameters.
FILE* open_log(void) {
  FILE* file = open_append_file(log_name(app_state.chosen_path));
  if (file == nullptr) return nullptr;
  std::fprintf(file, "Parametrul ALFA %f \n", net.alpha);
  std::fprintf(file, "           ETA  %f \n", net.eta);
  return file;
}

// Closes the log if it is open.
void close_log(TrainingRun* run) {
  if (run->results_file != nullptr) std::fclose(run->results_file);
  run->results_file = nullptr;
}

// What the box shows of the latest step, kept for its picture.
struct BoxPicture {
  int32_t step = 0;
  bool errors = false;  // clarity mode: the momentary and mean errors too
  double momentary = 0, mean = 0;
};
BoxPicture Box;

// The training box's lines of the latest step (owed after the example's picture).
void draw_step_picture(void) {
  open_box();
  char text[64];
  std::snprintf(text, sizeof text, "Parcurs :          %6ld", static_cast<long>(Box.step));
  box_line(14, text);
  if (!Box.errors) return;
  std::snprintf(text, sizeof text, "Eroare Momentana : %6.3lf", Box.momentary);
  box_line(24, text);
  std::snprintf(text, sizeof text, "Eroare Medie :     %6.3lf", Box.mean);
  box_line(34, text);
}

// Keeps the step's box lines (the errors and their mean in clarity mode) and
// owes the screen the step's picture.
void owe_step_picture(TrainingRun* run) {
  Box.step = run->step;
  Box.errors = app_state.option_optimize == 'c';
  if (Box.errors) {
    Box.momentary = momentary_error();
    mean_error_add(&run->mean, run->step, Box.momentary);
    Box.mean = run->mean.mean;
  }
  graphics_owe(draw_step_picture);
}

// Ends the run on an allocation failure of the example generator.
void report_failure(TrainingRun* run) {
  set_full_viewport();
  clear_prompt_line();
  setcolor(getmaxcolor());
  outtextxy(FAILURE_X, prompt_text_y(), message_text(MSG_CANNOT_DO));
  error_beep();
  alloc_failed = 0;
  close_log(run);
}

// One training step; false when the run must end at once (allocation failure).
bool training_step(TrainingRun* run) {
  generate_random_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs);
  if (alloc_failed == 1) {
    report_failure(run);
    return false;
  }
  training_update();
  owe_step_picture(run);
  if (run->step % LOG_EVERY == 0 && run->autosave && run->results_file != nullptr) {
    std::fprintf(run->results_file, "%ld \n", static_cast<long>(steps_plus(net.steps_done, run->step)));
    std::fprintf(run->results_file, "%5.4f \n\n", run->mean.mean);
  }
  if (run->step % SAVE_EVERY == 0 && run->autosave) network_save(app_state.chosen_path);
  run->steps_performed = run->step;
  if (kbhit() && getch() == KEY_ESC) run->steps_requested = run->step;
  return true;
}

// Clears the box, the work areas and shows the new step count.
void finish_screen(void) {
  open_box();
  clearviewport();
  set_work_viewport(lower_work_area());
  clearviewport();
  set_work_viewport(upper_work_area());
  clearviewport();
  set_full_viewport();
  draw_steps_cell(net.steps_done);
  clear_prompt_line();
}

// Leaves the run's result on the prompt line until it is next cleared: the
// steps made and, in clarity mode (where it is computed), the mean error.
void show_result(const TrainingRun& run) {
  char text[64];
  if (app_state.option_optimize == 'c')
    std::snprintf(text, sizeof text, "Antrenare terminata: %ld pasi, eroare medie %.4f",
                  static_cast<long>(run.steps_performed), run.mean.mean);
  else
    std::snprintf(text, sizeof text, "Antrenare terminata: %ld pasi", static_cast<long>(run.steps_performed));
  show_message(text);
}

}  // namespace

// --- training ------------------------------------------------------------------

void training_update(void) {
  Network& n = net;
  for (int16_t i = 0; i < n.n_inputs; ++i) n.act0[i] = n.example_input[i];
  for (int16_t k = 0; k < n.n_outputs; ++k) n.target[k] = n.example_target[k];
  forward_pass();
  for (int16_t k = 0; k < n.n_outputs; ++k) {
    n.delta3[k] = n.act3[k] * (1 - n.act3[k]) * (n.target[k] - n.act3[k]);
  }
  for (int l = NETWORK_LAYERS; l >= 1; --l) update_layer(network_layer(l));
}

double momentary_error(void) {
  Network& n = net;
  for (int16_t k = 0; k < n.n_outputs; ++k) n.delta3[k] = n.act3[k] > 0.5 ? 0.9 : 0.1;
  double error = 0;
  for (int16_t k = 0; k < n.n_outputs; ++k) {
    error = error + (n.target[k] - n.delta3[k]) * (n.target[k] - n.delta3[k]) / n.n_outputs;
  }
  return error;
}

void mean_error_add(MeanError* m, int32_t step, double momentary) {
  if (step <= MEAN_ERROR_WINDOW) {
    m->window[m->slot] = momentary;
    m->mean = m->slot * m->mean + momentary;
    m->slot = static_cast<int16_t>(m->slot + 1);
    m->mean = m->mean / m->slot;
    return;
  }
  if (m->slot >= MEAN_ERROR_WINDOW) m->slot = 0;
  m->mean = m->mean - m->window[m->slot] / MEAN_ERROR_WINDOW;
  m->mean = m->mean + momentary / MEAN_ERROR_WINDOW;
  m->window[m->slot] = momentary;
  m->slot = static_cast<int16_t>(m->slot + 1);
}

void train_network(int32_t steps_requested) {
  TrainingRun run;
  run.steps_requested = steps_requested;
  run.autosave = app_state.option_autosave;
  prompt_question("Reteaua se antreneaza ! Apasati ESC pentru a opri");
  draw_box(run.steps_requested);
  if (run.autosave) run.results_file = open_log();
  for (run.step = 1; run.step <= run.steps_requested; ++run.step) {
    if (!training_step(&run)) return;
    if (run.step == STEPS_MAX) break;  // the count cannot go further
  }
  net.steps_done = steps_plus(net.steps_done, run.steps_performed);
  if (run.autosave) network_save(app_state.chosen_path);
  close_log(&run);
  finish_screen();
  show_result(run);
}

void cmd_train(void) {
  if (network_defined != 1) {
    refuse(MSG_NO_NETWORK);
    return;
  }
  if ((app_state.option_net_kind == 'f' || app_state.option_net_kind == 'c') && !input_count_ok()) return;
  prompt_question("Numarul de pasi de antrenare :");
  long typed = read_long();
  clear_prompt_line();
  if (typed == LONG_CANCELLED) return;  // Esc: no training
  int32_t steps_requested = static_cast<int32_t>(typed > STEPS_MAX ? STEPS_MAX : typed);
  if (app_state.option_autosave) {
    prompt_draw(PROMPT_X, "Fisierul pentru salvare :");
    unsigned char existing = 0;
    if (choose_file("*.ret", CHOOSE_SAVE, &existing) == CHOSEN_CANCELLED) return;
  }
  train_network(steps_requested);
}
