// SPDX-License-Identifier: GPL-3.0-or-later
// WFDB records through our reader: a header and its signal file from one
// input (byte 0: the header's length in bytes, up to 255), any of them
// opens or is refused with a reason, and a span of each signal reads within
// bounds.
#include <cstring>
#include <string>

#include "biosignal_fuzz.h"
#include "platform/biosignal_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 2) return 0;
  size_t header = data[0] < size - 1 ? data[0] : size - 1;
  // The record line names the record "r", so the header is a WFDB one.
  std::string text = "r " + std::string(reinterpret_cast<const char*>(data + 1), header);
  fuzz_write_file("r.hea", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  fuzz_write_file("r.dat", data + 1 + header, size - 1 - header);
  // A header whose record line does not read is no WFDB header: that file
  // goes to the helper, fuzzed by fuzz_biosignal_child.
  if (!wfdb_record_header("r.hea")) return 0;
  fuzz_biosignal_file("r.hea", 20000);
  return 0;
}
