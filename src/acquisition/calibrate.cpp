// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration's dialog: 5 s at rest for the zero, 15 s of the known
// volume pumped in and out for the gain, or 15 s for a check; each shown live.
#include "acquisition/calibrate.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "acquisition/converter.h"
#include "analysis/calibration.h"
#include "analysis/signal.h"
#include "platform/clock.h"
#include "platform/converter_source.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace {

constexpr int REST_SAMPLES = 500;      // 5 s at rest
constexpr int PUMPING_SAMPLES = 1500;  // 15 s of pumping
constexpr int SWINGS_AT_LEAST = 2;
constexpr double SMALLEST_SWING = 10;  // units: a smaller swing gives no gain worth having
constexpr double CHECK_TOLERANCE = 0.03;

// The clock's time of day in hundredths (each reading moves a virtual clock on).
long time_of_day(void) {
  struct time t;
  gettime(&t);
  return ((t.ti_hour * 60L + t.ti_min) * 60 + t.ti_sec) * 100 + t.ti_hund;
}

// Reads n samples from the open converter, one a hundredth, drawing them
// across the upper work area; false after Esc or when the converter went away.
bool acquire(std::vector<uint8_t>* out, int n, bool* unplugged) {
  WorkArea u = upper_work_area();
  set_work_viewport(u);
  clearviewport();
  int W = u.right - u.left, H = u.bottom - u.top;
  out->clear();
  uint8_t v = SIGNAL_ZERO;
  long previous = -1;
  while (static_cast<int>(out->size()) < n) {
    long now = time_of_day();
    if (now == previous) {
      wait_next_hundredth();
      continue;
    }
    previous = now;
    if (!converter_sample(&v)) {
      *unplugged = true;
      break;
    }
    out->push_back(v);
    int i = static_cast<int>(out->size()) - 1;
    if (i > 0) {
      line((i - 1) * W / n, H - (*out)[i - 1] * H / SIGNAL_TOP, i * W / n, H - v * H / SIGNAL_TOP);
    }
    if (kbhit()) {
      int c = getch();
      if (c == 0) getch();
      else if (c == KEY_ESC) break;
    }
    wait_next_hundredth();
  }
  set_work_viewport(u);
  clearviewport();
  set_full_viewport();
  return static_cast<int>(out->size()) == n;
}

// Asks a plain key among answers; 0 after Esc.
char ask_key(const char* question, const char* answers) {
  prompt_question(question);
  for (;;) {
    int c = getch();
    if (c == 0) {
      getch();
      continue;
    }
    if (c == KEY_ESC) return 0;
    for (const char* a = answers; *a; ++a)
      if (c == *a || c == *a - 'a' + 'A') return *a;
  }
}

// Today's date as YYYY-MM-DD.
std::string today(void) {
  struct date d;
  getdate(&d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.da_year, d.da_mon, d.da_day);
  return text;
}

// The pumping's median swing; false (refused, or stopped) when there is none.
bool pumped_swing(double* swing, bool* unplugged) {
  std::vector<uint8_t> pumping;
  show_message("Pompati volumul de 3-5 ori (15 s) ...");
  if (!acquire(&pumping, PUMPING_SAMPLES, unplugged)) return false;
  if (calibration_swing(pumping.data(), PUMPING_SAMPLES, SWINGS_AT_LEAST, SMALLEST_SWING, swing)) return true;
  refuse(MSG_CALIBRATION_REFUSED, "cursa prea mica");
  return false;
}

// A new calibration from the rest and the pumping; kept in the lab directory.
void calibrate(double known_ml, bool* unplugged) {
  std::vector<uint8_t> rest;
  show_message("Repaus: nu pompati (5 s) ...");
  if (!acquire(&rest, REST_SAMPLES, unplugged)) return;
  double swing = 0;
  if (!pumped_swing(&swing, unplugged)) return;
  Calibration c{true, calibration_zero(rest.data(), REST_SAMPLES), known_ml / swing, today()};
  std::string text = calibration_text(c);
  if (replace_file(CALIBRATION_FILE, text.data(), text.size()) != 0) {
    refuse(MSG_CANNOT_DO, "calibrarea nu s-a scris");
    return;
  }
  calibration = c;
  char shown[80];
  std::snprintf(shown, sizeof shown, "Calibrat: %.2f ml/unitate, domeniu %.0f ml", c.ml_per_unit,
                c.ml_per_unit * SIGNAL_TOP);
  show_message(shown);
}

// The check of the calibration: the known volume pumped again, measured.
void check(double known_ml, bool* unplugged) {
  double swing = 0;
  if (!pumped_swing(&swing, unplugged)) return;
  double measured = swing * calibration.ml_per_unit;
  double off = (measured - known_ml) / known_ml;
  char shown[80];
  std::snprintf(shown, sizeof shown, "Verificare: %.0f ml fata de %.0f ml (%+.1f %%): %s", measured, known_ml,
                off * 100, std::fabs(off) <= CHECK_TOLERANCE + 1e-12 ? "corect" : "gresit");
  show_message(shown);
}

}  // namespace

void cmd_calibrate(void) {
  char what = 'c';
  if (calibration.valid) {
    what = ask_key("Calibrare noua/verificare ? (c/v)", "cv");
    if (!what) {
      clear_prompt_line();
      return;
    }
  }
  prompt_question("Volumul cunoscut (ml) ? ");
  double known = read_real();
  if (known == REAL_CANCELLED) {
    clear_prompt_line();
    return;
  }
  if (!source_open()) {
    // A parallel port that cannot be had is said as a missing converter.
    refuse(MSG_CANNOT_DO,
           converter_serial_failed() ? converter_failure_reason() : converter_reason(SOURCE_MISSING));
    return;
  }
  bool unplugged = false;
  if (what == 'c') calibrate(known, &unplugged);
  else check(known, &unplugged);
  source_close();
  if (unplugged) refuse(MSG_NO_CONVERTER, converter_failure_reason());
}
