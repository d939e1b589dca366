// SPDX-License-Identifier: GPL-3.0-or-later
// Tracking from a serial converter: a pseudo-terminal whose other side the
// test feeds in step with the virtual clock, one byte a hundredth (or ten),
// a device that stops sending, and one that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "acquisition/converter.h"
#include "acquisition/tracking.h"
#include "platform/converter_source.h"
#include "track_support.h"

namespace {

using namespace track;

constexpr long NEVER = -1;
constexpr long BEEP = 20;  // the error tone's 200 ms on the virtual clock

// The converter's side of a pseudo-terminal: at each hundredth of the
// virtual clock it sends the next `rate` bytes of its input (the first just
// after the tracking's first pass has read the clock), until it stops or
// goes away.
struct Device {
  int master = -1, slave = -1;  // slave: the test's own descriptor, to see what arrived
  std::string name;             // the device the program opens
  std::string bytes;            // what it sends, in order
  long rate = 1;                // bytes a hundredth
  long stop_at = NEVER;         // the hundredth from which it sends nothing
  long vanish_at = NEVER;       // the hundredth it closes its side
  long long origin = 0;         // the clock's reading when it is switched on
  size_t sent = 0;
  bool stuck = false;  // bytes sent did not arrive

  // Sends the bytes of hundredth k and waits until they are in the line's
  // input queue, so that the program's next read finds them.
  void tick(long long now) {
    long k = static_cast<long>(now - origin) - 2;
    if (master < 0 || k < 0) return;
    if (k == vanish_at) {
      close_all();
      return;
    }
    if (stop_at != NEVER && k >= stop_at) return;
    size_t end = std::min(bytes.size(), static_cast<size_t>((k + 1) * rate));
    if (end <= sent) return;
    int waiting = 0;
    ioctl(slave, FIONREAD, &waiting);
    ssize_t n = write(master, bytes.data() + sent, end - sent);
    if (n != static_cast<ssize_t>(end - sent)) {
      stuck = true;
      return;
    }
    sent = end;
    int target = waiting + static_cast<int>(n);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ioctl(slave, FIONREAD, &waiting) == 0 && waiting < target) {
      if (std::chrono::steady_clock::now() > give_up) {
        stuck = true;
        return;
      }
      std::this_thread::yield();
    }
  }

  void close_all() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
};

Device* TheDevice = nullptr;
void device_tick(long long now) {
  if (TheDevice) TheDevice->tick(now);
}

class SerialConverter : public ::testing::Test {
 protected:
  void SetUp() override { fresh_start(); }

  // A fresh program and a new device on a new pseudo-terminal, named by
  // RESPIRO_PARPORT, sending bytes.
  void fresh_start(const std::string& bytes = "") {
    reset_world();
    device.close_all();
    device = Device{};
    device.bytes = bytes;
    char name[256];
    ASSERT_EQ(openpty(&device.master, &device.slave, name, nullptr, nullptr), 0);
    device.name = name;
    // Raw from the start: nothing echoed back, every byte counted at once.
    struct termios tio;
    ASSERT_EQ(tcgetattr(device.slave, &tio), 0);
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(device.slave, TCSANOW, &tio), 0);
    fcntl(device.master, F_SETFL, fcntl(device.master, F_GETFL) | O_NONBLOCK);
    setenv("RESPIRO_PARPORT", ("serial:" + device.name).c_str(), 1);
  }
  void TearDown() override {
    clock_on_virtual_tick(nullptr);
    TheDevice = nullptr;
    device.close_all();
    unsetenv("RESPIRO_PARPORT");
  }

  // Tracks the serial converter with a key script, the device switched on
  // at the start; returns the passes the loop made.
  long track(const std::string& script) {
    install_keys(script);
    device.origin = clock_hundredths();
    TheDevice = &device;
    clock_on_virtual_tick(device_tick);
    long long start = clock_hundredths();
    cmd_track(false, LEFT, TOP, RIGHT, BOTTOM);
    clock_on_virtual_tick(nullptr);
    EXPECT_FALSE(device.stuck) << "the pseudo-terminal did not take the bytes";
    return static_cast<long>(since(start)) - 1;
  }

  Device device;
};

