// "Folosire"/"Urmarire" from the menu bar with "Simulare CAN" answered 'n':
// the tracking reads the converter named by RESPIRO_PARPORT.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "track_support.h"

namespace {

using namespace track;

// Leaves the title screen, answers "Simulare CAN ? (d/n)" with 'n' and runs
// "Folosire"/"Urmarire".
const char TrackConverter[] = "x{Right}{Right}{Right}{Enter}{Enter}n{Left}{Left}{Left}{Enter}{Down}{Down}{Enter}";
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

// The seconds counter of the view as it looks showing text.
std::vector<uint8_t> counter_showing(const char* text) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setviewport(LEFT, TOP, RIGHT, BOTTOM, 1);
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(0, 0, 50, 10);
  setcolor(getmaxcolor());
  outtextxy(0, 0, text);
  return region(screen_now(), LEFT, TOP, LEFT + 50, TOP + 10);
}

TEST_F(TrackingMenu, PageGoesOnAcrossTheHour) {
  log_path();
  // The page starts at 10:59:40.00; pass 4000 is at 11:00:20.00.
  std::string at = pictures.file("at.pgm");
  RunResult r = run(std::string(TrackConverter) + "{poll:3999}{dump:" + at + "}{Esc}" + Exit,
                    "sim:input.sim", {"--time", "10:59:40"});
  EXPECT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(at);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(region(s.pixels, LEFT, TOP, LEFT + 50, TOP + 10), counter_showing("40"));
  int w = RIGHT - LEFT;
  for (int r0 : {1000, 1990, 2010, 3000, 3990})   // before and after 11:00:00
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
  EXPECT_EQ(prompt_region(d.pixels), prompt_showing("Inregistrare !!! "));
  EXPECT_EQ(prompt_region(a.pixels), prompt_showing("Urmarire ! Spatiu/ESC inregistrare/oprire ? "));
}

TEST_F(TrackingMenu, PortThatCannotBeOpened) {
  log_path();
  std::string at = pictures.file("at.pgm");
  RunResult r = run(std::string(TrackConverter) + "{dump:" + at + "}" + Exit, "/dev/parport97");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.log.find("beep"), std::string::npos);
  Screen s = read_pgm(at);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(prompt_region(s.pixels), prompt_showing("Nu se poate realiza"));
}

}  // namespace
