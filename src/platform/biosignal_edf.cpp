// SPDX-License-Identifier: GPL-3.0-or-later
// EDF, EDF+, BDF and BDF+ through libedf: each signal at its own rate; and
// the EDF+ writer of the exported signal.
#include <edflib.h>
#include <errno.h>
#include <sys/statvfs.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/biosignal.h"
#include "platform/biosignal_readers.h"

namespace {

// libedf's error codes as short reasons.
const char* edf_error(int code) {
  switch (code) {
    case EDFLIB_MALLOC_ERROR: return "Memorie insuficienta !!";
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY: return "Fisierul nu se poate deschide";
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS: return "Fisier deteriorat: antet gresit";
    case EDFLIB_FILE_READ_ERROR: return "Fisier deteriorat: date incomplete";
    default: return "Fisierul nu se poate deschide";
  }
}

// A number field of a raw EDF header.
long header_number(const std::string& h, size_t at, size_t width) {
  // A field that is not wholly within the bytes read gives -1. atol stops at the padding spaces,
  // so "512     " gives 512, and a blank field gives 0.
  return at + width <= h.size() ? std::atol(h.substr(at, width).c_str()) : -1;
}

// True when the file is shorter than its header says (its data cut short).
bool cut_short(const std::string& path) {
  // Runs only after libedf has refused the file, to tell missing data from a bad header, so it
  // reads the raw header by itself. When in doubt it returns false and libedf's own code decides
  // the reason.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string h(256, '\0');
  // Shrunk to what was really read, so that header_number sees the fields a short file lacks.
  h.resize(std::fread(h.data(), 1, 256, f));
  // The size of the whole header, the number of data records and the number of signals, at their
  // fixed places in the first 256 bytes.
  long header_bytes = header_number(h, 184, 8), records = header_number(h, 236, 8),
       ns = header_number(h, 252, 4);
  bool bdf = !h.empty() && static_cast<unsigned char>(h[0]) == 0xFF;
  long record_bytes = 0;
  // The header holds 256 bytes for the file and 256 for each signal; a signal count that disagrees
  // with its size is not used, and record_bytes stays 0.
  if (ns > 0 && ns < 4096 && header_bytes == 256 * (ns + 1)) {
    std::string sig(static_cast<size_t>(256 * ns), '\0');
    sig.resize(std::fread(sig.data(), 1, sig.size(), f));
    // The signal headers are stored field by field, not signal by signal. The samples per record
    // of all signals start at 216 * ns, 8 characters each: with two signals at 432 and 440. The
    // sum counts samples; the width of a sample is applied at the end.
    for (long s = 0; s < ns; ++s)
      record_bytes += header_number(sig, static_cast<size_t>(216 * ns + 8 * s), 8);
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  // EDF samples take 2 bytes and BDF samples 3. One signal with a 512-byte header and 10 records
  // of 100 samples needs 2512 bytes as EDF, 3512 as BDF. A record count of -1 (unknown) never
  // counts as cut short.
  return records > 0 && record_bytes > 0 && size < header_bytes + records * record_bytes * (bdf ? 3 : 2);
}

// The header of an opened file (on the heap: it is large).
std::unique_ptr<edf_hdr_struct> open_edf(const std::string& path, int annotations, std::string* reason) {
  // The pointer owns only the memory. After success the caller must also pass hdr->handle to
  // edfclose_file before letting go of it.
  auto hdr = std::make_unique<edf_hdr_struct>();
  // When opening fails, libedf leaves its error code in filetype.
  if (edfopen_file_readonly(path.c_str(), hdr.get(), annotations) != 0) {
    *reason = cut_short(path) ? edf_error(EDFLIB_FILE_READ_ERROR) : edf_error(hdr->filetype);
    return nullptr;
  }
  return hdr;
}

// The rate of a signal: samples per data record over the record's duration.
double signal_rate(const edf_hdr_struct& hdr, int s) {
  // A rate of 0 lies below BIOSIGNAL_MIN_RATE, so biosignal_channel_sound refuses such a channel
  // before a read.
  if (hdr.datarecord_duration <= 0) return 0;
  // libedf gives the duration in units of 100 ns, 10000000 to the second. 64 samples in a record
  // of 6400000 units (0.64 s) give 100 samples per second.
  return hdr.signalparam[s].smp_in_datarecord * static_cast<double>(EDFLIB_TIME_DIMENSION) /
         hdr.datarecord_duration;
}

}  // namespace

bool edf_open_header(const std::string& path, BiosignalFile* file, std::string* reason) {
  auto hdr = open_edf(path, EDFLIB_DO_NOT_READ_ANNOTATIONS, reason);
  if (!hdr) return false;
  const char* names[] = {"EDF", "EDF+", "BDF", "BDF+"};
  if (hdr->filetype >= 0 && hdr->filetype <= 3) file->format = names[hdr->filetype];
  // edfsignals leaves out the annotation signals, so the position in file->channels is the signal
  // number that the reads pass back to libedf.
  for (int s = 0; s < hdr->edfsignals; ++s) {
    BiosignalChannel c;
    c.label = hdr->signalparam[s].label;
    c.unit = hdr->signalparam[s].physdimension;
    while (!c.label.empty() && c.label.back() == ' ') c.label.pop_back();
    while (!c.unit.empty() && c.unit.back() == ' ') c.unit.pop_back();
    c.rate = signal_rate(*hdr, s);
    c.samples = hdr->signalparam[s].smp_in_file;
    file->channels.push_back(c);
  }
  // libedf refuses to open a file it already has open, so a handle left here would make the later
  // edf_read_span or edf_hold fail.
  edfclose_file(hdr->handle);
  return true;
}

bool edf_read_held(const edf_hdr_struct& hdr, int channel, long long first, long long count,
                   std::vector<double>* samples, double* rate, std::string* reason) {
  // Only the upper end is tested; biosignal_read_held has already refused negative channels.
  bool ok = channel < hdr.edfsignals;
  if (ok) {
    long long n = hdr.signalparam[channel].smp_in_file;
    // The span is cut again by the count of the handle in use, since the file may have changed
    // after its channels were listed.
    if (first > n) first = n;
    if (count > n - first) count = n - first;
    samples->assign(static_cast<size_t>(count), 0.0);
    // An empty span needs no seek. Otherwise the seek must land exactly on first and the read must
    // return all of count; a short read is an error, not a shorter result. count fits an int
    // because biosignal_read_held limits it to BIOSIGNAL_MAX_READ.
    ok = count == 0 ||
         (edfseek(hdr.handle, channel, first, EDFSEEK_SET) == first &&
          edfread_physical_samples(hdr.handle, channel, static_cast<int>(count), samples->data()) == count);
    *rate = signal_rate(hdr, channel);
  }
  if (!ok) *reason = "Fisier deteriorat: date incomplete";
  return ok;
}

bool edf_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                   std::vector<double>* samples, double* rate, std::string* reason) {
  auto hdr = open_edf(file.path, EDFLIB_DO_NOT_READ_ANNOTATIONS, reason);
  if (!hdr) return false;
  bool ok = edf_read_held(*hdr, channel, first, count, samples, rate, reason);
  // Closed whether or not the read succeeded; hdr itself frees only the memory.
  edfclose_file(hdr->handle);
  return ok;
}

