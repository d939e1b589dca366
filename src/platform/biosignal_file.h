// SPDX-License-Identifier: GPL-3.0-or-later
// What a standard biosignal file is once recognised: its status, the reader
// that reads it and its channels (shared by biosignal.h and the readers).
#pragma once
#include <string>
#include <vector>

// What the recognition found.
enum BiosignalStatus {
  BIOSIGNAL_OK,       // a standard file whose header reads: channels listed
  BIOSIGNAL_UNKNOWN,  // no format libbiosig knows (a plain signal file)
  BIOSIGNAL_ARCHIVE,  // an arj archive (one of the workstation's own)
  BIOSIGNAL_DAMAGED,  // a known format that cannot be read (reason given)
};

// What went wrong when a biosignal file was opened, read or written.
enum BiosignalFailureCode {
  BIOSIGNAL_NO_FAILURE,
  BIOSIGNAL_NO_CHANNELS,            // the file lists no channel
  BIOSIGNAL_CANNOT_OPEN,            // the file does not open
  BIOSIGNAL_RATE_OUT_OF_RANGE,      // a sampling rate past the bounds
  BIOSIGNAL_DURATION_OUT_OF_RANGE,  // a channel's length in time past the bounds
  BIOSIGNAL_SAMPLES_OUT_OF_RANGE,   // a number of samples past the bounds
  BIOSIGNAL_NO_SUCH_CHANNEL,        // a channel the file does not have
  BIOSIGNAL_TOO_LARGE,              // more samples asked than one read returns
  BIOSIGNAL_NO_MEMORY,              // the reader ran out of memory
  BIOSIGNAL_BAD_HEADER,             // the header does not read
  BIOSIGNAL_INCOMPLETE,             // the data are cut short
  BIOSIGNAL_HELPER_MEMORY,          // the helper process passed its memory limit
  BIOSIGNAL_HELPER_KILLED,          // the helper died of a signal (name: its name)
  BIOSIGNAL_HELPER_SLOW,            // the helper passed its time limit
  BIOSIGNAL_HELPER_TOO_MUCH,        // the helper passed its output limit
  BIOSIGNAL_HELPER_MISSING,         // the helper did not start (number: errno)
  BIOSIGNAL_HELPER_GARBLED,         // the helper's answer does not parse
  BIOSIGNAL_TOO_MANY_CHANNELS,      // more channels than the helper may list
  BIOSIGNAL_WFDB_SEGMENTS,          // a multi-segment WFDB record
  BIOSIGNAL_WFDB_FORMAT,            // a WFDB format we do not read (number)
  BIOSIGNAL_BAD_FLAC,               // FLAC data that do not decode
  BIOSIGNAL_FLAC_FRAMES,            // FLAC with several samples per frame
  BIOSIGNAL_DATA_MISSING,           // a WFDB data file is missing (name)
  BIOSIGNAL_DATA_TOO_LARGE,         // a WFDB data file longer than its header says
  BIOSIGNAL_SKEW_PAST_DATA,         // a signal's skew reaches past its data
  BIOSIGNAL_CHECKSUM,               // the checksum does not agree
  BIOSIGNAL_WRITE_FAILED,           // an EDF+ file could not be written
};

// A failure and the detail its message names.
struct BiosignalFailure {
  BiosignalFailureCode code = BIOSIGNAL_NO_FAILURE;
  long long number = 0;  // a WFDB format, an error number
  std::string name;      // a signal's name, a data file's name
};

// The reader that reads a recognised file.
enum BiosignalReader { READER_EDFLIB, READER_WFDB, READER_BIOSIG };

struct BiosignalChannel {
  std::string label;  // as the file names it
  std::string unit;   // physical dimension ("ml", "l", "mV", ...)
  double rate = 0;    // samples per second (as biosignal_read returns them)
  long long samples = 0;
};

struct BiosignalFile {
  BiosignalReader reader = READER_BIOSIG;
  std::string path;    // the file the reader opens (the .hea of a WFDB record)
  std::string format;  // the format's name ("EDF", "BDF", "MIT", ...)
  std::vector<BiosignalChannel> channels;
};
