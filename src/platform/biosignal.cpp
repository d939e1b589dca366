// SPDX-License-Identifier: GPL-3.0-or-later
// Recognition of standard biosignal files; libbiosig only in the helper.
#include "platform/biosignal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/biosignal_readers.h"

namespace {

// libbiosig's names of the formats it reads through others.
bool is_edf_family(const std::string& type) { return type == "EDF" || type == "BDF"; }

// Formats that libbiosig finds in a few bytes that plain signal files often
// hold (a clipped signal's leading zeros are taken for TRC, a 1 and a 0 for
// IBW); such a file that does not open as that format is a plain signal file.
bool weakly_recognised(const std::string& type) { return type == "TRC" || type == "IBW"; }

// The length of the workstation's own plain signal file.
constexpr long long PLAIN_SIGNAL_BYTES = 8192;

// True for a recognised format (not "no file" nor "unknown").
bool recognised(const std::string& t) { return !t.empty() && t != "unknown" && t != "noFile"; }

// True when the file has a plain signal's length.
bool plain_length(const std::string& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == PLAIN_SIGNAL_BYTES;
}
// The first 8 bytes of a file (fewer when it is shorter).
std::string first_bytes(const std::string& path) {
  char mark[8];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  size_t n = std::fread(mark, 1, sizeof mark, f);
  std::fclose(f);
  return std::string(mark, n);
}

// True when the file starts with the arj archive mark (0x60 0xEA).
bool is_arj(const std::string& mark) { return mark.size() >= 2 && mark[0] == '\x60' && mark[1] == '\xEA'; }

// True when the file starts as an EDF or BDF file does. These go to libedf
// without libbiosig: its sopen reads past its buffer on a damaged EDF header.
bool is_edf_mark(const std::string& mark) {
  return mark == "0       " || mark ==
                                   "\xFF"
                                   "BIOSEMI";
}

// The WFDB header of a file: the file itself when it is a record's header,
// or the header beside a signal file (same name, extension .hea in either
// case) whose record names that file or cannot be read; empty when neither.
std::string wfdb_header_of(const std::string& path) {
  if (wfdb_record_header(path)) return path;
  std::filesystem::path p(path);
  for (const char* ext : {".hea", ".HEA"}) {
    std::filesystem::path h = p;
    h.replace_extension(ext);
    std::error_code ec;
    std::string hs = h.string();
    if (h != p && std::filesystem::is_regular_file(h, ec) && wfdb_record_header(hs) &&
        (wfdb_header_names(hs, path) || !wfdb_our_formats(hs) || !wfdb_header_readable(hs)))
      return hs;
  }
  return "";
}

// An EDF or BDF file by its mark, through libedf; one of a plain signal's
// length that libedf cannot open is a plain signal file.
BiosignalStatus open_edf_file(const std::string& path, BiosignalFile* file, std::string* reason) {
  file->path = path;
  file->reader = READER_EDFLIB;
  if (edf_open_header(path, file, reason) && !file->channels.empty()) return BIOSIGNAL_OK;
  if (file->channels.empty() && reason->empty()) *reason = "Fisierul nu are niciun canal";
  bool plain = plain_length(path);
  *file = BiosignalFile{};
  return plain ? BIOSIGNAL_UNKNOWN : BIOSIGNAL_DAMAGED;
}

// A WFDB record by its header, always through our reader (libbiosig
// crashes on headers it cannot read and on records whose data file is missing).
BiosignalStatus open_wfdb_record(const std::string& header, BiosignalFile* file, std::string* reason) {
  file->path = header;
  file->reader = READER_WFDB;
  if (!wfdb_open_header(header, file, reason)) return BIOSIGNAL_DAMAGED;
  if (file->channels.empty()) {
    *reason = "Fisierul nu are niciun canal";
    return BIOSIGNAL_DAMAGED;
  }
  return BIOSIGNAL_OK;
}

// Any other file: recognised by libbiosig in the helper. EDF and BDF
// without their mark go to libedf; a file of a plain signal's length, or
// one only weakly recognised, that libbiosig cannot open (or that stops the
// helper) is a plain signal file.
BiosignalStatus open_through_biosig(const std::string& path, BiosignalFile* file, std::string* reason) {
  std::string format;
  bool failed = false;
  if (!biosig_child_open(path, &format, &failed, file, reason)) {
    if (!plain_length(path)) return BIOSIGNAL_DAMAGED;
    *file = BiosignalFile{};
    reason->clear();
    return BIOSIGNAL_UNKNOWN;
  }
  bool plain = failed && (plain_length(path) || weakly_recognised(format));
  if (!recognised(format) || plain) {
    *file = BiosignalFile{};
    return BIOSIGNAL_UNKNOWN;
  }
  if (is_edf_family(format)) {
    *file = BiosignalFile{};
    return open_edf_file(path, file, reason);
  }
  file->path = path;
  file->format = format;
  file->reader = READER_BIOSIG;
  if (failed) *reason = "Fisierul nu se poate deschide";
  else if (file->channels.empty()) *reason = "Fisierul nu are niciun canal";
  return !failed && !file->channels.empty() ? BIOSIGNAL_OK : BIOSIGNAL_DAMAGED;
}

}  // namespace

