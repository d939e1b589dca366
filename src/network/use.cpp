// SPDX-License-Identifier: GPL-3.0-or-later
// Use and demonstration: the network classifies random breaths or a regular
// sweep of breaths and shows its answer in the shape panel.
#include "network/use.h"

#include <vector>

#include "breath/views.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr int16_t SHORTEST = 6;       // the shortest duration of the sweep
constexpr int16_t SWEEP_MARGIN = 24;  // inputs not shared out by the grid step
constexpr int16_t LIMIT_MARGIN = 18;  // the durations stay below n_inputs less this
constexpr double DEMO_BASE_INSP = 0.9, DEMO_LEVEL = 0.9, DEMO_BASE_EXP = 0.5;

// True when the network exists and its input count suits the input kind;
// says why not (with a beep when beep is set) otherwise.
bool network_ready(bool beep) {
  if (network_defined != 1) {
    if (beep) refuse(MSG_NO_NETWORK);
    else say(MSG_NO_NETWORK);
    return false;
  }
  char kind = app_state.option_net_kind;
  return (kind != 'f' && kind != 'c') || input_count_ok();
}

// Sets the viewport in which both commands show their examples.
void open_example_viewport(void) { setviewport(9, getmaxy() / 2 + 19, 450, getmaxy() - 30, 1); }

// Clears both work areas.
void clear_work_areas(void) {
  set_work_viewport(lower_work_area());
  clearviewport();
  set_work_viewport(upper_work_area());
  clearviewport();
}

// The network's latest answer (decoded code and outputs), kept for its picture.
struct AnswerPicture {
  std::vector<double> code, values;
};
AnswerPicture Answer;

// The latest answer in the shape panel (owed after the example's picture).
void draw_answer_picture(void) { draw_shape_panel(Answer.code.data(), Answer.values.data(), 1); }

// Runs the network on example_input and owes the screen its decoded answer
// (graphics_owe: a demonstration without a pause draws only what is seen).
void show_answer(void) {
  for (int16_t i = 0; i < net.n_inputs; ++i) net.act0[i] = net.example_input[i];
  forward_pass();
  decode_outputs(net.delta3, net.act3);
  Answer.code.assign(net.delta3, net.delta3 + net.n_outputs);
  Answer.values.assign(net.act3, net.act3 + net.n_outputs);
  graphics_owe(draw_answer_picture);
}

// Asks a number at the prompt position until accept says it is in range;
// LONG_CANCELLED when Esc left the question.
long ask_number(const char* question, bool (*accept)(long)) {
  long value;
  do {
    prompt_question(question);
    value = read_long();
    if (value == LONG_CANCELLED) return value;
  } while (!accept(value));
  return value;
}

// The pause, taken as unsigned 16-bit, lies in 1..10.
bool pause_ok(long value) {
  uint16_t v = static_cast<uint16_t>(value);
  return v >= 1 && v <= 10;
}

// The steps per class, taken as signed 16-bit, lie in 2..10.
bool steps_ok(long value) {
  int16_t v = static_cast<int16_t>(value);
  return v >= 2 && v <= 10;
}

// Shows one breath of the sweep for the pause; false when ESC was pressed.
bool show_demo_breath(int16_t inspiration, int16_t plateau, int16_t expiration, void* context) {
  unsigned pause = *static_cast<unsigned*>(context);
  generate_demo_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs, inspiration,
                        inspiration + plateau, inspiration + plateau + expiration, DEMO_BASE_INSP, DEMO_LEVEL,
                        DEMO_BASE_EXP);
  show_answer();
  delay(pause * 1000);
  return !(kbhit() && getch() == KEY_ESC);
}

}  // namespace

void classify_example(int16_t generate) {
  if (generate != 0)
    generate_random_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs);
  show_answer();
}

void cmd_use(void) {
  if (!network_ready(true)) return;
  char optimize = app_state.option_optimize;
  app_state.option_optimize = 'c';
  clear_prompt_line();
  prompt_draw(PROMPT_X, "Folosire !  ESC/orice pentru oprire/continuare");
  open_example_viewport();
  while (getch() != KEY_ESC) classify_example(1);
  clear_work_areas();
  set_full_viewport();
  clear_prompt_line();
  app_state.option_optimize = optimize;
}

void demonstration_sweep(int16_t n_inputs, int16_t steps_per_class, DemoVisit visit, void* context) {
  int16_t grid = static_cast<int16_t>((n_inputs - SWEEP_MARGIN) / steps_per_class);
  int16_t limit = static_cast<int16_t>(n_inputs - LIMIT_MARGIN);
  for (int16_t insp = SHORTEST; insp < limit; insp = static_cast<int16_t>(insp + grid)) {
    for (int16_t plat = SHORTEST; plat < limit; plat = static_cast<int16_t>(plat + grid)) {
      for (int16_t exp = SHORTEST; exp < limit; exp = static_cast<int16_t>(exp + grid)) {
        if (insp + plat + exp > n_inputs) break;
        if (!visit(insp, plat, exp, context)) return;
      }
    }
  }
}

void cmd_demonstration(void) {
  if (!network_ready(false)) return;
  long pause_typed = ask_number("Pauza in secunde (1-10) :", pause_ok);
  long steps_typed = pause_typed == LONG_CANCELLED ? LONG_CANCELLED
                                                   : ask_number("Pasi la fieacare clasa (2-10) :", steps_ok);
  clear_prompt_line();
  if (steps_typed == LONG_CANCELLED) return;  // Esc: no demonstration
  unsigned pause = static_cast<uint16_t>(pause_typed);
  int16_t steps = static_cast<int16_t>(steps_typed);
  char optimize = app_state.option_optimize;
  app_state.option_optimize = 'c';
  prompt_draw(PROMPT_X, "Demonstratie !  ESC pentru oprire");
  open_example_viewport();
  clearviewport();
  demonstration_sweep(net.n_inputs, steps, show_demo_breath, &pause);
  clear_work_areas();
  app_state.option_optimize = optimize;
  set_full_viewport();
  clear_prompt_line();
}
