// SPDX-License-Identifier: GPL-3.0-or-later
// One conversion of the parallel-port converter by successive approximation,
// the serial converter's sample, and what is said when the converter's
// source cannot be had.
#include "acquisition/converter.h"

#include <string>
#include <vector>

#include "platform/converter_source.h"
#include "platform/graphics.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "ui/messages.h"

namespace {

constexpr uint8_t TOP_BIT = 0x80;
constexpr int LIST_MARGIN = 4, LIST_LINE = 10;  // the port list: margin and line pitch, pixels

// Why the converter's source failed, as the prompt line says it.
const struct {
  SourceFailure failure;
  const char* reason;
} FailureReasons[] = {
    {SOURCE_MISSING, "convertorul lipseste"},
    {SOURCE_BUSY, "portul paralel este ocupat"},
    {SOURCE_NO_ACCESS, "acces interzis la portul paralel"},
    {SOURCE_NOT_PARALLEL, "nu este un port paralel"},
    {SOURCE_EMPTY_FILE, "fisierul convertorului este gol"},
    {SOURCE_SERIAL_NO_DEVICE, "portul nu exista"},
    {SOURCE_SERIAL_NO_ACCESS, "acces interzis la port"},
    {SOURCE_SERIAL_BUSY, "portul este ocupat"},
    {SOURCE_SERIAL_NOT_A_PORT, "nu este un port serial"},
    {SOURCE_SERIAL_BAD_SPEED, "viteza nepermisa"},
    {SOURCE_SERIAL_FAILED, "portul nu se deschide"},
    {SOURCE_SERIAL_GONE, "deconectat"},
};
const char PortsHeading[] = "Porturi seriale:";
const char NoPorts[] = "Porturi seriale: niciunul";

// Gives the comparator time after a bit decision: an empty counting loop.
void wait_after_decision() {
  volatile int16_t i = 0;
  while (i < adc_settle_count) i = static_cast<int16_t>(i + 1);
}

}  // namespace

uint8_t adc_read(void) {
  uint8_t result = 0;
  for (uint8_t bit = TOP_BIT; bit != 0; bit = static_cast<uint8_t>(bit >> 1)) {
    result = static_cast<uint8_t>(result | bit);
    source_write_data(result);
    uint8_t status = 0;
    source_read_status(&status);
    if ((status & COMPARATOR_BIT) == 0) result = static_cast<uint8_t>(result & ~bit);
    wait_after_decision();
  }
  return result;
}

bool converter_sample(uint8_t* sample) {
  if (source_is_serial()) return source_read_sample(sample);
  *sample = adc_read();
  return true;
}

const char* converter_reason(SourceFailure failure, int system_error) {
  if (failure == SOURCE_SYSTEM_ERROR) return error_reason(system_error);
  for (const auto& f : FailureReasons)
    if (f.failure == failure) return f.reason;
  return nullptr;
}

const char* converter_failure_reason(void) {
  int system_error = 0;
  SourceFailure failure = source_failure(&system_error);
  return converter_reason(failure, system_error);
}

bool converter_serial_failed(void) { return source_failure_is_serial(source_failure()); }

void show_serial_ports(void) {
  std::vector<SerialPortName> ports = serial_ports();
  outtextxy(LIST_MARGIN, LIST_MARGIN, ports.empty() ? NoPorts : PortsHeading);
  struct viewporttype view;
  getviewsettings(&view);
  int y = LIST_MARGIN + LIST_LINE;
  for (const SerialPortName& p : ports) {
    if (y + LIST_LINE > view.bottom - view.top) break;
    std::string line = "  " + p.name + "  " + p.description;
    outtextxy(LIST_MARGIN, y, line.c_str());
    y += LIST_LINE;
  }
}
