// SPDX-License-Identifier: GPL-3.0-or-later
// A serial line from a converter that sends one unsigned byte per sample:
// opened and set up through termios (so any terminal device serves, a USB
// serial adapter or a pseudo-terminal), read without waiting, and the
// machine's serial ports as libserialport lists them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Why a serial line could not be opened or read on.
enum SerialFailure {
  SERIAL_OK,
  SERIAL_NO_DEVICE,   // no such device
  SERIAL_NO_ACCESS,   // the user may not open it
  SERIAL_BUSY,        // another program holds it
  SERIAL_NOT_A_PORT,  // not a terminal device
  SERIAL_BAD_SPEED,   // a speed termios has no setting for
  SERIAL_FAILED,      // any other error of the open
  SERIAL_GONE,        // end of file or hang-up: the device was unplugged
};

// The default speed of "DEVICE" without "@BAUD".
constexpr long SERIAL_DEFAULT_BAUD = 115200;

// Opens "DEVICE[@BAUD]" raw, 8 data bits, no parity, one stop bit, no flow
// control, without waiting for a carrier; returns SERIAL_OK and the open
// descriptor in *fd, or the failure (nothing left open).
SerialFailure serial_open(const std::string& line_setting, int* fd);
// Reads every byte waiting on fd; the newest goes to *newest. Returns the
// count read (0 when none was waiting), or -1 when the device is gone.
long serial_read_newest(int fd, uint8_t* newest);
// Closes a line opened by serial_open.
void serial_close(int fd);

// One serial port of the machine: its device name and a description.
struct SerialPortName {
  std::string name, description;
};
// The machine's serial ports, as libserialport finds them (pseudo-terminals
// are not among them).
std::vector<SerialPortName> serial_ports(void);
