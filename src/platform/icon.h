// SPDX-License-Identifier: GPL-3.0-or-later
// The window's icon, drawn at build time by tools/make_icon.
#pragma once
#include <cstdint>

constexpr int WINDOW_ICON_SIZE = 48;
// WINDOW_ICON_SIZE rows of 0xAARRGGBB pixels.
extern const uint32_t WindowIcon[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
