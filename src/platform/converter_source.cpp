// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's source: the real parallel port through ppdev, the virtual
// converter that plays a sample file against the program's clock, or a
// serial converter.
#include "platform/converter_source.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/safe_file.h"
#include "platform/session.h"

namespace {

const char DefaultPort[] = "/dev/parport0";
const char DevicePrefix[] = "/dev/parport";
const char SimPrefix[] = "sim:";
const char SerialPrefix[] = "serial:";

enum PortKind { PORT_NONE, PORT_DEVICE, PORT_SIM, PORT_SERIAL };

struct PortState {
  PortKind kind = PORT_NONE;
  int fd = -1;                // the ppdev device, claimed, or the serial line
  FILE* sim = nullptr;        // the virtual converter's input
  long sim_size = 0;          // its length in bytes
  bool started = false;       // the first conversion has set the origin
  long long origin = 0;       // hundredths of the clock at that conversion
  long cached_position = -1;  // the input last looked up, and its byte
  uint8_t cached_value = 0;
  uint8_t data = 0;  // the data register as last written
};
PortState P;
int LastError = 0;                      // why the last parallel or virtual open failed (errno)
SerialFailure LastFailure = SERIAL_OK;  // why the serial converter failed last

// The serial line's failure as the source's.
SourceFailure serial_source_failure(SerialFailure why) {
  switch (why) {
    case SERIAL_OK: return SOURCE_OK;
    case SERIAL_NO_DEVICE: return SOURCE_SERIAL_NO_DEVICE;
    case SERIAL_NO_ACCESS: return SOURCE_SERIAL_NO_ACCESS;
    case SERIAL_BUSY: return SOURCE_SERIAL_BUSY;
    case SERIAL_NOT_A_PORT: return SOURCE_SERIAL_NOT_A_PORT;
    case SERIAL_BAD_SPEED: return SOURCE_SERIAL_BAD_SPEED;
    case SERIAL_FAILED: return SOURCE_SERIAL_FAILED;
    case SERIAL_GONE: return SOURCE_SERIAL_GONE;
  }
  return SOURCE_SERIAL_FAILED;
}

// The parallel port's or virtual file's error number as the source's failure.
SourceFailure parallel_source_failure(int error) {
  switch (error) {
    case 0: return SOURCE_OK;
    case ENOENT:
    case ENODEV:
    case ENXIO: return SOURCE_MISSING;
    case EBUSY: return SOURCE_BUSY;
    case EACCES:
    case EPERM: return SOURCE_NO_ACCESS;
    case EINVAL: return SOURCE_NOT_PARALLEL;
    case ENODATA: return SOURCE_EMPTY_FILE;
    default: return SOURCE_SYSTEM_ERROR;
  }
}

// True when name starts with prefix.
bool has_prefix(const std::string& name, const char* prefix) {
  return name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// True for "/dev/parport" followed by one to three digits.
bool device_name(const std::string& name) {
  std::string prefix = DevicePrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string number = name.substr(prefix.size());
  if (number.empty() || number.size() > 3) return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  return true;
}

// Opens and claims a ppdev device; true when the port is ours.
bool open_device(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    LastError = errno;
    return false;
  }
  if (::ioctl(fd, PPCLAIM) != 0) {
    LastError = errno;
    ::close(fd);
    return false;
  }
  P.kind = PORT_DEVICE;
  P.fd = fd;
  return true;
}

// Opens the virtual converter's file; true when it holds at least one byte.
bool open_sim(const std::string& file) {
  if (file.empty()) {
    LastError = EINVAL;
    return false;
  }
  FILE* f = open_regular_file(session_path(file));
  if (!f) {
    LastError = errno;
    return false;
  }
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  if (size <= 0) {
    LastError = ENODATA;
    std::fclose(f);
    return false;
  }
  P.kind = PORT_SIM;
  P.sim = f;
  P.sim_size = size;
  return true;
}

// The virtual converter's analog input now: the byte of the file at the
// hundredths since the first conversion, the last byte after the end.
uint8_t sim_input() {
  long long now = clock_hundredths();
  if (!P.started) {
    P.started = true;
    P.origin = now;
  }
  long long elapsed = now - P.origin;
  long position = elapsed < 0 ? 0 : elapsed >= P.sim_size ? P.sim_size - 1 : static_cast<long>(elapsed);
  if (position != P.cached_position) {
    int c = std::fseek(P.sim, position, SEEK_SET) == 0 ? std::fgetc(P.sim) : EOF;
    P.cached_value = c == EOF ? 0 : static_cast<uint8_t>(c);
    P.cached_position = position;
  }
  return P.cached_value;
}

}  // namespace

namespace {
std::string PlayedInstead;  // the converter a lesson plays, or ""
}  // namespace

void source_play_instead(const std::string& setting) { PlayedInstead = setting; }

bool source_open(void) {
  source_close();
  P = PortState{};
  LastError = 0;
  LastFailure = SERIAL_OK;
  std::string name = PlayedInstead.empty() ? session_setting("RESPIRO_PARPORT", DefaultPort) : PlayedInstead;
  if (has_prefix(name, SerialPrefix)) {
    LastFailure = serial_open(name.substr(std::strlen(SerialPrefix)), &P.fd);
    if (LastFailure == SERIAL_OK) P.kind = PORT_SERIAL;
    return LastFailure == SERIAL_OK;
  }
  bool opened = false;
  if (has_prefix(name, SimPrefix)) {
    opened = open_sim(name.substr(std::strlen(SimPrefix)));
  } else if (!device_name(name)) {
    LastError = EINVAL;
  } else {
    opened = open_device(name);
  }
  if (!opened) session_log("port %s refused: %s", name.c_str(), std::strerror(LastError));
  return opened;
}

void source_close(void) {
  if (P.kind == PORT_DEVICE) {
    ::ioctl(P.fd, PPRELEASE);
    ::close(P.fd);
  } else if (P.kind == PORT_SIM) {
    std::fclose(P.sim);
  } else if (P.kind == PORT_SERIAL) {
    serial_close(P.fd);
  }
  P = PortState{};
}

void source_write_data(uint8_t value) {
  P.data = value;
  if (P.kind == PORT_DEVICE) {
    unsigned char v = value;
    ::ioctl(P.fd, PPWDATA, &v);
  }
}

void source_read_status(uint8_t* status) {
  if (P.kind == PORT_DEVICE) {
    unsigned char v = 0;
    *status = ::ioctl(P.fd, PPRSTATUS, &v) == 0 ? v : 0;
  } else if (P.kind == PORT_SIM) {
    *status = sim_input() >= P.data ? COMPARATOR_BIT : 0;
  } else {
    *status = 0;
  }
}

bool source_is_serial(void) { return P.kind == PORT_SERIAL; }

bool source_read_sample(uint8_t* sample) {
  if (P.kind != PORT_SERIAL) return false;
  if (serial_read_newest(P.fd, sample) >= 0) return true;
  LastFailure = SERIAL_GONE;
  return false;
}

SourceFailure source_failure(int* system_error) {
  if (LastFailure != SERIAL_OK) return serial_source_failure(LastFailure);
  SourceFailure failure = parallel_source_failure(LastError);
  if (failure == SOURCE_SYSTEM_ERROR && system_error) *system_error = LastError;
  return failure;
}

bool source_failure_is_serial(SourceFailure failure) { return failure >= SOURCE_SERIAL_NO_DEVICE; }
