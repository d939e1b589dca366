// SPDX-License-Identifier: GPL-3.0-or-later
// The network file loader and its save: any bytes are refused or loaded, and
// a file that loads is saved back byte for byte.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "network/file.h"
#include "network/storage.h"
#include "platform/heap.h"
#include "ui/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  fuzz_write_file("net.ret", data, size);
  app_state.chosen_path = "net.ret";
  cmd_load_network();
  if (network_defined == 1) {
    network_save("copy.ret");
    std::string copy = fuzz_read_file("copy.ret");
    if (copy.size() != size || std::memcmp(copy.data(), data, size) != 0)
      fuzz_fail("the saved network differs from the file loaded");
    network_release();
    network_defined = 0;
  }
  if (farcoreleft() != 4000000UL) fuzz_fail("far heap blocks left behind");
  return 0;
}