bool edf_hold(const BiosignalFile& file, BiosignalHold* hold, std::string* reason) {
  auto hdr = open_edf(file.path, EDFLIB_DO_NOT_READ_ANNOTATIONS, reason);
  if (!hdr) return false;
  // The handle must be closed before the structure that holds its number is deleted. Both happen
  // once, when the last copy of the hold goes.
  hold->edf = std::shared_ptr<edf_hdr_struct>(hdr.release(), [](edf_hdr_struct* h) {
    edfclose_file(h->handle);
    delete h;
  });
  return true;
}

namespace {

// Data records of 64 samples' duration, so that 8192 samples fill whole records.
constexpr int RECORD_SAMPLES = 64;

// Writes the EDF+ file itself; false on any failure of libedf.
bool write_edf(const std::string& path, const char* label, const char* unit, const double* samples, long n,
               int rate, double phys_min, double phys_max, const std::vector<EdfAnnotation>& annotations,
               const EdfStart& t) {
  int h = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, 1);
  if (h < 0) return false;
  // Rounded up to whole records: 100 samples take 2 records, 128 samples.
  long records = (n + RECORD_SAMPLES - 1) / RECORD_SAMPLES;
  // The room for annotations grows with their number per record: 300 annotations over 128 records
  // give 300 / 128 + 1 = 3 signals, at most 64.
  int annotation_signals = static_cast<int>(annotations.size() / (records > 0 ? records : 1)) + 1;
  // All parameters must be set before the first samples are written. The duration is in units of
  // 10 microseconds: at rate 100 it is 64000, or 0.64 s. With a record that is not one second
  // long, the "sample frequency" is the number of samples per record.
  bool ok = edf_set_datarecord_duration(h, RECORD_SAMPLES * 100000 / rate) == 0 &&
            edf_set_samplefrequency(h, 0, RECORD_SAMPLES) == 0 &&
            edf_set_physical_maximum(h, 0, phys_max) == 0 && edf_set_physical_minimum(h, 0, phys_min) == 0 &&
            edf_set_digital_maximum(h, 0, 32767) == 0 && edf_set_digital_minimum(h, 0, -32768) == 0 &&
            edf_set_label(h, 0, label) == 0 && edf_set_physical_dimension(h, 0, unit) == 0 &&
            edf_set_number_of_annotation_signals(h, annotation_signals < 64 ? annotation_signals : 64) == 0 &&
            edf_set_equipment(h, "respiro") == 0 &&
            edf_set_startdatetime(h, t.year, t.month, t.day, t.hour, t.minute, t.second) == 0;
  double block[RECORD_SAMPLES];
  for (long r = 0; ok && r < records; ++r) {
    for (int i = 0; i < RECORD_SAMPLES; ++i) {
      long k = r * RECORD_SAMPLES + i;
      // The last record is filled up with the last sample rather than zeros, which avoids a false
      // step at the end. This needs n > 0, which edf_write_replacement checks.
      block[i] = samples[k < n ? k : n - 1];
    }
    ok = edfwrite_physical_samples(h, block) == 0;
  }
  for (const EdfAnnotation& a : annotations) {
    if (!ok) break;
    // Times are in units of 100 microseconds: an onset of 1.5 s becomes 15000. A negative duration
    // becomes -1, libedf's mark for none given.
    long long onset = std::llround(a.onset * 10000.0);
    long long duration = a.duration < 0 ? -1 : std::llround(a.duration * 10000.0);
    ok = edfwrite_annotation_latin1(h, onset, duration, a.text.c_str()) == 0;
  }
  // The close stands first so that it also runs after a failure. libedf completes the file while
  // closing, so its result counts as much as the writes.
  return edfclose_file(h) == 0 && ok;
}

}  // namespace

