// SPDX-License-Identifier: GPL-3.0-or-later
// The workstation in its real SDL window: started under Xvfb, typed at
// through xdotool, photographed with ImageMagick's import, and compared with
// the screen it dumps when it is told to stop (SIGTERM); full screen on X
// servers of several sizes without a window manager; closed as a window
// manager closes a window (WM_DELETE_WINDOW).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/window_close.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

using namespace std::chrono_literals;

// Starts a program with arguments, its output to a file; returns its pid.
pid_t start(const std::vector<std::string>& args, const std::string& dir, const std::string& output,
            const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    FILE* out = std::fopen(output.c_str(), "w");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The X and D-Bus client libraries under SDL keep a few blocks to the
    // end of the process; the sanitizer build would count them as leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to a time for a process to end; its exit status, or -1 if it runs on.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(10ms);
  }
}

// Stops a process that may still run and reaps it.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (wait_for(pid, 2000ms) == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// A virtual X server on a display number it chooses itself (-displayfd, so
// two test programs starting at once never race for the same number),
// stopped at the end.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;  // ":N"
  std::string why;   // why it could not start

  VirtualDisplay(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe for Xvfb";
      return;
    }
    pid_t p =
        start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, "",
              "/dev/null", "");
    close(fds[1]);
    std::string number;
    struct pollfd pfd = {fds[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && poll(&pfd, 1, 100) >= 0) {
      if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty() && wait_for(p, 0ms) == -1) {
      pid = p;
      name = ":" + number;
      return;
    }
    int status = wait_for(p, 100ms);
    if (status == -1) stop(p);
    why = status == 127 ? "Xvfb is not installed" : "Xvfb did not start";
  }
  ~VirtualDisplay() { stop(pid); }
};

// Runs a command on the display and returns its standard output.
std::string on_display(const std::string& display, const std::string& command) {
  std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// The colour a screen index shows on the main screen's palette (colour 0
// as EGA blue, 14 as EGA 15, the rest the EGA defaults).
uint32_t main_screen_rgb(int index) {
  const int palette[16] = {1, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 15, 63};
  return ega_rgb(palette[index & 15]);
}

// Waits up to 5 s for the program's window on a display; its id, or "".
std::string find_window(const std::string& display) {
  std::string window;
  for (auto end = std::chrono::steady_clock::now() + 5s;
       window.empty() && std::chrono::steady_clock::now() < end;) {
    window = on_display(display, "xdotool search --name '^respiro$'");
    if (window.empty()) std::this_thread::sleep_for(50ms);
  }
  return window.substr(0, window.find('\n'));
}

TEST(Window, ScreenshotOfTheWindowShowsTheFramebuffer) {
  VirtualDisplay x;
  if (x.pid < 0) GTEST_SKIP() << "no virtual X display for the window test: " << x.why;

  ScratchDir lab, io;
  copy_lab_files(lab.path);
  const int scale = 2;
  pid_t program =
      start({RESPIRO_BIN, "--window", "--scale", std::to_string(scale), "--dump", io.file("screen.pgm")},
            lab.path, io.file("output.txt"), x.name);
  ASSERT_GT(program, 0);

  // The window appears.
  std::string window;
  for (auto end = std::chrono::steady_clock::now() + 5s;
       window.empty() && std::chrono::steady_clock::now() < end;) {
    window = on_display(x.name, "xdotool search --name '^respiro$'");
    if (window.empty()) std::this_thread::sleep_for(50ms);
  }
  if (window.empty()) stop(program);
  ASSERT_FALSE(window.empty()) << read_file(io.file("output.txt"));
  window = window.substr(0, window.find('\n'));

  // Leave the title screen, go to "Retea", open it, move to "Salvare".
  on_display(x.name, "xdotool windowfocus --sync " + window);
  on_display(x.name, "xdotool key --delay 40 x Right Return Down");

  // Photograph the window until it shows the typing done, twice in a row.
  RgbPicture shot, previous;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(100ms);
    on_display(x.name, "import -window " + window + " png:" + io.file("shot.png"));
    previous = shot;
    shot = read_png_file(io.file("shot.png"));
    bool typed = shot.width == 640 * scale && shot.height == 480 * scale &&
                 shot.at((85 + 88) * scale, (15 + 20) * scale) == main_screen_rgb(14);  // "Salvare" lit
    if (typed && shot.pixels == previous.pixels) break;
  }

  // Told to stop, the program writes its dump and ends.
  kill(program, SIGTERM);
  int status = wait_for(program, 3000ms);
  if (status == -1) stop(program);
  EXPECT_EQ(status, 128 + SIGTERM) << read_file(io.file("output.txt"));
  Screen fb = read_pgm(io.file("screen.pgm"));
  ASSERT_FALSE(fb.empty()) << "no dump written on SIGTERM";
  ASSERT_EQ(fb.height, 480);

  // The dump shows the "Retea" pull-down open, highlight on its second item.
  EXPECT_EQ(fb.at(85, 15), 14);
  EXPECT_EQ(fb.at(85 + 98, 15 + 60), 14);
  EXPECT_EQ(fb.at(88, 31), 14);            // the pale frame beside the rows
  EXPECT_EQ(fb.at(85 + 88, 15 + 20), 14);  // the highlighted row: blue inverted
  EXPECT_EQ(fb.at(85 + 88, 15 + 10), 1);   // the row above it is plain

  // Every framebuffer pixel is a scale x scale block of its palette colour.
  ASSERT_EQ(shot.width, 640 * scale);
  ASSERT_EQ(shot.height, 480 * scale);
  long wrong = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int sx = 0; sx < shot.width; ++sx)
      if (shot.at(sx, y) != main_screen_rgb(fb.at(sx / scale, y / scale))) {
        if (wrong++ == 0) first_x = sx, first_y = y;
      }
  EXPECT_EQ(wrong, 0) << "first difference at window pixel " << first_x << "," << first_y;
}

