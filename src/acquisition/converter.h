// The external 8-bit converter on the parallel port.
#pragma once
#include <cstdint>

// Iterations of the empty wait loop after each bit decision.
constexpr int16_t adc_settle_count = 3;

// One conversion by successive approximation through the data and status
// registers: 0 is the bottom of the range, 255 the top.
uint8_t adc_read(void);
