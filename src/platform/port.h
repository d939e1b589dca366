// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel port that carries the 8-bit converter, chosen by
// RESPIRO_PARPORT: "/dev/parportN" (default /dev/parport0), the real port
// through Linux ppdev, "sim:FILE", a virtual converter whose analog input
// is the byte of FILE at the hundredths elapsed since its first conversion
// (the last byte after the end of FILE; FILE is taken from the directory the
// program started in), or "serial:DEVICE[@BAUD]", a converter on a serial
// line that sends its samples as bytes (platform/serial.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/serial.h"

// A converter played in place of the RESPIRO_PARPORT setting until it is
// called again with "" (a lesson's "sim:FILE"; FILE as given).
void port_play_instead(const std::string& setting);
// Opens and claims the port for one tracking run; false when it cannot be had.
bool port_open(void);
// Why the last port_open failed: the system's error number, EINVAL for a
// setting that names no port, ENODATA for an empty virtual converter file
// (0 after a success). The failure is logged as "port NAME refused: REASON".
int port_error(void);
// Releases and closes the port (nothing when it is not open).
void port_close(void);
// Writes the data register: the converter's trial value.
void port_write_data(uint8_t value);
// Reads the status register into *status; bit 7 is the comparator's answer
// (set when the input is at or above the trial value). 0 when no port is open.
void port_read_status(uint8_t* status);
// True when the open port is a serial converter: it is read with
// port_read_sample, not through the registers.
bool port_is_serial(void);
// The serial converter's newest byte into *sample, left as it was when no
// byte came since the last call; false when the device is gone.
bool port_read_sample(uint8_t* sample);
// Why the serial converter could not be opened or read on (SERIAL_OK when
// it could, or when the port is not a serial one).
SerialFailure port_failure(void);
