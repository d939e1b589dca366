// SPDX-License-Identifier: GPL-3.0-or-later
// The shared set-up of the fuzz targets.
#include "fuzz_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/script.h"
#include "platform/session.h"
#include "shell/redraw.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

// Holds the mkdtemp template, then the absolute path made from it; file-wide because an atexit
// handler takes no arguments.
char ScratchPath[64];

// Removes the scratch directory and what the targets left in it.
void remove_scratch_directory() {
  DIR* d = opendir(ScratchPath);
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Only plain files are unlinked; a subdirectory would stay and make the rmdir below fail.
    if (name != "." && name != "..") unlink((std::string(ScratchPath) + "/" + name).c_str());
  }
  closedir(d);
  rmdir(ScratchPath);
}

// Makes a fresh directory under /dev/shm (or /tmp), works in it, and has it
// removed when the run ends.
void enter_scratch_directory() {
  std::snprintf(ScratchPath, sizeof ScratchPath, "/dev/shm/respiro-fuzz-XXXXXX");
  char* dir = mkdtemp(ScratchPath);
  if (!dir) {
    // The whole template is written again because mkdtemp needs the six X's at the end and edits
    // the buffer in place.
    std::snprintf(ScratchPath, sizeof ScratchPath, "/tmp/respiro-fuzz-XXXXXX");
    dir = mkdtemp(ScratchPath);
  }
  if (!dir || chdir(dir) != 0) fuzz_fail("no scratch directory");
  std::atexit(remove_scratch_directory);
}

}  // namespace

void fuzz_start(void) {
  // Set-up runs once per process, so program state carries over from one input to the next unless
  // the target resets it.
  static bool started = false;
  if (started) return;
  started = true;
  enter_scratch_directory();
  TheSession.headless = true;
  clock_configure(true, 1994, 3, 5, 10, 0, 0);
  // The network file target compares farcoreleft() with this same figure to find blocks left
  // behind, so change both together.
  heap_set_budget(4000000UL);
  graphics_set_mode_height(480);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  app_state = AppState{};
  set_main_screen_painter(redraw_main_screen);
  draw_main_screen();
}

void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  // Buffered bytes may reach the file only at fclose, so its result counts too. A size of 0 passes
  // and leaves an empty file.
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
    fuzz_fail("cannot write a scratch file");
}

std::string fuzz_read_file(const char* name) {
  std::string out;
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return out;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  std::fclose(f);
  return out;
}

void fuzz_keys(const std::string& script) {
  std::string error;
  if (!script_install(script, &error)) fuzz_fail(error.c_str());
}

void fuzz_fail(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  // abort raises SIGABRT, which the fuzzer records as a crash, and skips atexit handlers, so the
  // scratch directory stays.
  std::abort();
}
