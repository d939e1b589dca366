// The help viewer's page table: any text paged forward and back, past the
// fifteen pages and the end, reads and draws inside its bounds.
#include <string>

#include "fuzz_support.h"
#include "platform/graphics.h"
#include "shell/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 2) return 0;
  // The first two bytes choose the walk, a bit a key (Page Down or Page Up),
  // so the fifteenth page and beyond can be reached; the rest is the help text.
  std::string keys;
  unsigned walk = data[0] | (data[1] << 8);
  for (int bit = 0; bit < 16; ++bit) keys += (walk >> bit) & 1 ? "{PgUp}" : "{PgDn}";
  fuzz_write_file("aplicati.hlp", data + 2, size - 2);
  fuzz_keys(keys + "{Esc}");
  show_help(0, 12, 27, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
  return 0;
}
