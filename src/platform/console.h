// SPDX-License-Identifier: GPL-3.0-or-later
// The text console before graphics start and after they end.
#pragma once

void clrscr(void);