struct FullScreenCase {
  const char* screen;  // the X server's size
  const char* mode;    // --mode
  int width, height;   // the X server's size in pixels
  int scale;           // the whole screen, integer-scaled to fit
};

TEST(Window, MouseClicksOpenAMenuRunItsItemAndAnswerItsQuestion) {
  VirtualDisplay x;
  if (x.pid < 0) GTEST_SKIP() << "no virtual X display for the window test: " << x.why;
  ScratchDir lab, io;
  copy_lab_files(lab.path);
  pid_t program = start({RESPIRO_BIN, "--window", "--scale", "2", "--dump", io.file("screen.pgm")}, lab.path,
                        io.file("output.txt"), x.name);
  ASSERT_GT(program, 0);
  std::string window = find_window(x.name);
  if (window.empty()) stop(program);
  ASSERT_FALSE(window.empty()) << read_file(io.file("output.txt"));
  on_display(x.name, "xdotool windowfocus --sync " + window);
  on_display(x.name, "xdotool key --delay 40 x");
  // Screen pixels at scale 2: "Optiuni" on the bar, its first item "Simulare",
  // then the 'n' of "Simulare CAN ? (d/n)"; a right click (Esc) on the bar after it.
  const int clicks[][2] = {{241, 7}, {225, 25}, {20 + 8 * 18 + 3, 463}};
  for (const auto& c : clicks) {
    std::this_thread::sleep_for(300ms);
    on_display(x.name, "xdotool mousemove --window " + window + " " + std::to_string(2 * c[0]) + " " +
                           std::to_string(2 * c[1]) + " click 1");
  }
  std::this_thread::sleep_for(300ms);
  on_display(x.name, "xdotool mousemove --window " + window + " 1200 14 click 3");
  std::this_thread::sleep_for(500ms);
  kill(program, SIGTERM);
  int status = wait_for(program, 3000ms);
  if (status == -1) stop(program);
  EXPECT_EQ(status, 128 + SIGTERM) << read_file(io.file("output.txt"));
  Screen fb = read_pgm(io.file("screen.pgm"));
  ASSERT_FALSE(fb.empty()) << "no dump written on SIGTERM";
  // "Simulare" of "Optiuni" now shows "Nu", the prompt line is clear, no pull-down is open.
  EXPECT_EQ(read_text(fb, 639 - 60, 285, 2, WHITE), "Nu");
  EXPECT_EQ(read_text_over(fb, 20, 460, LIGHTGRAY), "");
  EXPECT_EQ(fb.at(210, 30), BLACK);
}

