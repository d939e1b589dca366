// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's source: where the 8-bit converter's samples come from, chosen by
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

// The status register's bit 7: the comparator's answer, set when the input
// is at or above the trial value.
constexpr uint8_t COMPARATOR_BIT = 0x80;

// Why the converter's source could not be opened or read on.
enum SourceFailure {
  SOURCE_OK,
  SOURCE_MISSING,       // no parallel port of that name (ENOENT, ENODEV, ENXIO)
  SOURCE_BUSY,          // another program holds the parallel port
  SOURCE_NO_ACCESS,     // the user may not open the parallel port
  SOURCE_NOT_PARALLEL,  // the setting names no port (EINVAL)
  SOURCE_EMPTY_FILE,    // the virtual converter's file holds no byte
  SOURCE_SYSTEM_ERROR,  // any other error of the parallel port or the file
  SOURCE_SERIAL_NO_DEVICE,
  SOURCE_SERIAL_NO_ACCESS,
  SOURCE_SERIAL_BUSY,
  SOURCE_SERIAL_NOT_A_PORT,
  SOURCE_SERIAL_BAD_SPEED,
  SOURCE_SERIAL_FAILED,
  SOURCE_SERIAL_GONE,  // the serial converter was unplugged
};

// A converter played in place of the RESPIRO_PARPORT setting until it is
// called again with "" (a lesson's "sim:FILE"; FILE as given).
void source_play_instead(const std::string& setting);
// Opens and claims the port for one tracking run; false when it cannot be had.
bool source_open(void);
// Releases and closes the port (nothing when it is not open).
void source_close(void);
// Writes the data register: the converter's trial value.
void source_write_data(uint8_t value);
// Reads the status register into *status; bit 7 is the comparator's answer
// (set when the input is at or above the trial value). 0 when no port is open.
void source_read_status(uint8_t* status);
// True when the open port is a serial converter: it is read with
// source_read_sample, not through the registers.
bool source_is_serial(void);
// The serial converter's newest byte into *sample, left as it was when no
// byte came since the last call; false when the device is gone.
bool source_read_sample(uint8_t* sample);
// Why the last source_open failed, or the serial converter went away
// (SOURCE_OK when neither); for SOURCE_SYSTEM_ERROR the system's error number
// goes to *system_error when it is given. A parallel port's or virtual file's
// failure is logged as "port NAME refused: REASON".
SourceFailure source_failure(int* system_error = nullptr);
// True for the failures of a serial converter.
bool source_failure_is_serial(SourceFailure failure);
