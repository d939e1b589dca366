// SPDX-License-Identifier: GPL-3.0-or-later
// "Folosire"/"Urmarire" from the menu bar with "Simulare CAN" answered 'n':
// the tracking reads the converter named by RESPIRO_PARPORT.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"
#include "track_support.h"

namespace {

using namespace track;

// Leaves the title screen, answers "Simulare CAN ? (d/n)" with 'n' and runs
// "Folosire"/"Urmarire".
const char TrackConverter[] =
    "x{Right}{Right}{Right}{Enter}{Enter}n{Left}{Left}{Left}{Enter}{Down}{Down}{Enter}";
// From the menu bar: "Iesire"/"Da".
const char Exit[] = "{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

class TrackingMenu : public ::testing::Test {
 protected:
  // Runs the program in a lab directory holding input.sim.
  RunResult run(const std::string& keys, const std::string& port, const std::vector<std::string>& args = {}) {
    copy_lab_files(lab.path);
    write_file(lab.file("input.sim"), pattern(30000, 9));
    RunOptions o;
    o.cwd = lab.path;
    o.keys = keys;
    o.env = {{"RESPIRO_PARPORT", port}};
    o.extra_args = args;
    return run_respiro(o);
  }
  ScratchDir lab, pictures;
};

TEST_F(TrackingMenu, PageGoesOnAcrossTheHour) {
  log_path();
  // The page starts at 10:59:40.00; pass 4000 is at 11:00:20.00.
  std::string at = pictures.file("at.pgm");
  RunResult r = run(std::string(TrackConverter) + "{poll:3999}{dump:" + at + "}{Esc}" + Exit, "sim:input.sim",
                    {"--time", "10:59:40"});
  EXPECT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(at);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(region(s.pixels, LEFT, TOP, LEFT + 50, TOP + 10), counter_showing("40"));
  int w = RIGHT - LEFT;
  for (int r0 : {1000, 1990, 2010, 3000, 3990})  // before and after 11:00:00
    EXPECT_TRUE(trace_in_column(s.pixels, r0 * w / PAGE, 0, BOTTOM - TOP)) << "r = " << r0;
  EXPECT_FALSE(trace_in_column(s.pixels, 4100 * w / PAGE, 0, BOTTOM - TOP));
}

TEST_F(TrackingMenu, RecordingThroughTheConverter) {
  log_path();
  std::string during = pictures.file("during.pgm"), after = pictures.file("after.pgm");
  RunResult r = run(std::string(TrackConverter) + "{poll:499}{Space}{poll:100}{dump:" + during +
                        "}{Esc}{poll:12000}{dump:" + after + "}{Esc}" + Exit,
                    "sim:input.sim");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.log.find("beep"), std::string::npos);
  Screen d = read_pgm(during), a = read_pgm(after);
  ASSERT_FALSE(d.empty());
  ASSERT_FALSE(a.empty());
  // The recording's prompt, its progress after it.
  EXPECT_EQ(read_text_over(d, 50, 460, LIGHTGRAY).substr(0, 27), "Inregistrare !!! 1.0 / 81.9");
  EXPECT_EQ(prompt_region(a.pixels), prompt_showing("Urmarire ! Spatiu/ESC inregistrare/oprire ? "));
}

TEST_F(TrackingMenu, PortThatCannotBeOpened) {
  log_path();
  const struct {
    const char* port;
    const char* text;
  } cases[] = {
      {"/dev/parport97", "Nu se poate realiza: convertorul lipseste"},
      {"serial:/dev/ttyNONE7@9600", "Nu se poate realiza: portul nu exista"},
  };
  for (const auto& c : cases) {
    std::string at = pictures.file("at.pgm");
    RunResult r = run(std::string(TrackConverter) + "{dump:" + at + "}" + Exit, c.port);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("beep"), std::string::npos) << c.port;
    Screen s = read_pgm(at);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(prompt_region(s.pixels), prompt_showing(c.text)) << c.port;
    if (std::string(c.port) == "/dev/parport97") {
      EXPECT_NE(r.log.find("port /dev/parport97 refused: No such file or directory"), std::string::npos)
          << r.log;
    }
  }
}

}  // namespace

namespace {

using namespace track;

// From the menu bar: "Folosire"/"Analiza", "Calcul" with the rapid filter
// (half-width 50) and the segmentation confirmed; a picture of the indices,
// then out of the workbench.
std::string analyse(const std::string& picture) {
  return "{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}r50{Enter}dd{dump:" + picture + "}x{Esc}";
}

// Replay plus recording copies a part of a sample file: its analysis shows
// the same indices as the plain signal file cut from the same point.
TEST(ReplayRecordAnalyse, RecordedSignalAnalysesLikeTheFileCutFromIt) {
  const std::string recordings = source_dir() + "/tests/data/recordings/", lab_dir = source_dir() + "/lab/";
  const struct {
    std::string sim, dat;
    long polls;
  } cases[] = {
      {recordings + "rest.sim", recordings + "rest_100.dat", 9999},  // Space at 100.00 s
      {lab_dir + "demo.sim", lab_dir + "demo.dat", 8999},            // Space at 90.00 s
  };
  for (const auto& c : cases) {
    ScratchDir lab, pictures;
    copy_lab_files(lab.path);
    write_file(lab.file("rec.sim"), read_file(c.sim));
    write_file(lab.file("cut.dat"), read_file(c.dat));
    RunOptions o;
    o.cwd = lab.path;
    // Folosire/Urmarire, the file typed in the chooser, Space; the replay ends at the end of the file.
    o.keys = "x{Enter}{Down}{Down}{Enter}{Tab}rec.sim{Enter}{poll:" + std::to_string(c.polls) +
             "}{Space}{wait}" + analyse(pictures.file("recorded.pgm")) + Exit;
    RunResult recorded = run_respiro(o);
    // Semnal/Extern loads the plain file.
    o.keys = "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}cut.dat{Enter}{Left}{Left}" +
             analyse(pictures.file("loaded.pgm")) + Exit;
    RunResult loaded = run_respiro(o);
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    Screen a = read_pgm(pictures.file("recorded.pgm")), b = read_pgm(pictures.file("loaded.pgm"));
    ASSERT_FALSE(a.empty()) << c.sim;
    ASSERT_FALSE(b.empty()) << c.sim;
    // The lower work area, where the indices are shown.
    std::vector<uint8_t> la = region(a.pixels, LEFT, 479 / 2 + 4, RIGHT, 479 - 27);
    std::vector<uint8_t> lb = region(b.pixels, LEFT, 479 / 2 + 4, RIGHT, 479 - 27);
    EXPECT_NE(std::count(la.begin(), la.end(), WHITE), 0) << c.sim;
    EXPECT_EQ(la, lb) << c.sim;
    // The upper work area: the same signal plotted.
    EXPECT_EQ(region(a.pixels, LEFT, TOP, RIGHT, BOTTOM), region(b.pixels, LEFT, TOP, RIGHT, BOTTOM))
        << c.sim;
  }
}

}  // namespace
