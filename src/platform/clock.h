// SPDX-License-Identifier: GPL-3.0-or-later
// Time of day, calendar, pauses and the pseudo-random generator. In headless
// runs the clock is virtual: each gettime advances it one hundredth, each
// delay by its milliseconds, and nothing sleeps.
#pragma once
#include <cstdlib>
#include <ctime>

struct time {
  unsigned char ti_min, ti_hour, ti_hund, ti_sec;
};
struct date {
  int da_year;
  char da_day;
  char da_mon;
};

void gettime(struct time* timep);
void getdate(struct date* datep);
void delay(unsigned milliseconds);
// Sleeps until the real clock reaches the next hundredth (nothing when virtual).
void wait_next_hundredth(void);
// Hundredths since 1970 on the program's clock, read without advancing the
// virtual clock (there: the time the next gettime returns).
long long clock_hundredths(void);

// rand and srand (declared by <cstdlib>) are the ISO C example generator,
// defined in clock.cpp for the whole program: a seed gives the same sequence
// on every machine.
// Seconds since 1970 on the program's clock (virtual in headless runs).
long clock_seconds(void);

// Calls hook with the new reading each time the virtual clock moves on: a
// device outside the program (a converter that sends its samples) can be
// played in step with it. nullptr removes it.
void clock_on_virtual_tick(void (*hook)(long long hundredths));

// Chooses the virtual clock (headless) or the real one, and the date and time
// of day it starts from (on the real clock they run on from there); -1 keeps
// the real value.
void clock_configure(bool virtual_clock, int year, int month, int day, int hour, int minute, int second);
