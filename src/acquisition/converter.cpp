// SPDX-License-Identifier: GPL-3.0-or-later
// One conversion of the parallel-port converter by successive approximation,
// the serial converter's sample, and what is said when a serial converter
// cannot be had.
#include "acquisition/converter.h"

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/port.h"
#include "platform/serial.h"
#include "platform/text.h"

namespace {

constexpr uint8_t TOP_BIT = 0x80;
constexpr uint8_t COMPARATOR_BIT = 0x80;        // status bit 7: input at or above the trial value
constexpr int LIST_MARGIN = 4, LIST_LINE = 10;  // the port list: margin and line pitch, pixels

// Why the serial converter failed, as the prompt line says it.
const struct {
  SerialFailure failure;
  const char* reason;
} FailureReasons[] = {
    {SERIAL_NO_DEVICE, "portul nu exista"},
    {SERIAL_NO_ACCESS, "acces interzis la port"},
    {SERIAL_BUSY, "portul este ocupat"},
    {SERIAL_NOT_A_PORT, "nu este un port serial"},
    {SERIAL_BAD_SPEED, "viteza nepermisa"},
    {SERIAL_FAILED, "portul nu se deschide"},
    {SERIAL_GONE, "deconectat"},
};
const char PortsHeading[] = "Porturi seriale:";
const char NoPorts[] = "Porturi seriale: niciunul";

// Lets the converter settle after a bit decision: an empty counting loop.
void settle() {
  volatile int16_t i = 0;
  while (i < adc_settle_count) i = static_cast<int16_t>(i + 1);
}

}  // namespace

uint8_t adc_read(void) {
  uint8_t result = 0;
  for (uint8_t bit = TOP_BIT; bit != 0; bit = static_cast<uint8_t>(bit >> 1)) {
    result = static_cast<uint8_t>(result | bit);
    port_write_data(result);
    uint8_t status = 0;
    port_read_status(&status);
    if ((status & COMPARATOR_BIT) == 0) result = static_cast<uint8_t>(result & ~bit);
    settle();
  }
  return result;
}

bool converter_sample(uint8_t* sample) {
  if (port_is_serial()) return port_read_sample(sample);
  *sample = adc_read();
  return true;
}

const char* converter_failure_reason(void) {
  SerialFailure why = port_failure();
  for (const auto& f : FailureReasons)
    if (f.failure == why) return f.reason;
  return nullptr;
}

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
