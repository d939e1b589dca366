// SPDX-License-Identifier: GPL-3.0-or-later
// respiro-biosig: one file read through libbiosig in a process of its own,
// so that a file that crashes, hangs or exhausts libbiosig takes only this
// process with it. The workstation starts it with limits on time and memory
// and reads its standard output:
//   respiro-biosig open FILE
//     "TYPE<TAB>FAILED\n" (libbiosig's format name, 1 when the header does
//     not read), then when it reads "CHANNELS\n" and for each channel
//     "RATE<TAB>SAMPLES<TAB>LABEL<TAB>UNIT\n" (every channel at the file's
//     rate and length: libbiosig returns them so)
//   respiro-biosig read FILE CHANNEL FIRST COUNT
//     "RATE<TAB>N\n", then N doubles in the machine's order: samples FIRST ..
//     FIRST+N-1 of the channel (0-based) at the file's rate
// Exit status: 0 done, 2 the file does not open, 3 its data cut short,
// 4 out of memory, 5 a channel or window outside the file, 64 wrong usage.
#include <biosig-dev.h>
#include <biosig.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

enum Status { DONE = 0, NOT_OPEN = 2, CUT_SHORT = 3, NO_MEMORY = 4, OUTSIDE = 5, USAGE = 64 };

// The most samples one read returns (the workstation asks far fewer).
constexpr double MAX_SAMPLES = 16.0 * 1024 * 1024;

// A text of the file as one field of a line: no tab, newline or control byte.
std::string field(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > 64) s.resize(64);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return s;
}

// libbiosig's format name for an open header.
std::string type_name(HDRTYPE* hdr) {
  const char* t = GetFileTypeString(biosig_get_filetype(hdr));
  return field(t);
}

// A whole number argument; false when the text is none.
bool number(const char* text, long long* out) {
  char* end = nullptr;
  *out = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0' && *out >= 0;
}

// A finite count of samples, or 0 for one that is not.
long long whole(double v) { return std::isfinite(v) && v >= 0 && v < 9e18 ? static_cast<long long>(v) : 0; }

int list_channels(const char* path) {
  HDRTYPE* hdr = sopen(path, "r", nullptr);
  bool failed = biosig_check_error(hdr) != 0;
  std::printf("%s\t%d\n", type_name(hdr).c_str(), failed ? 1 : 0);
  if (!failed) {
    long ns = biosig_get_number_of_channels(hdr);
    double fs = biosig_get_samplerate(hdr);
    double n = static_cast<double>(biosig_get_number_of_samples(hdr));
    std::printf("%ld\n", ns);
    for (long c = 0; c < ns; ++c) {
      CHANNEL_TYPE* ch = biosig_get_channel(hdr, static_cast<int>(c));
      std::printf("%.17g\t%lld\t%s\t%s\n", fs, whole(n), field(biosig_channel_get_label(ch)).c_str(),
                  field(biosig_channel_get_physdim(ch)).c_str());
    }
  }
  sclose(hdr);
  destructHDR(hdr);
  return DONE;
}

// Reads the window of one channel; only that channel is turned on.
int read_window(const char* path, long long channel, long long first, long long count) {
  HDRTYPE* hdr = sopen(path, "r", nullptr);
  if (biosig_check_error(hdr) != 0) return NOT_OPEN;
  long ns = biosig_get_number_of_channels(hdr);
  long long n = static_cast<long long>(biosig_get_number_of_samples(hdr));
  long long spr = static_cast<long long>(hdr->SPR);
  long long records = static_cast<long long>(biosig_get_number_of_records(hdr));
  if (channel >= ns || spr <= 0 || first >= n || count <= 0) return OUTSIDE;
  if (count > n - first) count = n - first;
  if (static_cast<double>(count) > MAX_SAMPLES) return OUTSIDE;
  long long from = first / spr, to = (first + count + spr - 1) / spr;
  if (to > records) to = records;
  // The channel is the one turned on (libbiosig numbers those turned on).
  for (long c = 0, on = 0; c < hdr->NS; ++c) {
    if (!hdr->CHANNEL[c].OnOff) continue;
    if (on++ != channel) hdr->CHANNEL[c].OnOff = 0;
  }
  biosig_reset_flag(hdr, BIOSIG_FLAG_ROW_BASED_CHANNELS);
  std::vector<double> data(static_cast<size_t>((to - from) * spr));
  size_t got = sread(data.data(), static_cast<size_t>(from), static_cast<size_t>(to - from), hdr);
  if (biosig_check_error(hdr) != 0 || static_cast<long long>(got) < to - from) return CUT_SHORT;
  std::printf("%.17g\t%lld\n", biosig_get_samplerate(hdr), count);
  std::fflush(stdout);
  std::fwrite(data.data() + (first - from * spr), sizeof(double), static_cast<size_t>(count), stdout);
  sclose(hdr);
  destructHDR(hdr);
  return DONE;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler([] { std::_Exit(NO_MEMORY); });
  if (argc == 3 && std::strcmp(argv[1], "open") == 0) return list_channels(argv[2]);
  long long channel = 0, first = 0, count = 0;
  if (argc == 6 && std::strcmp(argv[1], "read") == 0 && number(argv[3], &channel) &&
      number(argv[4], &first) && number(argv[5], &count)) {
    int status = read_window(argv[2], channel, first, count);
    return std::fflush(stdout) == 0 ? status : NO_MEMORY;
  }
  std::fprintf(stderr, "usage: respiro-biosig open FILE | read FILE CHANNEL FIRST COUNT\n");
  return USAGE;
}
