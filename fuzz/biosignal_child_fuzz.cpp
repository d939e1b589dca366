// SPDX-License-Identifier: GPL-3.0-or-later
// The formats libbiosig reads, in the helper process: whatever it does with
// a file (a crash, a hang, a limit), the workstation goes on, refusing with
// a reason or reading a span within bounds. Slow by nature: each input
// starts the helper at least once.
#include <cstring>
#include <vector>

#include "biosignal_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 8) return 0;
  // Never an EDF/BDF mark, an arj mark or a WFDB header: the helper's files only.
  std::vector<uint8_t> file(data, data + size);
  if (std::memcmp(file.data(), "0       ", 8) == 0 || file[0] == 0xFF || file[0] == 0x60) file[0] ^= 0x20;
  fuzz_write_file("x.bin", file.data(), file.size());
  fuzz_biosignal_file("x.bin", 5000);
  return 0;
}
