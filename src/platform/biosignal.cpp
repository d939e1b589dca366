// SPDX-License-Identifier: GPL-3.0-or-later
// Recognition of standard biosignal files and the libbiosig reader.
#include "platform/biosignal.h"

#include <biosig.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/biosignal_readers.h"

namespace {

// libbiosig's names of the formats it reads through others.
bool is_edf_family(const char* type) {
  return std::strcmp(type, "EDF") == 0 || std::strcmp(type, "BDF") == 0;
}

// Formats that libbiosig finds in a few bytes that plain signal files often
// hold (a clipped signal's leading zeros are taken for TRC, a 1 and a 0 for
// IBW); such a file that does not open as that format is a plain signal file.
bool weakly_recognised(const std::string& type) { return type == "TRC" || type == "IBW"; }

// The length of the workstation's own plain signal file.
constexpr long long PLAIN_SIGNAL_BYTES = 8192;

// The most a channel read through libbiosig may take (all channels are
// returned at the highest rate).
constexpr double BIOSIG_MAX_BYTES = 512.0 * 1024 * 1024;

// libbiosig's format name for an open header.
std::string type_name(HDRTYPE* hdr) {
  const char* t = GetFileTypeString(biosig_get_filetype(hdr));
  return t ? t : "";
}

// True for a recognised format (not "no file" nor "unknown").
bool recognised(HDRTYPE* hdr) {
  std::string t = type_name(hdr);
  return !t.empty() && t != "unknown" && t != "noFile";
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

// libbiosig: the channels of an open header.
void biosig_channels(HDRTYPE* hdr, BiosignalFile* file) {
  long ns = biosig_get_number_of_channels(hdr);
  for (long c = 0; c < ns; ++c) {
    CHANNEL_TYPE* ch = biosig_get_channel(hdr, static_cast<int>(c));
    BiosignalChannel bc;
    const char* label = biosig_channel_get_label(ch);
    const char* unit = biosig_channel_get_physdim(ch);
    bc.label = label ? label : "";
    bc.unit = unit ? unit : "";
    bc.rate = biosig_get_channel_samplerate(hdr, static_cast<int>(c));
    double fs = biosig_get_samplerate(hdr);
    bc.samples = fs > 0 ? static_cast<long long>(biosig_get_number_of_samples(hdr) * bc.rate / fs) : 0;
    file->channels.push_back(bc);
  }
}

// An EDF or BDF file by its mark, through libedf; one of a plain signal's
// length that libedf cannot open is a plain signal file.
BiosignalStatus open_edf_file(const std::string& path, BiosignalFile* file, std::string* reason) {
  file->path = path;
  file->reader = READER_EDFLIB;
  if (edf_open_header(path, file, reason) && !file->channels.empty()) return BIOSIGNAL_OK;
  if (file->channels.empty() && reason->empty()) *reason = "Fisierul nu are niciun canal";
  std::error_code ec;
  bool plain = std::filesystem::file_size(path, ec) == PLAIN_SIGNAL_BYTES;
  *file = BiosignalFile{};
  return plain ? BIOSIGNAL_UNKNOWN : BIOSIGNAL_DAMAGED;
}

// A WFDB record by its header: formats 16 and 212 through our reader (also
// a damaged header: libbiosig crashes on a header that lacks a signal line),
// any other format through libbiosig.
BiosignalStatus open_wfdb_record(const std::string& header, BiosignalFile* file, std::string* reason) {
  file->path = header;
  if (wfdb_our_formats(header)) {
    file->reader = READER_WFDB;
    if (!wfdb_open_header(header, file, reason)) return BIOSIGNAL_DAMAGED;
    return BIOSIGNAL_OK;
  }
  HDRTYPE* hdr = sopen(header.c_str(), "r", nullptr);
  bool ok = biosig_check_error(hdr) == 0;
  if (ok) biosig_channels(hdr, file);
  file->format = type_name(hdr);
  sclose(hdr);
  destructHDR(hdr);
  file->reader = READER_BIOSIG;
  if (!ok) *reason = "Fisierul nu se poate deschide";
  else if (file->channels.empty()) *reason = "Fisierul nu are niciun canal";
  return ok && !file->channels.empty() ? BIOSIGNAL_OK : BIOSIGNAL_DAMAGED;
}

// Any other file: recognised by libbiosig. EDF and BDF without their mark go
// to libedf; a file of a plain signal's length, or one only weakly
// recognised, that libbiosig cannot open is a plain signal file.
BiosignalStatus open_through_biosig(const std::string& path, BiosignalFile* file, std::string* reason) {
  HDRTYPE* hdr = sopen(path.c_str(), "r", nullptr);
  std::string format = type_name(hdr);
  bool known = recognised(hdr), failed = biosig_check_error(hdr) != 0;
  std::error_code ec;
  bool plain =
      failed && (std::filesystem::file_size(path, ec) == PLAIN_SIGNAL_BYTES || weakly_recognised(format));
  bool edf = is_edf_family(format.c_str());
  if (known && !failed && !edf) biosig_channels(hdr, file);
  sclose(hdr);
  destructHDR(hdr);
  if (!known || plain) {
    *file = BiosignalFile{};
    return BIOSIGNAL_UNKNOWN;
  }
  if (edf) return open_edf_file(path, file, reason);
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

namespace {

// libbiosig: one channel, returned at the file's highest rate.
bool biosig_read_channel(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                         std::string* reason) {
  HDRTYPE* hdr = sopen(file.path.c_str(), "r", nullptr);
  bool ok = biosig_check_error(hdr) == 0;
  size_t n = ok ? biosig_get_number_of_samples(hdr) : 0;
  long ns = ok ? biosig_get_number_of_channels(hdr) : 0;
  if (ok && (channel >= ns || static_cast<double>(n) * ns * sizeof(double) > BIOSIG_MAX_BYTES)) {
    *reason = "Fisierul este prea mare";
    ok = false;
  } else if (!ok) {
    *reason = "Fisierul nu se poate deschide";
  }
  if (ok) {
    biosig_reset_flag(hdr, BIOSIG_FLAG_ROW_BASED_CHANNELS);
    std::vector<double> all(n * ns);
    size_t records = biosig_get_number_of_records(hdr);
    size_t got = sread(all.data(), 0, records, hdr);
    if (biosig_check_error(hdr) != 0 || got < records) {
      *reason = "Fisier deteriorat: date incomplete";
      ok = false;
    } else {
      samples->assign(all.begin() + static_cast<long>(n) * channel,
                      all.begin() + static_cast<long>(n) * (channel + 1));
      *rate = biosig_get_samplerate(hdr);
    }
  }
  sclose(hdr);
  destructHDR(hdr);
  return ok;
}

}  // namespace

bool biosignal_read(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                    std::string* reason) {
  samples->clear();
  if (channel < 0 || channel >= static_cast<int>(file.channels.size())) {
    *reason = "Canal inexistent";
    return false;
  }
  switch (file.reader) {
    case READER_EDFLIB: return edf_read_channel(file, channel, samples, rate, reason);
    case READER_WFDB: return wfdb_read_channel(file, channel, samples, rate, reason);
    case READER_BIOSIG: break;
  }
  return biosig_read_channel(file, channel, samples, rate, reason);
}
