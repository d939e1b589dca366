// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen drawn anew, with the network's cells when there is one.
#include "shell/redraw.h"

#include "network/storage.h"
#include "platform/graphics.h"
#include "ui/panel.h"
#include "ui/screen.h"

void redraw_main_screen(void) {
  cleardevice();
  draw_main_screen();
  if (network_defined == 1) draw_network_fields();
  set_full_viewport();
}
