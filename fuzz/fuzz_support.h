// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: the program set up once, headless, in a
// scratch directory of its own (on a RAM disk where there is one), and
// small file helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Sets the program up on the first call: a headless 640x480 main screen,
// the virtual clock, the far heap, and a fresh working directory.
void fuzz_start(void);
// Writes data as the file name in the working directory.
void fuzz_write_file(const char* name, const uint8_t* data, size_t size);
// The whole file name of the working directory; empty when unreadable.
std::string fuzz_read_file(const char* name);
// Installs the key script; stops the run (a finding) when it is malformed.
void fuzz_keys(const std::string& script);
// Stops the run with a message: a property the target checks does not hold.
[[noreturn]] void fuzz_fail(const char* what);
