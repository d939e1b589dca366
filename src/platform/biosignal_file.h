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
