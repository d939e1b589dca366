// SPDX-License-Identifier: GPL-3.0-or-later
// Tracking and recording, run in the test process on the virtual clock: one
// pass of the tracking loop is one hundredth and one keyboard poll, so a
// script "{poll:N}{Space}" presses Space in pass N + 1 (page index N + 1 of
// the first page; pass 6000 completes the first page).
#include "acquisition/tracking.h"

#include <gtest/gtest.h>

#include "platform/converter_source.h"
#include "track_support.h"

namespace {

using namespace track;

class Tracking : public ::testing::Test {
 protected:
  void SetUp() override { reset_world(); }
  void TearDown() override { unsetenv("RESPIRO_PARPORT"); }

  // Replays bytes as a sample file with a key script; returns the passes the
  // loop made.
  long replay(const std::string& bytes, const std::string& script) {
    write_file(dir.file("rec.sim"), bytes);
    app_state.chosen_path = dir.file("rec.sim");
    return run(true, script);
  }

  // Tracks the virtual converter playing bytes; returns the passes made.
  long convert(const std::string& bytes, const std::string& script) {
    write_file(dir.file("input.sim"), bytes);
    setenv("RESPIRO_PARPORT", ("sim:" + dir.file("input.sim")).c_str(), 1);
    return run(false, script);
  }

  long run(bool replay, const std::string& script) {
    install_keys(script);
    long long start = clock_hundredths();
    cmd_track(replay, LEFT, TOP, RIGHT, BOTTOM);
    return static_cast<long>(since(start)) - 1;  // the page start's reading is no pass
  }

