// SPDX-License-Identifier: GPL-3.0-or-later
// Standard biosignal files written by the tests themselves: WFDB records in
// format 16 or 212 and EDF/EDF+/BDF files built by hand (not through the
// libraries the program reads them with).
#pragma once
#include <string>
#include <vector>

// One signal of a WFDB record: digital samples, spf of them per frame.
struct WfdbTestSignal {
  std::string label;
  int spf = 1;
  double gain = 200;
  int baseline = 0;
  std::string unit = "mV";
  std::vector<int> digital;  // frames * spf samples, as stored
  int skew = 0;              // frames the signal is stored late (the header's ":skew")
};

// Writes dir/NAME.hea and dir/NAME.dat (format 16 or 212) at fs frames a
// second with the checksums the samples give; checksum_delta is added to the
// first signal's checksum (0 for a correct header).
void write_wfdb(const std::string& dir, const std::string& name, int format, double fs,
                const std::vector<WfdbTestSignal>& signals, int checksum_delta = 0);

// Writes dir/NAME.hea and dir/NAME.dat in a FLAC format (508, 516 or 524:
// 8, 16 or 24 bits) through libFLAC's encoder, one FLAC channel a signal
// (one sample a frame each), with the checksums the samples give.
void write_wfdb_flac(const std::string& dir, const std::string& name, int format, double fs,
                     const std::vector<WfdbTestSignal>& signals);

// One signal of an EDF or BDF file: physical samples at a whole rate.
struct EdfTestSignal {
  std::string label, unit;
  int rate = 100;
  double phys_min = -1000, phys_max = 1000;
  std::vector<double> physical;  // seconds * rate samples
};

// Writes an EDF+ (or, with bdf, a BDF+) file of whole seconds by hand: one-
// second data records and an annotation signal holding only the records'
// time stamps.
void write_edf_by_hand(const std::string& path, const std::vector<EdfTestSignal>& signals, bool bdf = false);