// Space records the bytes sent, one per hundredth, as the virtual converter
// would give them: byte n in pass n + 1, index 0 of a later page held.
TEST_F(SerialConverter, RecordingEqualsTheBytesSentExceptHeldIndices) {
  const std::string rest = read_file(source_dir() + "/tests/data/recordings/rest.sim");
  ASSERT_EQ(rest.size(), 30000u);
  const struct {
    std::string bytes;
    long polls;
    int held;
  } cases[] = {
      {rest, 99, 1},  // a real recording fed from its .sim
      {pattern(30000, 11), 3807, 1},
      {pattern(30000, 17), 4999, 2},
  };
  for (const auto& c : cases) {
    fresh_start(c.bytes);
    long s = c.polls + 1;
    EXPECT_EQ(track(space_after(c.polls) + "{poll:20000}{Esc}"), s + 20001);
    ASSERT_TRUE(app_state.signal_stored) << c.polls;
    int held = 0;
    std::string expected = converted_recording(c.bytes, s, &held);
    EXPECT_EQ(held, c.held);
    EXPECT_TRUE(recorded() == expected) << "Space after " << c.polls << " polls";
    std::string plain = c.bytes.substr(static_cast<size_t>(s - 1), SIGNAL_SAMPLES);
    int differ = 0;
    for (int j = 0; j < SIGNAL_SAMPLES; ++j) differ += recorded()[j] != plain[j];
    EXPECT_LE(differ, c.held) << c.polls;
  }
}

// Ten bytes a hundredth: each sample is the newest byte, the nine before it dropped.
TEST_F(SerialConverter, DeviceTenTimesTooFastGivesTheNewestByte) {
  fresh_start(pattern(200000, 23));
  device.rate = 10;
  EXPECT_EQ(track(space_after(99) + "{poll:20000}{Esc}"), 100 + 20001);
  ASSERT_TRUE(app_state.signal_stored);
  int held = 0;
  EXPECT_TRUE(recorded() == converted_recording(device.bytes, 100, &held, 10));
  EXPECT_EQ(held, 1);
}

// A device that stops sending: the samples hold its last byte (the zero line
// when it never sent), and the tracking goes on.
TEST_F(SerialConverter, DeviceThatStopsSendingHoldsTheLastSample) {
  const struct { long stop_at; } cases[] = {{3000}, {0}};
  std::string bytes = pattern(30000, 29);
  for (const auto& c : cases) {
    fresh_start(bytes);
    device.stop_at = c.stop_at;
    int beeps_before = beeps();
    EXPECT_EQ(track(space_after(99) + "{poll:20000}{Esc}"), 100 + 20001) << c.stop_at;
    ASSERT_TRUE(app_state.signal_stored);
    EXPECT_EQ(beeps(), beeps_before);
    // Pass p reads byte p - 1; the last byte sent, c.stop_at - 1, arrives in pass c.stop_at.
    std::string got = recorded();
    long last = c.stop_at;  // the page index whose pass reads the last byte
    for (long p = 100; p < 100 + SIGNAL_SAMPLES; ++p) {
      char want = p < last ? bytes[static_cast<size_t>(p - 1)]
                           : (c.stop_at > 0 ? bytes[static_cast<size_t>(c.stop_at - 1)] : char(SIGNAL_ZERO));
      if (got[static_cast<size_t>(p - 100)] != want) {
        ADD_FAILURE() << "stop at " << c.stop_at << ": index " << p << " holds " << int(uint8_t(got[p - 100]))
                      << ", not " << int(uint8_t(want));
        break;
      }
    }
  }
}

