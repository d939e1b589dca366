// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, title screen and exit.
#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "analysis/calibration.h"
#include "analysis/markers.h"
#include "exchange/convert.h"
#include "lesson/grades.h"
#include "lesson/lesson.h"
#include "network/storage.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/labdir.h"
#include "platform/safe_file.h"
#include "platform/session.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "records/report_command.h"
#include "shell/menu.h"
#include "shell/redraw.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

// Takes the program from its arguments to the menu bar and out again. An import request or a
// status of 0 or more from session_parse ends the run before any graphics start, as does a failed
// lab_enter. After that come the random seed, the graphics driver, the title screen, the main
// screen and the menu loop. Once graphics start-up begins, the ways out shown here go through
// session_exit.
const char LabNumberFile[] = "nr.lab";

// The laboratory number: the first byte of "nr.lab", '?' when it is missing or empty.
char read_lab_number() {
  FILE* f = std::fopen(LabNumberFile, "rb");
  if (!f) return '?';
  // Kept as an int until the EOF test, so that a byte of 0xff (255) is not taken for the end of
  // the file.
  int c = std::fgetc(f);
  std::fclose(f);
  return c == EOF ? '?' : static_cast<char>(c);
}

// Draws the title screen on the default palette.
void draw_title_screen(char lab_number) {
  int maxx = getmaxx(), maxy = getmaxy();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setcolor(RED);
  outtextxy(maxx / 2, maxy / 2 - 100, "SEMNALUL RESPIRATOR");
  setcolor(YELLOW);
  outtextxy(maxx / 2, maxy / 2 - 75, "Achizitie, analiza si");
  setcolor(BLUE);
  outtextxy(maxx / 2, maxy / 2 - 50, "recunoastere neuronala");
  // Size 1 must be restored here, because draw_main_screen sets the justification but no text
  // size.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(WHITE);
  char line[40];
  std::snprintf(line, sizeof line, "Lucrare de laborator nr. %c", lab_number);
  outtextxy(maxx / 2 - 150, maxy / 2 + 30, line);
}

// The failure path of a graphics start: message, one key, status 1. Without
// any display the message says so, and how to get one, in the program's words.
[[noreturn]] void graphics_failure(int code) {
  error_beep();
  const char* why = graphics_display_missing() ? message_text(MSG_NO_DISPLAY) : grapherrormsg(code);
  std::printf("Eroare Grafica : %s\n", why);
  std::printf("Orice pentru a iesi:");
  std::fflush(stdout);
  getch();
  session_exit(1);
}

}  // namespace

int respiro_main(int argc, char** argv) {
  if (import_requested(argc, argv)) return import_command(argc, argv);
  if (report_requested(argc, argv)) return report_command(argc, argv);
  if (grades_requested(argc, argv)) return grades_command(argc, argv);
  int status = session_parse(argc, argv);
  if (status >= 0) return status;
  std::string reason;
  if (!lab_enter(&reason)) {
    std::fprintf(stderr, "respiro: %s\n", reason.c_str());
    return 1;
  }

  // What a killed run left in the lab directory: the signal's scratch file
  // and the network's temporary copies.
  remove_stale_files("semnal.tmp", true);
  remove_stale_files("retea.ret");
  calibration_load();
  marker_labels_load();
  clrscr();
  srand(TheSession.seeded ? TheSession.seed : static_cast<unsigned>(clock_seconds()));
  int driver = DETECT, mode = 0;
  int code = registerbgidriver(EGAVGA_driver);
  if (code < 0) graphics_failure(code);
  initgraph(&driver, &mode, "");
  code = graphresult();
  if (code != grOk) graphics_failure(code);

  set_main_screen_painter(redraw_main_screen);
  set_close_notice(show_close_notice);
  draw_title_screen(read_lab_number());
  getch();
  cleardevice();
  draw_main_screen();
  build_current_dir();
  setcolor(getmaxcolor());
  if (!TheSession.lesson_path.empty()) lesson_start_file(TheSession.lesson_path);

  menu_bar_loop();

  if (network_defined == 1) network_release();
  session_exit(0);
}