namespace {

// True when the file libedf wrote reads back whole: one signal of the
// records meant, every annotation.
bool reads_back(const std::string& path, long n, size_t annotations) {
  auto hdr = std::make_unique<edf_hdr_struct>();
  if (edfopen_file_readonly(path.c_str(), hdr.get(), EDFLIB_READ_ALL_ANNOTATIONS) != 0) return false;
  long long records = (n + RECORD_SAMPLES - 1) / RECORD_SAMPLES;
  // The length is compared after rounding up: 100 samples must read back as 128. The annotation
  // count is known only because the file was opened with all annotations read.
  bool whole = hdr->edfsignals == 1 && hdr->signalparam[0].smp_in_file == records * RECORD_SAMPLES &&
               hdr->annotations_in_file == static_cast<long long>(annotations);
  edfclose_file(hdr->handle);
  return whole;
}

// Why a file on fd could not be written whole: a full disk, or else EIO.
int write_failure(int fd) {
  struct statvfs fs;
  // libedf's results do not carry the system's error, so the cause is inferred from the file
  // system: no blocks left for ordinary users means a full disk.
  return fstatvfs(fd, &fs) == 0 && fs.f_bavail == 0 ? ENOSPC : EIO;
}

}  // namespace

int edf_write_replacement(FileReplacement* r, const char* label, const char* unit, const double* samples,
                          long n, int rate, double phys_min, double phys_max,
                          const std::vector<EdfAnnotation>& annotations, const EdfStart& start) {
  if (r->fd < 0) return EBADF;
  // libedf opens the temporary file itself: through the descriptor's own
  // name, so that it writes the file made exclusively and nothing else.
  std::string path = "/proc/self/fd/" + std::to_string(r->fd);
  // The checks on n and rate come first because write_edf divides by rate and reads samples[n -
  // 1].
  bool ok = n > 0 && rate > 0 &&
            write_edf(path, label, unit, samples, n, rate, phys_min, phys_max, annotations, start) &&
            reads_back(path, n, annotations.size());
  if (!ok) {
    // Worked out before the replacement is abandoned, while its descriptor can still be asked
    // about the file system.
    int error = n > 0 && rate > 0 ? write_failure(r->fd) : EINVAL;
    replacement_abandon(r);
    return error;
  }
  return replacement_seal(r, nullptr, 0);
}

bool edf_write_signal(const std::string& path, const char* label, const char* unit, const double* samples,
                      long n, int rate, double phys_min, double phys_max,
                      const std::vector<EdfAnnotation>& annotations, const EdfStart& start,
                      std::string* reason) {
  FileReplacement r;
  int error = replacement_begin(path, &r);
  // Each step runs only when the one before succeeded, so path is replaced only by a file that was
  // read back and sealed. All errors end in the same reason.
  if (error == 0)
    error = edf_write_replacement(&r, label, unit, samples, n, rate, phys_min, phys_max, annotations, start);
  if (error == 0) error = replacement_rename(&r);
  if (error != 0) *reason = "Eroare la scrierea fisierului .edf";
  return error == 0;
}
