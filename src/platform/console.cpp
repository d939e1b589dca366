// SPDX-License-Identifier: GPL-3.0-or-later
// The text console.
#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

// Clears only a terminal, so redirected output gets no escape codes.
void clrscr(void) {
  std::fflush(stdout);
  if (isatty(1)) std::fputs("\033[2J\033[H", stdout);
}