// A device that goes away ends the tracking at once with the reason and the
// error tone; a recording in progress is dropped, a completed one is kept.
TEST_F(SerialConverter, DeviceThatGoesAwayEndsTheTracking) {
  const struct {
    long vanish_at;
    bool stored_before, completed;
  } cases[] = {
      {5000, false, false},  // while recording: nothing kept
      {5000, true, false},   // while recording: the signal loaded before stays
      {13000, false, true},  // after the recording completed at 12000
      {50, false, false},    // before Space
  };
  std::string bytes = pattern(30000, 31);
  const std::vector<uint8_t> reason = prompt_showing("Convertorul nu raspunde: deconectat");
  for (const auto& c : cases) {
    fresh_start(bytes);
    device.vanish_at = c.vanish_at;
    if (c.stored_before) app_state.signal_stored = true;
    std::string before = recorded();
    int beeps_before = beeps();
    long passes = track(space_after(99) + "{poll:20000}{Esc}");
    // Pass n + 1 would read byte n: it finds the device gone, then the tone sounds.
    EXPECT_EQ(passes, c.vanish_at + 1 + BEEP) << c.vanish_at;
    EXPECT_EQ(beeps(), beeps_before + 1) << c.vanish_at;
    std::vector<uint8_t> now = screen_now().pixels;
    EXPECT_EQ(prompt_region(now), reason) << c.vanish_at;
    for (int col : {60, 200, 400}) EXPECT_FALSE(trace_in_column(now, col, 0, BOTTOM - TOP - 1)) << col;
    EXPECT_EQ(farcoreleft(), 4000000u);
    if (c.completed) {
      int held = 0;
      EXPECT_TRUE(app_state.signal_stored);
      EXPECT_TRUE(recorded() == converted_recording(bytes, 100, &held)) << c.vanish_at;
    } else {
      EXPECT_EQ(app_state.signal_stored, c.stored_before) << c.vanish_at;
      EXPECT_TRUE(recorded() == before) << c.vanish_at;
    }
  }
}

// The port list as the refusal shows it in the view (drawn on a fresh
// screen; the screen is lost).
std::vector<uint8_t> view_showing_ports() {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setviewport(LEFT, TOP, RIGHT, BOTTOM, 1);
  setcolor(getmaxcolor());
  show_serial_ports();
  return region(screen_now().pixels, LEFT, TOP, RIGHT, BOTTOM);
}

// A serial port that cannot be had: the error tone, "Nu se poate realiza"
// with the reason, the machine's serial ports in the view, at once.
TEST_F(SerialConverter, PortThatCannotBeOpenedSaysWhy) {
  ScratchDir dir;
  write_file(dir.file("plain.txt"), "x");
  const struct {
    std::string setting;
    const char* text;
  } cases[] = {
      {"/dev/ttyNONE7", "Nu se poate realiza: portul nu exista"},
      {"", "Nu se poate realiza: portul nu exista"},
      {"/dev/null", "Nu se poate realiza: nu este un port serial"},
      {dir.file("plain.txt"), "Nu se poate realiza: nu este un port serial"},
      {dir.path, "Nu se poate realiza: nu este un port serial"},
      {device.name + "@12345", "Nu se poate realiza: viteza nepermisa"},
      {device.name + "@fast", "Nu se poate realiza: viteza nepermisa"},
  };
  const std::vector<uint8_t> ports = view_showing_ports();
  ASSERT_NE(std::count(ports.begin(), ports.end(), WHITE), 0);  // at least the heading
  for (const auto& c : cases) {
    fresh_start();
    setenv("RESPIRO_PARPORT", ("serial:" + c.setting).c_str(), 1);
    int beeps_before = beeps();
    long passes = track("{Space}");
    std::vector<uint8_t> now = screen_now().pixels;
    EXPECT_EQ(passes, BEEP - 1) << c.setting;  // no page start: only the error tone
    EXPECT_EQ(beeps(), beeps_before + 1) << c.setting;
    EXPECT_EQ(prompt_region(now), prompt_showing(c.text)) << c.setting;
    EXPECT_EQ(region(now, LEFT, TOP, RIGHT, BOTTOM), ports) << c.setting;
    EXPECT_EQ(farcoreleft(), 4000000u) << c.setting;
    EXPECT_FALSE(app_state.signal_stored);
  }
}

}  // namespace
