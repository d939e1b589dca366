// SPDX-License-Identifier: GPL-3.0-or-later
// The list file: any bytes are refused or opened; the head, the place of a
// new record and the browser's pages stay inside the list, with or without
// an excluded record.
#include <string>

#include "fuzz_support.h"
#include "records/list.h"
#include "records/patient.h"

namespace {

// Stops the run when a record number is neither 0 nor in the list.
void expect_in_list(int number, const char* what) {
  if (number != 0 && !list_has(number)) fuzz_fail(what);
}

// Browser keys from a byte: a walk down and up the pages, then Enter or Esc.
std::string browser_keys(uint8_t b) {
  std::string keys;
  for (int i = 0; i < (b & 7) + 1; ++i) keys += "{Down}";
  for (int i = 0; i < ((b >> 3) & 7); ++i) keys += "{Up}";
  return keys + (b & 0x80 ? "{Enter}" : "{Esc}");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  // The first bytes choose the new record's name and the browser's keys; the rest is the file.
  if (size < 3) return 0;
  PatientRecord fresh;
  set_field(fresh.name, NAME_FIELD, std::string(1, static_cast<char>(data[0])));
  uint8_t keys = data[1], excluded_pick = data[2];
  fuzz_write_file("pacienti.lst", data + 3, size - 3);
  if (!list_open("pacienti.lst", "rb")) {
    if ((size - 3) % PATIENT_RECORD_SIZE == 0) fuzz_fail("a list of whole records was refused");
    return 0;
  }
  int16_t excluded = static_cast<int16_t>(list_file.count == 0 ? 0 : 1 + excluded_pick % list_file.count);
  expect_in_list(find_list_head(), "the head is outside the list");
  int16_t head = find_list_head(excluded);
  expect_in_list(head, "the head without a record is outside the list");
  if (head != 0 && head == excluded) fuzz_fail("the head is the excluded record");
  for (int16_t ex : {static_cast<int16_t>(0), excluded}) {
    find_insert_position(&fresh, ex);
    expect_in_list(fresh.prev, "the new record's prev is outside the list");
    expect_in_list(fresh.next, "the new record's next is outside the list");
    if (ex != 0 && (fresh.prev == ex || fresh.next == ex))
      fuzz_fail("the excluded record became a neighbour");
  }
  // The browser draws a good deal: one input in sixteen pages through it.
  if ((excluded_pick & 0xf0) == 0) {
    fuzz_keys(browser_keys(keys));
    expect_in_list(browse_records(), "the browser chose a record outside the list");
  }
  list_close();
  return 0;
}
