// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a training step is drawn only when it is looked at: every
// screen a scripted run dumps during and after training, the weights, the
// ".rez" log and the saved network are those of a run that draws every step
// (RESPIRO_DRAW=every), in both modes, on three topologies with time input
// and with the frequency and combined kinds (one too short for the
// transform, which then writes its error at every step). The same for the
// demonstration.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/screen.h"

namespace {

// The moments of a run of 2,001 steps at which the screen is dumped: the
// steps, then the end of the run (the menu's next read).
const int DumpedSteps[] = {1, 2, 37, 999, 1000, 2001};
constexpr int RunSteps = 2001;

struct Topology {
  const char* name;
  const char* keys;
};
const Topology Topologies[] = {
    {"32-10-8-11", "32{Enter}10{Enter}8{Enter}11{Enter}"},
    {"64-20-10-11", "64{Enter}20{Enter}10{Enter}11{Enter}"},
    {"512-64-32-11", "512{Enter}64{Enter}32{Enter}11{Enter}"},
    {"4-3-3-11", "4{Enter}3{Enter}3{Enter}11{Enter}"},  // too short for the transform of 'f'
};

// A run: the mode (v or c), the input kind (t, f or c) and the topology.
struct RunCase {
  char mode, kind;
  int topology;
};
const RunCase RunCases[] = {
    {'v', 't', 0}, {'v', 't', 1}, {'v', 't', 2}, {'c', 't', 0}, {'c', 't', 1},
    {'c', 't', 2}, {'v', 'f', 1}, {'c', 'c', 1}, {'c', 'f', 3}, {'c', 'f', 1},
    {'v', 'c', 1}, {'v', 'f', 3}, {'v', 'c', 3}, {'c', 'c', 0}, {'v', 'f', 2},
};

// From the title screen: the mode and the kind chosen under "Optiuni"
// ("Optimizare", "Fourier"), a new network, Alfa 0.9, Eta 0.1, then
// "Antrenare" of steps into retea.ret. The bar stays on "Retea".
std::string train_keys(const RunCase& c, const std::string& steps) {
  return std::string("x{Right}{Right}{Right}{Enter}{Down}{Enter}") + c.mode +
         "{Enter}{Down}{Down}{Down}{Enter}" + c.kind + "{Left}{Left}" + "{Enter}{Down}{Down}{Enter}" +
         Topologies[c.topology].keys + "0.9{Enter}0.1{Enter}" + "{Enter}{Down}{Down}{Down}{Enter}" + steps +
         "{Enter}{Tab}retea.ret{Enter}d";
}
const char ExitFromRetea[] = "{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

// A key script that dumps name_K.pgm at each step K of DumpedSteps (a poll
// per step, the picture token reached at the step's poll), then end.pgm.
std::string dumps_during_run(const ScratchDir& dir) {
  std::string keys;
  int at = 1;
  for (int step : DumpedSteps) {
    if (step > at) keys += "{poll:" + std::to_string(step - at) + "}";
    keys += "{dump:" + dir.file("step_" + std::to_string(step) + ".pgm") + "}";
    at = step;
  }
  return keys + "{wait}{dump:" + dir.file("end.pgm") + "}";
}

// What a run leaves: its dumps in order, then the final dump (--dump), the log and the saved network.
struct Outcome {
  std::vector<Screen> screens;
  std::string rez, ret;
};

// Runs the script made for a fresh copy of the lab, then leaves; drawing every
// step or only what is seen.
Outcome run(bool every, const std::vector<std::string>& dumps,
            std::string (*script)(const ScratchDir&, const std::string&), const std::string& arg) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  o.extra_args = {"--seed", "11"};
  if (every) o.env["RESPIRO_DRAW"] = "every";
  o.keys = script(dir, arg) + ExitFromRetea;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  Outcome out;
  for (const std::string& d : dumps) out.screens.push_back(read_pgm(dir.file(d)));
  out.screens.push_back(r.screen);
  out.rez = read_file(dir.file("retea.rez"));
  out.ret = read_file(dir.file("retea.ret"));
  return out;
}

// The names of the dumps of dumps_during_run.
std::vector<std::string> run_dump_names(void) {
  std::vector<std::string> names;
  for (int step : DumpedSteps) names.push_back("step_" + std::to_string(step) + ".pgm");
  names.push_back("end.pgm");
  return names;
}

// Compares two outcomes screen by screen, then the files.
void expect_same(const Outcome& every, const Outcome& seen, const std::vector<std::string>& names) {
  ASSERT_EQ(every.screens.size(), seen.screens.size());
  for (size_t i = 0; i < every.screens.size(); ++i) {
    SCOPED_TRACE(i < names.size() ? names[i] : std::string("final dump"));
    ASSERT_FALSE(every.screens[i].empty());
    ASSERT_FALSE(seen.screens[i].empty());
    EXPECT_EQ(differences(every.screens[i], seen.screens[i]), 0);
  }
  EXPECT_EQ(every.rez, seen.rez);
  EXPECT_EQ(every.ret, seen.ret);
}

