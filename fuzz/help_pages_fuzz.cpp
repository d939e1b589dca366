// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's page table: any text paged forward and back, past the
// fifteen pages and the end, reads and draws inside its bounds.
#include <string>

#include "fuzz_support.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 3) return 0;
  // Byte 0 chooses the walk's length, 1 to 16 keys; bytes 1 and 2 the walk,
  // a bit a key (Page Down or Page Up), so the fifteenth page and beyond can
  // be reached; the rest is the help text. Each key is written as the two
  // codes getch gives for it (0, then the scan code), which the script passes
  // on without a lookup of key names: the key-script parser has a target of
  // its own.
  std::string keys;
  int length = 1 + (data[0] & 15);
  unsigned walk = data[1] | (data[2] << 8);
  for (int bit = 0; bit < length; ++bit) {
    keys += '\0';
    keys += static_cast<char>((walk >> bit) & 1 ? SCAN_PGUP : SCAN_PGDN);
  }
  fuzz_write_file("aplicati.hlp", data + 3, size - 3);
  fuzz_keys(keys + "\x1b");
  show_help(0, 12, 27, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
  return 0;
}
