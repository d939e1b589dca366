// SPDX-License-Identifier: GPL-3.0-or-later
// Standard biosignal files (EDF, EDF+, BDF, BDF+, GDF, WFDB records and
// whatever else libbiosig reads): recognition by content and the reading of
// one channel in physical units. EDF and BDF files are read through libedf
// (each signal at its own rate), WFDB records through our own reader; every
// other file goes to libbiosig in a helper process of its own
// (respiro-biosig), bounded in time, memory and output, so that a file that
// crashes or hangs libbiosig is refused and the workstation goes on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/biosignal_file.h"
#include "platform/safe_file.h"

// Recognises path by its content; with BIOSIGNAL_OK fills file, with
// BIOSIGNAL_DAMAGED sets reason (a short Romanian text).
BiosignalStatus biosignal_open(const std::string& path, BiosignalFile* file, std::string* reason);

// The bounds a channel's header numbers must keep before any arithmetic.
constexpr double BIOSIGNAL_MAX_RATE = 1e6;              // samples per second
constexpr double BIOSIGNAL_MIN_RATE = 1e-6;             // one sample in 11.6 days
constexpr long long BIOSIGNAL_MAX_SAMPLES = 1LL << 40;  // of one channel
constexpr double BIOSIGNAL_MAX_SECONDS = 1e8;           // 3.2 years
constexpr long long BIOSIGNAL_MAX_READ = 64LL << 20;    // samples one read returns

// True when the channel's rate and length are within the bounds above;
// false with a reason.
bool biosignal_channel_sound(const BiosignalChannel& channel, std::string* reason);

// Reads count samples of channel (0-based) from sample first (at the
// channel's rate, as listed), in physical units; invalid samples are NaN;
// a span past the end is cut at the end. Only the bytes that hold the span
// are read (libbiosig's formats in the helper process). rate receives the
// rate of the samples returned. False with a reason when the data cannot be
// read (cut short, a checksum that does not agree, more than
// BIOSIGNAL_MAX_READ samples asked).
bool biosignal_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                         std::vector<double>* samples, double* rate, std::string* reason);

// A file held open across the reads of one piece of work (an import read in
// pieces): an EDF or BDF file keeps its libedf handle, so that its header
// and time keeping are not read again for every piece; the other readers
// open the file for each read. Released when the last copy goes; while it
// is held, libedf opens the same file for nothing else.
struct edf_hdr_struct;
struct BiosignalHold {
  std::shared_ptr<edf_hdr_struct> edf;
};

// Opens file for the reads through hold that follow; false with a reason
// when it cannot be opened.
bool biosignal_hold(const BiosignalFile& file, BiosignalHold* hold, std::string* reason);

// biosignal_read_span through a file held open by biosignal_hold: the same
// samples, rate and reasons.
bool biosignal_read_held(const BiosignalFile& file, const BiosignalHold& hold, int channel, long long first,
                         long long count, std::vector<double>* samples, double* rate, std::string* reason);

// Reads channel (0-based) whole: biosignal_read_span over all its samples.
bool biosignal_read(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                    std::string* reason);

// One annotation of an EDF+ file: onset and duration in seconds.
struct EdfAnnotation {
  double onset = 0, duration = -1;
  std::string text;
};

// When an EDF+ recording starts.
struct EdfStart {
  int year = 1985, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Writes the EDF+ file of edf_write_signal into the begun replacement r
// (through its descriptor, never by a name that a link could take over),
// reads it back through libedf (one signal of n samples rounded up to whole
// records, every annotation) and seals it (flushed and closed), ready for
// replacement_rename. 0, or an error number (ENOSPC when the disk is full,
// EIO when what was read back is not whole); on an error the temporary file
// is removed.
int edf_write_replacement(FileReplacement* r, const char* label, const char* unit, const double* samples,
                          long n, int rate, double phys_min, double phys_max,
                          const std::vector<EdfAnnotation>& annotations, const EdfStart& start);

// Writes an EDF+ file of one signal (samples in unit at rate, which must be
// a whole number, between phys_min and phys_max) and its annotations,
// through a temporary file and a rename. False with a reason on a write error.
bool edf_write_signal(const std::string& path, const char* label, const char* unit, const double* samples,
                      long n, int rate, double phys_min, double phys_max,
                      const std::vector<EdfAnnotation>& annotations, const EdfStart& start,
                      std::string* reason);