TEST(Window, FullScreenShowsTheWholeScreenScaledAndCentred) {
  const FullScreenCase cases[] = {
      {"1600x1200", "vga", 1600, 1200, 2},
      {"1280x1024", "ega", 1280, 1024, 2},
      {"1024x768", "vga", 1024, 768, 1},
  };
  for (const FullScreenCase& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.mode);
    VirtualDisplay x(std::string(c.screen) + "x24");
    if (x.pid < 0) GTEST_SKIP() << "no virtual X display for the window test: " << x.why;
    ScratchDir lab, io;
    copy_lab_files(lab.path);
    pid_t program = start({RESPIRO_BIN, "--mode", c.mode, "--dump", io.file("screen.pgm")}, lab.path,
                          io.file("output.txt"), x.name);
    ASSERT_GT(program, 0);
    std::string window = find_window(x.name);
    if (window.empty()) stop(program);
    ASSERT_FALSE(window.empty()) << read_file(io.file("output.txt"));
    on_display(x.name, "xdotool windowfocus --sync " + window);
    on_display(x.name, "xdotool key x");

    // The whole X screen, photographed until the main screen is on it, twice alike.
    const int h = std::string(c.mode) == "ega" ? 350 : 480;
    const int ox = (c.width - 640 * c.scale) / 2, oy = (c.height - h * c.scale) / 2;
    RgbPicture shot, previous;
    bool drawn = false;
    for (int i = 0; i < 100 && !(drawn && shot.pixels == previous.pixels); ++i) {
      std::this_thread::sleep_for(100ms);
      on_display(x.name, "import -window root png:" + io.file("shot.png"));
      previous = shot;
      shot = read_png_file(io.file("shot.png"));
      drawn = shot.width == c.width && shot.height == c.height &&
              shot.at(ox + (640 - 2) * c.scale, oy + (h - 2) * c.scale) == main_screen_rgb(0);
    }
    EXPECT_TRUE(drawn) << "the main screen did not appear in 10 s";
    kill(program, SIGTERM);
    int status = wait_for(program, 3000ms);
    if (status == -1) stop(program);
    Screen fb = read_pgm(io.file("screen.pgm"));
    ASSERT_FALSE(fb.empty()) << "no dump written on SIGTERM";
    ASSERT_EQ(fb.height, h);
    ASSERT_EQ(shot.width, c.width);
    ASSERT_EQ(shot.height, c.height);

    // Inside: each framebuffer pixel a scale x scale block; outside: black.
    long wrong = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int sx = 0; sx < shot.width; ++sx) {
        int fx = sx - ox, fy = y - oy;
        bool in = fx >= 0 && fy >= 0 && fx < 640 * c.scale && fy < h * c.scale;
        if (!in) outside += shot.at(sx, y) != 0;
        else wrong += shot.at(sx, y) != main_screen_rgb(fb.at(fx / c.scale, fy / c.scale));
      }
    EXPECT_EQ(wrong, 0) << "pixels of the picture that differ from the framebuffer";
    EXPECT_EQ(outside, 0) << "pixels around the picture that are not black";
  }
}

TEST(Window, TitledRespiroWithTheIconClosingAsksTheQuestionOfIesire) {
  VirtualDisplay x;
  if (x.pid < 0) GTEST_SKIP() << "no virtual X display for the window test: " << x.why;
  ScratchDir lab, io;
  copy_lab_files(lab.path);
  pid_t program = start({RESPIRO_BIN, "--window", "--scale", "1"}, lab.path, io.file("output.txt"), x.name);
  ASSERT_GT(program, 0);
  std::string window = find_window(x.name);
  if (window.empty()) stop(program);
  ASSERT_FALSE(window.empty()) << read_file(io.file("output.txt"));
  on_display(x.name, "xdotool windowfocus --sync " + window);
  // The window is found by its title "respiro"; it carries the 48-pixel icon.
  std::string icon = on_display(x.name, "xprop -id " + window + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (48 x 48)"), std::string::npos) << icon.substr(0, 200);
  on_display(x.name, "xdotool key --delay 40 x");
  // Time for the title screen to give way to the menu bar, even in the
  // sanitizer build on a loaded machine.
  std::this_thread::sleep_for(1500ms);

  // Closed at the menu bar: the program asks, it does not end.
  ASSERT_TRUE(send_close(x.name, window));
  EXPECT_EQ(wait_for(program, 1500ms), -1) << "the close request ended the program at once";
  // "Da" (Down, Enter) ends it with status 0; at the bar on "Folosire" the
  // same keys would open a pull-down and leave the program running.
  on_display(x.name, "xdotool key --delay 40 Down Return");
  int status = wait_for(program, 3000ms);
  if (status == -1) stop(program);
  EXPECT_EQ(status, 0) << read_file(io.file("output.txt"));
}

// The keys, as xdotool names them, of a training run from the title screen:
// speed mode, a new 32-10-8-11 network (Alfa 0.9, Eta 0.1), 1,000,000 steps
// saved in retea.ret; and the same as a key script.
const char TrainingKeys[] =
    "x Right Right Right Return Down Return v Left Left Return Down Down Return 3 2 Return 1 0 Return 8 "
    "Return "
    "1 1 Return 0 period 9 Return 0 period 1 Return Return Down Down Down Return 1 0 0 0 0 0 0 Return "
    "Tab r e t e a period r e t Return d";
const char TrainingScript[] =
    "x{Right}{Right}{Right}{Enter}{Down}{Enter}v{Left}{Left}{Enter}{Down}{Down}{Enter}32{Enter}10{Enter}8{"
    "Enter}"
    "11{Enter}0.9{Enter}0.1{Enter}{Enter}{Down}{Down}{Down}{Enter}1000000{Enter}{Tab}retea.ret{Enter}d";

// Counts the window pixels that are not the scaled palette colour of the screen's pixel.
long window_differences(const RgbPicture& shot, const Screen& fb, int scale) {
  long wrong = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int sx = 0; sx < shot.width; ++sx)
      if (shot.at(sx, y) != main_screen_rgb(fb.at(sx / scale, y / scale))) ++wrong;
  return wrong;
}

