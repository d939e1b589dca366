// SPDX-License-Identifier: GPL-3.0-or-later
// The readers behind biosignal_open/biosignal_read (used only by the
// biosignal room of the platform layer).
#pragma once
#include <string>
#include <vector>

#include "platform/biosignal_file.h"

// libedf: the header of an EDF/EDF+/BDF/BDF+ file; false with a reason.
bool edf_open_header(const std::string& path, BiosignalFile* file, std::string* reason);
// libedf: count samples of one signal from sample first, in physical units
// at the signal's own rate.
bool edf_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                   std::vector<double>* samples, double* rate, std::string* reason);
// libedf: the file opened once for several reads; false with a reason.
bool edf_hold(const BiosignalFile& file, BiosignalHold* hold, std::string* reason);
// edf_read_span through the handle of edf_hold.
bool edf_read_held(const edf_hdr_struct& hdr, int channel, long long first, long long count,
                   std::vector<double>* samples, double* rate, std::string* reason);

// Ours: the header of a WFDB record (the .hea file); false with a reason.
bool wfdb_open_header(const std::string& header_path, BiosignalFile* file, std::string* reason);
// True when the file's first line is a WFDB record line that names the
// record after the file (record "100" in "100.hea"), as WFDB requires.
bool wfdb_record_header(const std::string& path);
// True when the WFDB header reads whole.
bool wfdb_header_readable(const std::string& header_path);
// True when the WFDB header names data_path's file among its signal files.
bool wfdb_header_names(const std::string& header_path, const std::string& data_path);
// True when every signal of the record is in a format our reader reads
// (8, 16, 61, 80, 160, 212, 310, 311; 508, 516, 524 through libFLAC).
bool wfdb_our_formats(const std::string& header_path);
// Ours: count samples of one signal from sample first, read from the bytes
// that hold them (format 8 from the start); a read of the whole signal is
// checked against the header's checksum; invalid samples are NaN.
bool wfdb_read_span(const BiosignalFile& file, int channel, long long first, long long count,
                    std::vector<double>* samples, double* rate, std::string* reason);

// libbiosig in the helper process (respiro-biosig), within limits of time,
// memory and output. A file's header: false with a reason when the helper
// crashed, hung, passed a limit or could not be started; otherwise true,
// with libbiosig's format name, whether the header failed to read, and the
// channels (each at the file's rate, as libbiosig returns them).
bool biosig_child_open(const std::string& path, std::string* type, bool* failed, BiosignalFile* file,
                       std::string* reason);
// count samples of one channel from sample first, read by the helper.
bool biosig_child_read(const BiosignalFile& file, int channel, long long first, long long count,
                       std::vector<double>* samples, double* rate, std::string* reason);
