// SPDX-License-Identifier: GPL-3.0-or-later
// The readers behind biosignal_open/biosignal_read (used only by the
// biosignal room of the platform layer).
#pragma once
#include <string>
#include <vector>

#include "platform/biosignal.h"

// libedf: the header of an EDF/EDF+/BDF/BDF+ file; false with a reason.
bool edf_open_header(const std::string& path, BiosignalFile* file, std::string* reason);
// libedf: one signal in physical units at its own rate.
bool edf_read_channel(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                      std::string* reason);

// Ours: the header of a WFDB record (the .hea file); false with a reason.
bool wfdb_open_header(const std::string& header_path, BiosignalFile* file, std::string* reason);
// True when the file's first line is a WFDB record line that names the
// record after the file (record "100" in "100.hea"), as WFDB requires.
bool wfdb_record_header(const std::string& path);
// True when the WFDB header reads whole.
bool wfdb_header_readable(const std::string& header_path);
// True when the WFDB header names data_path's file among its signal files.
bool wfdb_header_names(const std::string& header_path, const std::string& data_path);
// True when every signal of the record is in format 16 or 212 (our reader's).
bool wfdb_our_formats(const std::string& header_path);
// Ours: one signal of a format-16 or format-212 record, checked against the
// header's checksum; invalid samples are NaN.
bool wfdb_read_channel(const BiosignalFile& file, int channel, std::vector<double>* samples, double* rate,
                       std::string* reason);
