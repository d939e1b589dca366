// Start-up, the main screen and the exit, through scripted runs.
#include <gtest/gtest.h>

#include "support/run.h"

namespace {

// Leaves the title screen and confirms "Iesire"/"Da".
const char ExitKeys[] = "x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

TEST(Startup, ExitConfirmedEndsWithStatusZero) {
  RunOptions o;
  o.keys = ExitKeys;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.screen.height, 480);
}

TEST(Startup, ScriptExhaustedEndsWithStatusThree) {
  RunOptions o;
  o.keys = "x";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("script exhausted"), std::string::npos);
  EXPECT_FALSE(r.screen.empty());
}

TEST(Startup, NoDisplayTakesTheGraphicsFailurePath) {
  RunOptions o;
  o.headless = false;
  o.keys = "x";  // the key that "Orice pentru a iesi:" waits for
  o.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Eroare Grafica : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Orice pentru a iesi:"), std::string::npos);
  EXPECT_NE(r.log.find("beep"), std::string::npos);
}

}  // namespace
