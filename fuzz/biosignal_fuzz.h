// SPDX-License-Identifier: GPL-3.0-or-later
// What the biosignal fuzz targets check on a file: it opens or is refused
// with a reason, and every channel that opens gives a bounded span or a
// reason, never more samples than asked.
#pragma once
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/biosignal.h"

// Opens path and reads up to count samples of the first few channels.
inline void fuzz_biosignal_file(const std::string& path, long long count) {
  BiosignalFile file;
  BiosignalFailure reason;
  BiosignalStatus status = biosignal_open(path, &file, &reason);
  if (status == BIOSIGNAL_DAMAGED && (reason.code == BIOSIGNAL_NO_FAILURE))
    fuzz_fail("a refusal without a reason");
  if (status != BIOSIGNAL_OK) return;
  if (file.channels.empty()) fuzz_fail("a file opened without a channel");
  for (size_t c = 0; c < file.channels.size() && c < 4; ++c) {
    std::vector<double> x;
    double rate = 0;
    reason = BiosignalFailure{};
    long long first = file.channels[c].samples > count ? file.channels[c].samples - count : 0;
    for (long long from : {0LL, first}) {
      if (biosignal_read_span(file, static_cast<int>(c), from, count, &x, &rate, &reason)) {
        if (static_cast<long long>(x.size()) > count) fuzz_fail("more samples than asked");
      } else if ((reason.code == BIOSIGNAL_NO_FAILURE)) {
        fuzz_fail("a read refused without a reason");
      }
    }
  }
}