  ScratchDir dir;
};

TEST_F(Tracking, ReplayShowsWholePagesAndEndsAtTheEndOfTheFile) {
  const struct {
    size_t bytes;
    long passes;
  } cases[] = {
      {12000, 12000},  // two pages, ended at the end of the second minute
      {15000, 12000},  // a shorter last page is not shown
      {18000, 18000},
      {6000, 6000},
  };
  for (const auto& c : cases) {
    reset_world();
    EXPECT_EQ(replay(pattern(c.bytes), ""), c.passes) << c.bytes << " bytes";
    EXPECT_FALSE(app_state.signal_stored);
  }
}

TEST_F(Tracking, EachPageOfTheReplayIsShownInItsMinute) {
  // The first page at 200, the second at 50; pictures late in each minute.
  std::string bytes = std::string(PAGE, '\xc8') + std::string(PAGE, '\x32');
  std::string a = dir.file("a.pgm"), b = dir.file("b.pgm");
  replay(bytes, "{poll:5899}{dump:" + a + "}{poll:5999}{dump:" + b + "}");
  Screen first = read_pgm(a), second = read_pgm(b);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  std::vector<uint8_t> p1(first.pixels), p2(second.pixels);
  int x = 5900 * (RIGHT - LEFT) / PAGE - 1;  // the trace's reach at r = 5900
  for (int col : {60, 200, x}) {
    EXPECT_TRUE(trace_in_column(p1, col, row_of(200), row_of(200))) << col;
    EXPECT_FALSE(trace_in_column(p1, col, row_of(50), row_of(50))) << col;
    EXPECT_TRUE(trace_in_column(p2, col, row_of(50), row_of(50))) << col;
    EXPECT_FALSE(trace_in_column(p2, col, row_of(200), row_of(200))) << col;
  }
  // The view is cleared at the end of the tracking.
  std::vector<uint8_t> now = screen_now().pixels;
  for (int col : {60, 200, x}) EXPECT_FALSE(trace_in_column(now, col, 0, BOTTOM - TOP - 1)) << col;
}

TEST_F(Tracking, FirstPageShorterThanAPageShowsTheZeroLineAfterItsEnd) {
  std::string a = dir.file("a.pgm");
  // 3000 bytes at 220: the rest of the page is shown on the zero line.
  EXPECT_EQ(replay(std::string(3000, '\xdc'), "{poll:5899}{dump:" + a + "}"), PAGE);
  Screen s = read_pgm(a);
  ASSERT_FALSE(s.empty());
  int w = RIGHT - LEFT;
  EXPECT_TRUE(trace_in_column(s.pixels, 1000 * w / PAGE, row_of(220), row_of(220)));
  EXPECT_TRUE(trace_in_column(s.pixels, 4000 * w / PAGE, row_of(128), row_of(128)));
  EXPECT_TRUE(trace_in_column(s.pixels, 5800 * w / PAGE, row_of(128), row_of(128)));
  EXPECT_FALSE(trace_in_column(s.pixels, 5800 * w / PAGE, row_of(220), row_of(220)));
  EXPECT_FALSE(app_state.signal_stored);
}

// Space at a known point of a replay records the 8192 bytes of the file from
// that point; a Space in the pass that completes a page records from the
// start of the new page.
TEST_F(Tracking, RecordingCopiesTheReplayFromTheSpacePoint) {
  const struct {
    long polls;
    size_t from;
  } cases[] = {
      {0, 1},                      // first pass, first page
      {99, 100},    {3807, 3808},  // the last start that fills up at the end of the second page
      {3808, 3809},                // one later: the third page completes it
      {5998, 5999},                // the last index of the first page
      {5999, 6000},                // the pass that completes the first page: index 0 of the second
      {6499, 6500},                // in the second page
  };
  std::string bytes = pattern(30000, 7);
  for (const auto& c : cases) {
    reset_world();
    EXPECT_EQ(replay(bytes, space_after(c.polls)), 30000) << c.polls;
    EXPECT_TRUE(app_state.signal_stored) << c.polls;
    EXPECT_EQ(recorded(), bytes.substr(c.from, SIGNAL_SAMPLES)) << "Space after " << c.polls << " polls";
  }
}

TEST_F(Tracking, SpaceDuringARecordingStartsItAgain) {
  std::string bytes = pattern(30000, 13);
  replay(bytes, "{poll:99}{Space}{poll:1000}{Space}");  // Space in pass 100, again in pass 1101
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_EQ(recorded(), bytes.substr(1101, SIGNAL_SAMPLES));
}

TEST_F(Tracking, SecondsCounterRunsAcrossPages) {
  std::string a = dir.file("a.pgm");
  // Pass 6500 is index 500 of the second page: 65 whole seconds.
  replay(pattern(18000), "{poll:6499}{dump:" + a + "}{Esc}");
  Screen s = read_pgm(a);
  ASSERT_FALSE(s.empty());
  std::vector<uint8_t> shown = region(s.pixels, LEFT, TOP, LEFT + 50, TOP + 10);
  EXPECT_EQ(shown, counter_showing("65"));
}

TEST_F(Tracking, RecordingShowsItsPromptAndRestoresTheTrackingPrompt) {
  std::string during = dir.file("during.pgm"), after = dir.file("after.pgm");
  replay(pattern(24000),
         "{poll:99}{Space}{poll:100}{dump:" + during + "}{poll:12000}{dump:" + after + "}{Esc}");
  Screen d = read_pgm(during), a = read_pgm(after);
  ASSERT_FALSE(d.empty());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(read_text_over(d, 50, 460, LIGHTGRAY).substr(0, 17), "Inregistrare !!! ");
  EXPECT_EQ(prompt_region(a.pixels), prompt_showing("Urmarire ! Spatiu/ESC inregistrare/oprire ? "));
}

// Space at index 100 of the first page: the recording is complete at the end
// of the second page, 11900 samples later.
TEST_F(Tracking, RecordingShowsTheSecondsRecordedAndHowLongUntilItIsDone) {
  std::string start = dir.file("start.pgm"), first = dir.file("first.pgm"), second = dir.file("second.pgm"),
              full = dir.file("full.pgm"), after = dir.file("after.pgm");
  replay(pattern(24000), "{poll:99}{Space}{dump:" + start + "}{poll:2340}{dump:" + first +
                             "}{poll:5000}{dump:" + second + "}{poll:1200}{dump:" + full +
                             "}{poll:4000}{dump:" + after + "}{Esc}");
  const char* expected[][2] = {
      {start.c_str(), "Inregistrare !!! 0.0 / 81.9 s, gata in 119 s"},
      {first.c_str(), "Inregistrare !!! 23.4 / 81.9 s, gata in 96 s"},
      // Across the page boundary the count goes on.
      {second.c_str(), "Inregistrare !!! 73.4 / 81.9 s, gata in 46 s"},
      // All 8192 samples are in; the page that holds the last of them still runs.
      {full.c_str(), "Inregistrare !!! 81.9 / 81.9 s, gata in 34 s"},
  };
  for (const auto& e : expected) {
    Screen shot = read_pgm(e[0]);
    ASSERT_FALSE(shot.empty()) << e[1];
    EXPECT_EQ(read_text_over(shot, 50, 460, LIGHTGRAY), e[1]);
  }
  Screen a = read_pgm(after);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(read_text_over(a, 50, 460, LIGHTGRAY), "Urmarire ! Spatiu/ESC inregistrare/oprire ?");
  // The status panel's "Memorat" cell says so.
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_TRUE(text_shown(a, 639 - 60, 195, "Da"));
}

TEST_F(Tracking, EscIsIgnoredWhileRecordingAndHonouredAfterwards) {
  std::string bytes = pattern(30000, 3);
  // Space in pass 100, Esc in pass 201 (recording), Esc in pass 12202 (the
  // recording completed at pass 12000).
  EXPECT_EQ(replay(bytes, "{poll:99}{Space}{poll:100}{Esc}{poll:12000}{Esc}"), 12202);
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_EQ(recorded(), bytes.substr(100, SIGNAL_SAMPLES));

  reset_world();
  EXPECT_EQ(replay(bytes, "{poll:50}{Esc}"), 51);  // no recording: Esc ends at once
  EXPECT_FALSE(app_state.signal_stored);
}

TEST_F(Tracking, RecordingCutShortByTheEndOfTheReplayKeepsTheSignal) {
  app_state.signal_stored = true;  // a signal loaded before
  std::string before = recorded();
  // Space in the first page; the file ends after the second page.
  EXPECT_EQ(replay(pattern(12000), "{poll:4999}{Space}"), 12000);
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_EQ(recorded(), before);

  reset_world();
  EXPECT_EQ(replay(pattern(12000), "{poll:4999}{Space}"), 12000);
  EXPECT_FALSE(app_state.signal_stored);
}

TEST_F(Tracking, RecordingFromTheRealRecordings) {
  // rest_100.dat and deep_200.dat are 8192 bytes of their .sim from 100 s and 200 s.
  const struct {
    const char* sim;
    const char* dat;
    long polls;
  } cases[] = {
      {"rest.sim", "rest_100.dat", 9999},   // Space at 100.00 s: page 1, index 4000
      {"deep.sim", "deep_200.dat", 19999},  // Space at 200.00 s: completes with the file's last page
  };
  std::string dir_path = source_dir() + "/tests/data/recordings/";
  for (const auto& c : cases) {
    reset_world();
    std::string sim = read_file(dir_path + c.sim), dat = read_file(dir_path + c.dat);
    ASSERT_EQ(sim.size(), 30000u);
    ASSERT_EQ(dat.size(), static_cast<size_t>(SIGNAL_SAMPLES));
    EXPECT_EQ(replay(sim, space_after(c.polls)), 30000);
    EXPECT_TRUE(app_state.signal_stored) << c.dat;
    EXPECT_EQ(recorded(), dat) << c.dat;
  }
}

// The virtual converter gives byte n of its file in pass n + 1 (index n + 1
// of the first page). Index 0 of every later page is never reached: it holds
// the sample converted at index 1.
TEST_F(Tracking, RecordingThroughTheConverterEqualsItsInputExceptHeldIndices) {
  std::string bytes = pattern(30000, 11);
  const struct {
    long polls;
    int held;
  } cases[] = {{99, 1}, {3807, 1}, {4999, 2}};
  for (const auto& c : cases) {
    reset_world();
    long s = c.polls + 1;  // the start index in the first page
    EXPECT_EQ(convert(bytes, space_after(c.polls) + "{poll:20000}{Esc}"), s + 20001);
    ASSERT_TRUE(app_state.signal_stored);
    int held = 0;
    std::string expected = converted_recording(bytes, s, &held);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(recorded(), expected) << "Space after " << c.polls << " polls";
    // Apart from the held indices the recording is the input from byte s - 1.
    std::string plain = bytes.substr(static_cast<size_t>(s - 1), SIGNAL_SAMPLES);
    int differ = 0;
    for (int j = 0; j < SIGNAL_SAMPLES; ++j) differ += recorded()[j] != plain[j];
    EXPECT_LE(differ, c.held);
  }
}

TEST_F(Tracking, PageOverMidnightGoesOnCounting) {
  // From 23:59:50 the first page runs past midnight (at pass 1000).
  std::string bytes = pattern(30000, 5);
  reset_world(23, 59, 50);
  EXPECT_EQ(replay(bytes, "{poll:99}{Space}{poll:20000}{Esc}"), 20101);
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_EQ(recorded(), bytes.substr(100, SIGNAL_SAMPLES));

  reset_world(23, 59, 50);
  EXPECT_EQ(convert(bytes, "{poll:99}{Space}{poll:20000}{Esc}"), 20101);
  EXPECT_TRUE(app_state.signal_stored);
  int held = 0;
  EXPECT_EQ(recorded(), converted_recording(bytes, 100, &held));
}

TEST_F(Tracking, NoSampleBufferNoTracking) {
  heap_set_budget(5999);
  int beeps_before = beeps();
  std::string before = recorded();
  long passes = replay(pattern(12000), "{Space}");
  std::vector<uint8_t> prompt = prompt_region(screen_now().pixels);
  EXPECT_LT(passes, 100);  // only the error tone's 200 ms
  EXPECT_EQ(beeps(), beeps_before + 1);
  EXPECT_EQ(prompt, prompt_showing("Memorie insuficienta !!"));
  EXPECT_EQ(recorded(), before);
  EXPECT_EQ(farcoreleft(), 5999u);
}

TEST_F(Tracking, SampleFileThatCannotBeOpened) {
  app_state.chosen_path = dir.file("missing.sim");
  int beeps_before = beeps();
  install_keys("{Space}");
  cmd_track(true, LEFT, TOP, RIGHT, BOTTOM);
  std::vector<uint8_t> prompt = prompt_region(screen_now().pixels);
  EXPECT_EQ(beeps(), beeps_before);
  EXPECT_EQ(prompt, prompt_showing("Fisierul nu se poate deschide: nu exista"));
  EXPECT_EQ(farcoreleft(), 4000000u);
}

TEST_F(Tracking, ConverterThatCannotBeOpened) {
  // The reason follows the message; the event log keeps the system's words.
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"/dev/parport97", "Nu se poate realiza: convertorul lipseste"},
      {"sim:" + dir.file("missing.sim"), "Nu se poate realiza: convertorul lipseste"},
      {"sim:" + dir.file("empty.sim"), "Nu se poate realiza: fisierul convertorului este gol"},
      {"/dev/null", "Nu se poate realiza: nu este un port paralel"},
  };
  write_file(dir.file("empty.sim"), "");
  for (const auto& c : cases) {
    const std::string& name = c.name;
    reset_world();
    setenv("RESPIRO_PARPORT", name.c_str(), 1);
    int beeps_before = beeps();
    install_keys("{Space}");
    cmd_track(false, LEFT, TOP, RIGHT, BOTTOM);
    std::vector<uint8_t> prompt = prompt_region(screen_now().pixels);
    EXPECT_EQ(beeps(), beeps_before + 1) << name;
    EXPECT_EQ(prompt, prompt_showing(c.shown)) << name;
    EXPECT_NE(read_file(log_path()).find("port " + name + " refused: "), std::string::npos) << name;
    EXPECT_EQ(farcoreleft(), 4000000u) << name;
    EXPECT_FALSE(app_state.signal_stored);
  }
}

}  // namespace