BiosignalStatus biosignal_open(const std::string& path, BiosignalFile* file, std::string* reason) {
  *file = BiosignalFile{};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return BIOSIGNAL_UNKNOWN;
  std::string mark = first_bytes(path);
  if (is_arj(mark)) return BIOSIGNAL_ARCHIVE;
  if (is_edf_mark(mark)) return open_edf_file(path, file, reason);
  std::string header = wfdb_header_of(path);
  if (!header.empty()) return open_wfdb_record(header, file, reason);
  return open_through_biosig(path, file, reason);
}

bool biosignal_channel_sound(const BiosignalChannel& c, std::string* reason) {
  if (!(c.rate >= BIOSIGNAL_MIN_RATE && c.rate <= BIOSIGNAL_MAX_RATE)) {
    *reason = "Fisier deteriorat: frecventa de esantionare in afara domeniului";
    return false;
  }
  if (c.samples < 0 || c.samples > BIOSIGNAL_MAX_SAMPLES ||
      static_cast<double>(c.samples) / c.rate > BIOSIGNAL_MAX_SECONDS) {
    *reason = "Fisier deteriorat: durata in afara domeniului";
    return false;
  }
  return true;
}

bool biosignal_hold(const BiosignalFile& file, BiosignalHold* hold, std::string* reason) {
  *hold = BiosignalHold{};
  return file.reader != READER_EDFLIB || edf_hold(file, hold, reason);
}

bool biosignal_read_held(const BiosignalFile& file, const BiosignalHold& hold, int channel, long long first,
                         long long count, std::vector<double>* samples, double* rate, std::string* reason) {
  samples->clear();
  if (channel < 0 || channel >= static_cast<int>(file.channels.size())) {
    *reason = "Canal inexistent";
    return false;
  }
  const BiosignalChannel& c = file.channels[channel];
  if (!biosignal_channel_sound(c, reason)) return false;
  if (first < 0 || count < 0) first = count = 0;
  if (first > c.samples) first = c.samples;
  if (count > c.samples - first) count = c.samples - first;
  if (count > BIOSIGNAL_MAX_READ) {
    *reason = "Fisierul este prea mare";
    return false;
  }
  if (count == 0) {
    *rate = c.rate;
    return true;
  }
  switch (file.reader) {
    case READER_EDFLIB:
      return hold.edf ? edf_read_held(*hold.edf, channel, first, count, samples, rate, reason)
                      : edf_read_span(file, channel, first, count, samples, rate, reason);
    case READER_WFDB: return wfdb_read_span(file, channel, first, count, samples, rate, reason);
    case READER_BIOSIG: break;
  }
  return biosig_child_read(file, channel, first, count, samples, rate, reason);
}

bool biosignal_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                         std::vector<double>* samples, double* rate, std::string* reason) {
  return biosignal_read_held(file, BiosignalHold{}, channel, first, count, samples, rate, reason);
}

bool biosignal_read(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                    std::string* reason) {
  long long n =
      channel >= 0 && channel < static_cast<int>(file.channels.size()) ? file.channels[channel].samples : 0;
  return biosignal_read_span(file, channel, 0, n, samples, rate, reason);
}
