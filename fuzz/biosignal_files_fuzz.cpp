// SPDX-License-Identifier: GPL-3.0-or-later
// Our readers of standard biosignal files, EDF/BDF and WFDB records, through
// biosignal_open and biosignal_read_span on any bytes: a file is refused or
// its channels are sound and their spans read within what was asked.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/biosignal.h"
#include "platform/biosignal_readers.h"

namespace {

constexpr long long SPAN = 4096;  // samples read from each end of a channel
constexpr size_t CHANNELS_READ = 4;

// Reads a span and checks what came back.
void read_span(const BiosignalFile& file, int channel, long long first, long long count) {
  std::vector<double> samples;
  double rate = 0;
  std::string reason;
  if (!biosignal_read_span(file, channel, first, count, &samples, &rate, &reason)) {
    if (reason.empty()) fuzz_fail("a read failed without a reason");
    return;
  }
  if (static_cast<long long>(samples.size()) > count) fuzz_fail("more samples than asked");
  if (!samples.empty() && !(rate > 0)) fuzz_fail("samples without a rate");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  // The first byte chooses the file: even an EDF or BDF file (its mark kept,
  // so that it goes to the EDF reader), odd a WFDB record (header, a zero
  // byte, the data file).
  if (size < 2) return 0;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  std::string path;
  if (data[0] % 2 == 0) {
    std::string bytes(reinterpret_cast<const char*>(body), n);
    const char* mark = data[0] & 2 ? "\xff" "BIOSEMI" : "0       ";
    bytes.replace(0, std::min<size_t>(8, bytes.size()), mark, 8);
    fuzz_write_file("rec.edf", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    path = "rec.edf";
  } else {
    size_t split = 0;
    while (split < n && body[split] != 0) ++split;
    fuzz_write_file("rec.hea", body, split);
    fuzz_write_file("rec.dat", split < n ? body + split + 1 : body, split < n ? n - split - 1 : 0);
    path = "rec.hea";
    // A header our reader does not take would go to libbiosig's helper: not ours to fuzz.
    if (!wfdb_record_header(path)) return 0;
  }
  BiosignalFile file;
  std::string reason;
  BiosignalStatus status = biosignal_open(path, &file, &reason);
  if (status == BIOSIGNAL_DAMAGED && reason.empty()) fuzz_fail("a damaged file without a reason");
  if (status != BIOSIGNAL_OK) return 0;
  if (file.channels.empty()) fuzz_fail("a file opened with no channel");
  for (size_t c = 0; c < file.channels.size() && c < CHANNELS_READ; ++c) {
    const BiosignalChannel& ch = file.channels[c];
    if (!biosignal_channel_sound(ch, &reason)) continue;
    read_span(file, static_cast<int>(c), 0, SPAN);
    read_span(file, static_cast<int>(c), ch.samples - SPAN, SPAN);
  }
  return 0;
}
