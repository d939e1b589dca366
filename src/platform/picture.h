// SPDX-License-Identifier: GPL-3.0-or-later
// The screen written to a file: the colour indexes as PGM, or the colours
// as PNG.
#pragma once
#include <string>

// Writes the screen as binary PGM of colour indexes; true on success.
bool write_pgm(const std::string& path);
// Writes the screen as PNG with the palette applied; true on success.
bool write_png(const std::string& path);
