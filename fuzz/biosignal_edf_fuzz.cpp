// SPDX-License-Identifier: GPL-3.0-or-later
// EDF and BDF files through libedf: any bytes after the mark open or are
// refused with a reason, and a span of each channel reads within bounds.
#include <cstring>
#include <vector>

#include "biosignal_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 9) return 0;
  // Byte 0 chooses the mark (EDF or BDF); the rest follows it.
  std::vector<uint8_t> file(data + 1, data + size);
  const char* mark = data[0] & 1 ? "\xFF"
                                   "BIOSEMI"
                                 : "0       ";
  std::memcpy(file.data(), mark, 8);
  fuzz_write_file("f.edf", file.data(), file.size());
  fuzz_biosignal_file("f.edf", 20000);
  return 0;
}