// The case of arg (its index in RunCases), a run of RunSteps with its dumps.
std::string whole_run_script(const ScratchDir& dir, const std::string& arg) {
  return train_keys(RunCases[std::stoi(arg)], std::to_string(RunSteps)) + dumps_during_run(dir);
}

// The same, 500 steps asked and Esc at step 37.
std::string esc_run_script(const ScratchDir& dir, const std::string& arg) {
  return train_keys(RunCases[std::stoi(arg)], "500") + "{poll:36}{dump:" + dir.file("step_37.pgm") +
         "}{Esc}{dump:" + dir.file("after_esc.pgm") + "}";
}

// A trace of a case: "v t 32-10-8-11".
std::string case_name(const RunCase& c) {
  return std::string(1, c.mode) + " " + c.kind + " " + Topologies[c.topology].name;
}

TEST(StepPicture, EveryDumpOfARunEqualsDrawingEveryStep) {
  const std::vector<std::string> names = run_dump_names();
  for (size_t i = 0; i < std::size(RunCases); ++i) {
    SCOPED_TRACE(case_name(RunCases[i]));
    Outcome every = run(true, names, whole_run_script, std::to_string(i));
    Outcome seen = run(false, names, whole_run_script, std::to_string(i));
    expect_same(every, seen, names);
    // The picture moves between the dumps, the run saved and logged.
    EXPECT_GT(differences(seen.screens[0], seen.screens[1]), 0);
    EXPECT_FALSE(seen.ret.empty());
    EXPECT_FALSE(seen.rez.empty());
  }
}

TEST(StepPicture, EscEndsTheRunWithTheSameScreens) {
  const std::vector<std::string> names = {"step_37.pgm", "after_esc.pgm"};
  for (size_t i = 0; i < std::size(RunCases); ++i) {
    SCOPED_TRACE(case_name(RunCases[i]));
    Outcome every = run(true, names, esc_run_script, std::to_string(i));
    Outcome seen = run(false, names, esc_run_script, std::to_string(i));
    expect_same(every, seen, names);
  }
}

// The demonstration of lab/retea.ret (64 inputs), 4 steps per class and a
// pause of 1 s (no time on the virtual clock): the examples 1, 2 and 6, the
// last one, the screen after the sweep, and a sweep ended by Esc at example 3.
// A case "sweep_f" or "sweep_c" first chooses that input kind under "Optiuni".
std::string demo_script(const ScratchDir& dir, const std::string& which) {
  std::string ends_by_esc = which.substr(0, which.find('_'));
  std::string keys = "x{Right}{Enter}{Enter}{Tab}retea.ret{Enter}{Left}{Enter}{Down}{Enter}1{Enter}4{Enter}";
  if (which.size() > 2 && which[which.size() - 2] == '_')
    keys = std::string("x{Right}{Right}{Right}{Enter}{Down}{Enter}v{Enter}{Down}{Down}{Down}{Enter}") +
           which.back() + "{Left}{Left}" + keys.substr(std::string("x{Right}").size());
  if (ends_by_esc == "esc") {
    return keys + "{poll:2}{dump:" + dir.file("example_3.pgm") + "}{Esc}{dump:" + dir.file("after_esc.pgm") +
           "}" + "{Right}";
  }
  return keys + "{dump:" + dir.file("example_1.pgm") + "}{poll:1}{dump:" + dir.file("example_2.pgm") +
         "}{poll:4}" + "{dump:" + dir.file("example_6.pgm") + "}{wait}{dump:" + dir.file("after_sweep.pgm") +
         "}{Right}";
}

TEST(StepPicture, DemonstrationScreensEqualDrawingEveryExample) {
  struct Case {
    const char* ends;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"sweep", {"example_1.pgm", "example_2.pgm", "example_6.pgm", "after_sweep.pgm"}},
      {"esc", {"example_3.pgm", "after_esc.pgm"}},
      {"sweep_f", {"example_1.pgm", "example_2.pgm", "example_6.pgm", "after_sweep.pgm"}},
      {"sweep_c", {"example_1.pgm", "example_2.pgm", "example_6.pgm", "after_sweep.pgm"}},
      {"esc_f", {"example_3.pgm", "after_esc.pgm"}},
  };
  std::vector<Screen> first_examples;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    Outcome every = run(true, c.names, demo_script, c.ends);
    Outcome seen = run(false, c.names, demo_script, c.ends);
    expect_same(every, seen, c.names);
    EXPECT_GT(differences(seen.screens[0], seen.screens[1]), 0);
    if (c.names[0] == "example_1.pgm") first_examples.push_back(seen.screens[0]);
  }
  // The kinds 'f' and 'c' draw their input over the example: other screens than the time kind's.
  ASSERT_EQ(first_examples.size(), 3u);
  EXPECT_GT(differences(first_examples[0], first_examples[1]), 0);
  EXPECT_GT(differences(first_examples[0], first_examples[2]), 0);
  EXPECT_GT(differences(first_examples[1], first_examples[2]), 0);
}

}  // namespace
