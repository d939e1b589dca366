// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window ({close} in a key script) asks the question of
// "Iesire" at the menu bar; during another command the request is kept
// until the program is back at the menu bar.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"
#include "support/screen.h"

namespace {

const char WalkToIesire[] = "{Right}{Right}{Right}{Right}{Right}";

// Runs a key script in a lab directory.
RunResult run_keys(const ScratchDir& dir, const std::string& keys) {
  RunOptions o;
  o.cwd = dir.path;
  o.keys = keys;
  return run_respiro(o);
}

TEST(CloseRequest, AtTheMenuBarAsksTheQuestionOfIesire) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  std::string asked = dir.file("asked.pgm"), walked = dir.file("walked.pgm");
  // "Da" ends the program as "Iesire"/"Da" does.
  RunResult closed = run_keys(dir, "x{close}{dump:" + asked + "}{Down}{Enter}");
  EXPECT_EQ(closed.status, 0) << closed.err;
  RunResult chosen =
      run_keys(dir, std::string("x") + WalkToIesire + "{Enter}{dump:" + walked + "}{Down}{Enter}");
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  Screen a = read_pgm(asked), w = read_pgm(walked);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.pixels, w.pixels) << "the close request does not show the question of Iesire";

  // "Nu" goes back to the bar, on "Iesire", as the menu's own "Nu" does.
  std::string after_no = dir.file("no.pgm"), walked_no = dir.file("walked_no.pgm");
  RunResult no = run_keys(dir, "x{close}{Enter}{dump:" + after_no + "}{Enter}{Down}{Enter}");
  EXPECT_EQ(no.status, 0) << no.err;
  RunResult walked_back = run_keys(
      dir, std::string("x") + WalkToIesire + "{Enter}{Enter}{dump:" + walked_no + "}{Enter}{Down}{Enter}");
  EXPECT_EQ(walked_back.status, 0);
  EXPECT_EQ(read_pgm(after_no).pixels, read_pgm(walked_no).pixels);
}

TEST(CloseRequest, DuringTrainingIsKeptUntilTheMenuBar) {
  // A new 32-10-8-11 network trained 450 steps; the window is closed at the
  // 10th step's poll. The run goes on to its end; back at the bar (on
  // "Retea") the question is asked, and "Da" ends the program.
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  o.extra_args = {"--seed", "3"};
  o.keys =
      "x{Right}{Enter}{Down}{Down}{Enter}32{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}"
      "{Enter}{Down}{Down}{Down}{Enter}450{Enter}{Tab}retea.ret{Enter}d{poll:10}{close}{wait}{Down}{Enter}";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  // The training log has the mean error after step 400: the run went on.
  EXPECT_NE(read_file(dir.file("retea.rez")).find("400 \n"), std::string::npos) << "the run was cut off";
}

TEST(CloseRequest, InTheHelpViewerWaitsForTheBar) {
  // Closed while "Indicatii" shows a help text: the viewer goes on (Esc
  // leaves it), and the bar then asks.
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunResult r = run_keys(dir, "x{Right}{Right}{Right}{Right}{Enter}{Enter}{close}{PgDn}{Esc}{Down}{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;
  RunResult without = run_keys(dir, "x{Right}{Right}{Right}{Right}{Enter}{Enter}{PgDn}{Esc}{Down}{Enter}");
  EXPECT_EQ(without.status, 3) << "the same keys without {close} should not end the program";
}

TEST(CloseRequest, DuringACommandTheBarSaysItIsKeptUntilItIsHonoured) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  std::string before = dir.file("before.pgm"), during = dir.file("during.pgm"), later = dir.file("later.pgm");
  std::string asked = dir.file("asked.pgm");
  RunResult r = run_keys(dir, "x{Right}{Right}{Right}{Right}{Enter}{Enter}{dump:" + before + "}{close}{dump:" + during +
                                  "}{PgDn}{dump:" + later + "}{Esc}{dump:" + asked + "}{Down}{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;
  const char notice[] = "Inchidere ceruta: la revenirea in meniu";
  const int x = 639 - 4 - 8 * 39;
  Screen b = read_pgm(before), d = read_pgm(during), l = read_pgm(later), a = read_pgm(asked);
  EXPECT_EQ(read_text(b, x, 4, 39, WHITE).find("Inchidere"), std::string::npos);
  // Shown as soon as the request comes, white on red, and still there a page later.
  EXPECT_EQ(read_text(d, x, 4, 39, WHITE), notice);
  EXPECT_EQ(d.at(x - 2, 2), RED);
  EXPECT_EQ(read_text(l, x, 4, 39, WHITE), notice);
  // Only the bar's right end changed.
  EXPECT_EQ(differences_outside(d, b, {x - 4, 0, 639, 15}), 0);
  // Back at the bar the question of Iesire is asked and the bar is whole again.
  std::string walked = dir.file("walked.pgm");
  run_keys(dir, "x{Right}{Right}{Right}{Right}{Enter}{Enter}{PgDn}{Esc}{Right}{Enter}{dump:" + walked + "}{Down}{Enter}");
  EXPECT_EQ(differences(a, read_pgm(walked)), 0);
  EXPECT_EQ(read_text(a, 365 + 8, 4, 6, WHITE), "Iesire");
  EXPECT_EQ(a.at(x - 2, 2), BLUE);
}

}  // namespace
