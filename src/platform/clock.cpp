// SPDX-License-Identifier: GPL-3.0-or-later
// The program's clock and calendar, real or virtual, and the ISO C example
// pseudo-random generator.
#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/display.h"

namespace {

constexpr int64_t HUNDREDTHS_PER_DAY = 24LL * 3600 * 100;

struct ClockState {
  bool virtual_clock = false;
  int64_t virtual_hundredths = 0;          // hundredths since 1970-01-01 00:00 (local calendar)
  unsigned virtual_ms = 0;                 // milliseconds of delay not yet a whole hundredth
  int64_t real_offset = 0;                 // --date/--time on the real clock: hundredths added to it
  unsigned long next = 1;                  // the generator's state
  void (*tick_hook)(long long) = nullptr;  // told of each move of the virtual clock
};
ClockState Clock;

// Moves the virtual clock on by some hundredths and tells the tick hook.
void advance_virtual(int64_t hundredths) {
  if (hundredths == 0) return;
  Clock.virtual_hundredths += hundredths;
  if (Clock.tick_hook) Clock.tick_hook(Clock.virtual_hundredths);
}

// Days since 1970-01-01 of a civil date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The civil date of a count of days since 1970-01-01.
void civil_from_days(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

// The real local time as hundredths since 1970-01-01 of the local calendar.
int64_t real_local_hundredths() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  int64_t hund = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  int64_t days = days_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return (days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 + hund;
}

int64_t now_hundredths() {
  return Clock.virtual_clock ? Clock.virtual_hundredths : real_local_hundredths() + Clock.real_offset;
}

}  // namespace

void clock_configure(bool virtual_clock, int year, int month, int day, int hour, int minute, int second) {
  int64_t real = real_local_hundredths();
  int64_t days = real / HUNDREDTHS_PER_DAY;
  int64_t of_day = real % HUNDREDTHS_PER_DAY;
  if (year > 0) days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  if (hour >= 0) of_day = (hour * 3600LL + minute * 60 + second) * 100;
  Clock.virtual_clock = virtual_clock;
  Clock.virtual_hundredths = days * HUNDREDTHS_PER_DAY + of_day;
  Clock.virtual_ms = 0;
  // On the real clock a given date or time of day runs on from where it was set.
  Clock.real_offset = virtual_clock ? 0 : Clock.virtual_hundredths - real;
}

void gettime(struct time* timep) {
  int64_t h = now_hundredths() % HUNDREDTHS_PER_DAY;
  if (Clock.virtual_clock) advance_virtual(1);
  timep->ti_hund = static_cast<unsigned char>(h % 100);
  timep->ti_sec = static_cast<unsigned char>(h / 100 % 60);
  timep->ti_min = static_cast<unsigned char>(h / 6000 % 60);
  timep->ti_hour = static_cast<unsigned char>(h / 360000);
}

void getdate(struct date* datep) {
  int y, m, d;
  civil_from_days(now_hundredths() / HUNDREDTHS_PER_DAY, &y, &m, &d);
  datep->da_year = y;
  datep->da_mon = static_cast<char>(m);
  datep->da_day = static_cast<char>(d);
}

void delay(unsigned milliseconds) {
  if (Clock.virtual_clock) {
    // Short delays add up: the milliseconds left over carry to the next one.
    unsigned long total = static_cast<unsigned long>(Clock.virtual_ms) + milliseconds;
    advance_virtual(static_cast<int64_t>(total / 10));
    Clock.virtual_ms = static_cast<unsigned>(total % 10);
    return;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    display_pump(0);  // the window keeps answering (keys wait in its queue)
    display_present(false);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
  }
}

void wait_next_hundredth(void) {
  if (Clock.virtual_clock) return;
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  auto next = (duration_cast<milliseconds>(now).count() / 10 + 1) * 10;
  std::this_thread::sleep_for(milliseconds(next) - now);
}

long long clock_hundredths(void) { return now_hundredths(); }

void clock_on_virtual_tick(void (*hook)(long long hundredths)) { Clock.tick_hook = hook; }

long clock_seconds(void) { return static_cast<long>(now_hundredths() / 100); }

extern "C" int rand(void) noexcept {
  Clock.next = (Clock.next * 1103515245UL + 12345UL) & 0xffffffffUL;
  return static_cast<int>((Clock.next / 65536) % 32768);
}

extern "C" void srand(unsigned seed) noexcept { Clock.next = seed; }
