// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line: what termios is set to on a pseudo-terminal, the reads
// that never wait (newest byte, nothing waiting, end of file), and the
// devices that are refused without waiting.
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "support/run.h"

namespace {

// A pseudo-terminal pair, closed at the end.
struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char n[256];
    if (openpty(&master, &slave, n, nullptr, nullptr) == 0) name = n;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

TEST(SerialLine, OpensRawEightBitsNoParityAtTheSpeedAsked) {
  const struct {
    const char* suffix;
    speed_t speed;
  } cases[] = {
      {"", B115200},  // the default
      {"@9600", B9600},
      {"@2000000", B2000000},
  };
  for (const auto& c : cases) {
    Pty pty;
    ASSERT_FALSE(pty.name.empty());
    int fd = -1;
    ASSERT_EQ(serial_open(pty.name + c.suffix, &fd), SERIAL_OK) << c.suffix;
    struct termios tio;
    ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.suffix;
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.suffix;
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    serial_close(fd);
  }
}

// Bytes of every value pass unchanged (no CR/LF mapping, no stripped bit, no
// flow-control characters swallowed); the newest is the one kept.
TEST(SerialLine, ReadsEveryByteValueAndKeepsTheNewest) {
  Pty pty;
  int fd = -1;
  ASSERT_EQ(serial_open(pty.name, &fd), SERIAL_OK);
  for (int v = 0; v < 256; ++v) {
    uint8_t b = static_cast<uint8_t>(v), newest = 0x55;
    ASSERT_EQ(write(pty.master, &b, 1), 1);
    long n = 0;
    for (int tries = 0; tries < 1000 && n == 0; ++tries) n = serial_read_newest(fd, &newest);
    EXPECT_EQ(n, 1) << v;
    EXPECT_EQ(newest, b);
  }
  const char burst[] = "\x01\x02\x03\x11\x13\xfe";
  ASSERT_EQ(write(pty.master, burst, 6), 6);
  uint8_t newest = 0;
  EXPECT_EQ(serial_read_newest(fd, &newest), 6);
  EXPECT_EQ(newest, 0xfe);
  // Nothing waiting: 0, and the newest byte left as it was.
  EXPECT_EQ(serial_read_newest(fd, &newest), 0);
  EXPECT_EQ(newest, 0xfe);
  serial_close(fd);
}

// The other side gone: EIO from a pseudo-terminal, end of file from a pipe.
TEST(SerialLine, DeviceGoneIsSeenOnTheNextRead) {
  Pty pty;
  int fd = -1;
  ASSERT_EQ(serial_open(pty.name, &fd), SERIAL_OK);
  close(pty.master);
  close(pty.slave);
  pty.master = pty.slave = -1;
  uint8_t newest = 7;
  EXPECT_EQ(serial_read_newest(fd, &newest), -1);
  EXPECT_EQ(newest, 7);
  serial_close(fd);

  int pipe_fd[2];
  ASSERT_EQ(pipe2(pipe_fd, O_NONBLOCK), 0);
  EXPECT_EQ(serial_read_newest(pipe_fd[0], &newest), 0);  // nothing yet
  ASSERT_EQ(write(pipe_fd[1], "\x21\x22", 2), 2);
  close(pipe_fd[1]);
  EXPECT_EQ(serial_read_newest(pipe_fd[0], &newest), -1);  // the bytes, then end of file
  EXPECT_EQ(newest, 0x22);
  close(pipe_fd[0]);
}

// Refusals come at once: a FIFO with no writer, a directory, a plain file,
// a speed termios has no setting for.
TEST(SerialLine, DevicesThatAreNoSerialPortAreRefusedAtOnce) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  write_file(dir.file("plain"), "x");
  write_file(dir.file("locked"), "x");
  chmod(dir.file("locked").c_str(), 0);
  Pty pty;
  struct {
    std::string setting;
    SerialFailure failure;
  } cases[] = {
      {dir.file("none"), SERIAL_NO_DEVICE},
      {"", SERIAL_NO_DEVICE},
      {"@9600", SERIAL_NO_DEVICE},
      {dir.file("fifo"), SERIAL_NOT_A_PORT},
      {dir.path, SERIAL_NOT_A_PORT},
      {dir.file("plain"), SERIAL_NOT_A_PORT},
      {"/dev/null", SERIAL_NOT_A_PORT},
      {pty.name + "@12345", SERIAL_BAD_SPEED},
      {pty.name + "@", SERIAL_BAD_SPEED},
      {pty.name + "@96OO", SERIAL_BAD_SPEED},
      {pty.name + "@115200000000", SERIAL_BAD_SPEED},
      {dir.file("locked"), geteuid() == 0 ? SERIAL_NOT_A_PORT : SERIAL_NO_ACCESS},
  };
  for (const auto& c : cases) {
    int fd = -1;
    EXPECT_EQ(serial_open(c.setting, &fd), c.failure) << c.setting;
    EXPECT_EQ(fd, -1) << c.setting;
  }
}

}  // namespace
