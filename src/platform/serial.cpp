// SPDX-License-Identifier: GPL-3.0-or-later
// The serial converter's line: termios set-up, reads that never wait, and the
// list of the machine's serial ports through libserialport.
#include "platform/serial.h"

#include <fcntl.h>
#include <libserialport.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/session.h"

namespace {

// The speeds termios can be set to, with their settings.
const struct {
  long baud;
  speed_t setting;
} Speeds[] = {
    {1200, B1200},     {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},   {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400}, {460800, B460800},   {500000, B500000},   {576000, B576000},
    {921600, B921600}, {1000000, B1000000}, {1500000, B1500000}, {2000000, B2000000},
};

constexpr size_t READ_CHUNK = 4096;
constexpr int MAX_CHUNKS = 16;  // a pass reads at most this many chunks

// The termios setting of a speed written in decimal; false when it is none.
bool speed_setting(const std::string& text, speed_t* setting) {
  if (text.empty() || text.size() > 8) return false;
  long baud = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    baud = baud * 10 + (c - '0');
  }
  for (const auto& s : Speeds)
    if (s.baud == baud) {
      *setting = s.setting;
      return true;
    }
  return false;
}

// The failure an errno of open(2) stands for.
SerialFailure open_failure(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return SERIAL_NO_DEVICE;
    case EACCES:
    case EPERM:
    case EROFS: return SERIAL_NO_ACCESS;
    case EBUSY: return SERIAL_BUSY;
    case EISDIR:
    case ENOTTY: return SERIAL_NOT_A_PORT;
    default: return SERIAL_FAILED;
  }
}

// Sets a terminal raw at a speed: 8 data bits, no parity, one stop bit, no
// flow control, the modem lines ignored; a read waits for no byte (the line
// is non-blocking) and returns 0 only at a hang-up. True when it took.
bool configure(int fd, speed_t speed) {
  struct termios tio;
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // VMIN 1: with O_NONBLOCK an empty line gives EAGAIN, so 0 means end of file.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

SerialFailure serial_open(const std::string& line_setting, int* fd) {
  std::string device = line_setting;
  speed_t speed = B115200;
  size_t at = line_setting.rfind('@');
  if (at != std::string::npos) {
    device = line_setting.substr(0, at);
    if (!speed_setting(line_setting.substr(at + 1), &speed)) return SERIAL_BAD_SPEED;
  }
  if (device.empty()) return SERIAL_NO_DEVICE;
  // O_NONBLOCK: the open does not wait for a carrier, and reads never wait.
  int f = ::open(session_path(device).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return open_failure(errno);
  if (!::isatty(f)) {
    ::close(f);
    return SERIAL_NOT_A_PORT;
  }
  if (!configure(f, speed)) {
    SerialFailure why = errno == EINVAL ? SERIAL_BAD_SPEED : SERIAL_FAILED;
    ::close(f);
    return why;
  }
  *fd = f;
  return SERIAL_OK;
}

long serial_read_newest(int fd, uint8_t* newest) {
  uint8_t buffer[READ_CHUNK];
  long count = 0;
  for (int chunk = 0; chunk < MAX_CHUNKS; ++chunk) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      *newest = buffer[n - 1];
      count += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return -1;  // end of file (hang-up), EIO (the other end closed) or another error
  }
  return count;
}

void serial_close(int fd) {
  if (fd >= 0) ::close(fd);
}

std::vector<SerialPortName> serial_ports(void) {
  std::vector<SerialPortName> out;
  struct sp_port** list = nullptr;
  if (sp_list_ports(&list) != SP_OK) return out;
  for (struct sp_port** p = list; *p; ++p) {
    const char* name = sp_get_port_name(*p);
    const char* description = sp_get_port_description(*p);
    out.push_back({name ? name : "", description ? description : ""});
  }
  sp_free_port_list(list);
  return out;
}