TEST(Window, TrainingPictureMovesAndEndsAsTheHeadlessRun) {
  VirtualDisplay x;
  if (x.pid < 0) GTEST_SKIP() << "no virtual X display for the window test: " << x.why;

  ScratchDir lab, io;
  copy_lab_files(lab.path);
  const int scale = 1;
  pid_t program =
      start({RESPIRO_BIN, "--window", "--scale", "1", "--seed", "11", "--dump", io.file("screen.pgm")},
            lab.path, io.file("output.txt"), x.name);
  ASSERT_GT(program, 0);
  std::string window = find_window(x.name);
  if (window.empty()) stop(program);
  ASSERT_FALSE(window.empty()) << read_file(io.file("output.txt"));
  on_display(x.name, "xdotool windowfocus --sync " + window);
  on_display(x.name, std::string("xdotool key --delay 30 ") + TrainingKeys);

  // While the training box is on the screen (its frame's corner white), the
  // photographs differ from one another; then the box goes and the screen rests.
  const uint32_t white = main_screen_rgb(15);
  auto box_shown = [&](const RgbPicture& p) { return p.width == 640 && p.at(11, 321) == white; };
  std::vector<std::vector<uint32_t>> during;
  RgbPicture shot, previous;
  bool seen_box = false, ended = false;
  for (auto end = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(150ms);
    on_display(x.name, "import -window " + window + " png:" + io.file("shot.png"));
    previous = shot;
    shot = read_png_file(io.file("shot.png"));
    if (box_shown(shot)) {
      seen_box = true;
      if (during.empty() || during.back() != shot.pixels) during.push_back(shot.pixels);
    } else if (seen_box && shot.pixels == previous.pixels) {
      ended = true;
      break;
    }
  }
  kill(program, SIGTERM);
  int status = wait_for(program, 5000ms);
  if (status == -1) stop(program);
  ASSERT_TRUE(seen_box) << read_file(io.file("output.txt"));
  ASSERT_TRUE(ended) << "the run did not end";
  EXPECT_GE(during.size(), 3u) << "the picture does not move";
  Screen fb = read_pgm(io.file("screen.pgm"));
  ASSERT_FALSE(fb.empty()) << "no dump written on SIGTERM";

  // The same run headless: its last screen is the window's, pixel for pixel.
  ScratchDir headless_lab;
  copy_lab_files(headless_lab.path);
  RunOptions o;
  o.cwd = headless_lab.path;
  o.extra_args = {"--seed", "11"};
  o.keys = TrainingScript;
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3) << "ends where the script does: " << r.err;
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(differences(fb, r.screen), 0);
  ASSERT_EQ(shot.width, 640 * scale);
  EXPECT_EQ(window_differences(shot, r.screen, scale), 0);
  EXPECT_EQ(read_file(lab.file("retea.ret")), read_file(headless_lab.file("retea.ret")));
}

}  // namespace
