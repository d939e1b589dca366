// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state and the current-directory string.
#include "ui/state.h"

#include "platform/dos.h"

AppState app_state;

void build_current_dir(void) {
  std::string dir;
  if (getcurdir(0, &dir) != 0) dir.clear();
  // At the root only the empty string stays, so that "/" + name is a path.
  app_state.current_dir = dir.empty() ? std::string() : "/" + dir;
}
