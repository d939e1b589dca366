// SPDX-License-Identifier: GPL-3.0-or-later
// The external 8-bit converter: on the parallel port, or on a serial line
// that sends one byte per sample.
#pragma once
#include <cstdint>

#include "platform/converter_source.h"

// Iterations of the empty wait loop after each bit decision.
constexpr int16_t adc_settle_count = 3;

// One conversion by successive approximation through the data and status
// registers: 0 is the bottom of the range, 255 the top.
uint8_t adc_read(void);

// One sample of the converter that source_open opened: a conversion through
// the registers, or the newest byte of the serial converter (*sample left
// holding the last sample when no byte came). False when the serial
// converter is gone.
bool converter_sample(uint8_t* sample);
// A failure of the converter's source in a few words for the prompt line
// (system_error's words for SOURCE_SYSTEM_ERROR); nullptr for SOURCE_OK.
const char* converter_reason(SourceFailure failure, int system_error = 0);
// Why the converter's source could not be opened or went away, in those
// words; nullptr when nothing failed.
const char* converter_failure_reason(void);
// True when the last failure was a serial converter's.
bool converter_serial_failed(void);
// Lists the machine's serial ports (name and description) in the current
// viewport, from its top left corner, as many as fit.
void show_serial_ports(void);
