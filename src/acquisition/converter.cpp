// One conversion of the parallel-port converter by successive approximation.
#include "acquisition/converter.h"

#include "platform/port.h"

namespace {

constexpr uint8_t TOP_BIT = 0x80;
constexpr uint8_t COMPARATOR_BIT = 0x80;   // status bit 7: input at or above the trial value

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
