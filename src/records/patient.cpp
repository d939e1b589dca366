// SPDX-License-Identifier: GPL-3.0-or-later
// The patient record's bytes, its list order, its archive name and the
// difference code of the signal.
#include "records/patient.h"

#include <cstdio>
#include <cstring>

namespace {

// Offsets of the fields in the 106 bytes.
enum RecordOffsets {
  // Each offset is the one before plus that field's size, with no gaps: the name at 4 takes 20
  // bytes, so the first name starts at 24. The 22 bytes from 44 to 66 hold eleven 16-bit indices,
  // and the month at 105 is the last of the 106 bytes. Moving one makes existing list files
  // unreadable.
  OFF_PREV = 0,
  OFF_NEXT = 2,
  OFF_NAME = 4,
  OFF_FIRST_NAME = 24,
  OFF_AGE = 39,
  OFF_RESERVED_A = 42,
  OFF_INDICES = 44,
  OFF_RESERVED_B = 66,
  OFF_FILTERED = 86,
  OFF_INDICES_FLAG = 87,
  OFF_ARCHIVE = 88,
  OFF_YEAR = 102,
  OFF_DAY = 104,
  OFF_MONTH = 105
};

// Stores the low byte first whatever the machine's own order; -2 becomes FE FF.
void put16(uint8_t* p, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xff);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// A letter a-z as its capital; every other byte as it is.
int fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Compares two fixed text fields without case, up to the NUL or the end.
int compare_field(const char* a, const char* b, int size) {
  for (int i = 0; i < size; ++i) {
    // The unsigned cast makes bytes above 127 sort after the ASCII letters, whether or not plain
    // char is signed.
    int ca = fold(static_cast<unsigned char>(a[i])), cb = fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so a NUL ends both texts and whatever follows it is not compared.
    if (ca == 0) return 0;
  }
  return 0;
}

// A character an archive name may hold before its ".dat": A-Z, a-z, 0-9, '_'.
bool plain_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr size_t ARCHIVE_STEM_MAX = 8;  // two initials, two of age, day and month

}  // namespace

void record_encode(const PatientRecord& r, uint8_t out[PATIENT_RECORD_SIZE]) {
  put16(out + OFF_PREV, r.prev);
  put16(out + OFF_NEXT, r.next);
  std::memcpy(out + OFF_NAME, r.name, NAME_FIELD);
  std::memcpy(out + OFF_FIRST_NAME, r.first_name, FIRST_NAME_FIELD);
  std::memcpy(out + OFF_AGE, r.age, AGE_FIELD);
  std::memcpy(out + OFF_RESERVED_A, r.reserved_a, sizeof r.reserved_a);
  // The order of INDEX_TABLE is the order in the file; record_decode walks the same table, so
  // reordering it would swap the values of stored records.
  for (int i = 0; i < INDEX_COUNT; ++i) put16(out + OFF_INDICES + 2 * i, r.indices.*INDEX_TABLE[i].field);
  std::memcpy(out + OFF_RESERVED_B, r.reserved_b, sizeof r.reserved_b);
  out[OFF_FILTERED] = static_cast<uint8_t>(r.filtered_flag);
  out[OFF_INDICES_FLAG] = static_cast<uint8_t>(r.indices_flag);
  std::memcpy(out + OFF_ARCHIVE, r.archive_name, ARCHIVE_NAME_FIELD);
  put16(out + OFF_YEAR, r.year);
  out[OFF_DAY] = r.day;
  out[OFF_MONTH] = r.month;
}

// Text fields are copied as raw bytes and may fill their field without a NUL, so read them through
// field_text.
void record_decode(const uint8_t in[PATIENT_RECORD_SIZE], PatientRecord* r) {
  r->prev = get16(in + OFF_PREV);
  r->next = get16(in + OFF_NEXT);
  std::memcpy(r->name, in + OFF_NAME, NAME_FIELD);
  std::memcpy(r->first_name, in + OFF_FIRST_NAME, FIRST_NAME_FIELD);
  std::memcpy(r->age, in + OFF_AGE, AGE_FIELD);
  std::memcpy(r->reserved_a, in + OFF_RESERVED_A, sizeof r->reserved_a);
  for (int i = 0; i < INDEX_COUNT; ++i) r->indices.*INDEX_TABLE[i].field = get16(in + OFF_INDICES + 2 * i);
  std::memcpy(r->reserved_b, in + OFF_RESERVED_B, sizeof r->reserved_b);
  r->filtered_flag = static_cast<char>(in[OFF_FILTERED]);
  r->indices_flag = static_cast<char>(in[OFF_INDICES_FLAG]);
  std::memcpy(r->archive_name, in + OFF_ARCHIVE, ARCHIVE_NAME_FIELD);
  r->year = get16(in + OFF_YEAR);
  r->day = in[OFF_DAY];
  r->month = in[OFF_MONTH];
}

std::string field_text(const char* field, int size) {
  return std::string(field, strnlen(field, static_cast<size_t>(size)));
}

void set_field(char* field, int size, const std::string& text) {
  // Clearing first removes the rest of a longer old text and supplies the closing NUL.
  std::memset(field, 0, static_cast<size_t>(size));
  std::memcpy(field, text.data(),
              text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size - 1));
}

int record_order(const PatientRecord& a, const PatientRecord& b) {
  int c = compare_field(a.name, b.name, NAME_FIELD);
  return c != 0 ? c : compare_field(a.first_name, b.first_name, FIRST_NAME_FIELD);
}

void make_archive_name(PatientRecord* r) {
  // The two initials, then the rest appended after the first NUL: an empty
  // name leaves no initials at all, as the first-name initial is overwritten.
  char name[ARCHIVE_NAME_FIELD] = {};
  name[0] = r->name[0];
  name[1] = r->first_name[0];
  std::string text(name, strnlen(name, 2));
  text += field_text(r->age, AGE_FIELD);
  char date[8];
  // The remainders keep both numbers to two digits, so the date is four characters and fits the
  // buffer.
  std::snprintf(date, sizeof date, "%02d%02d", r->day % 100, r->month % 100);
  text += date;
  // This must run before the suffix is added, or its dot would become '_' too.
  for (char& c : text)
    if (!plain_name_char(c)) c = '_';
  text += ".dat";
  set_field(r->archive_name, ARCHIVE_NAME_FIELD, text);
}

std::string other_archive_name(const std::string& usual, int k) {
  const std::string suffix = ".dat";
  std::string stem = usual.size() > suffix.size() ? usual.substr(0, usual.size() - suffix.size()) : "";
  constexpr int LETTERS = 26;
  if (k < 0 || k >= LETTERS + LETTERS * LETTERS) return "";
  std::string tail;
  if (k < LETTERS) {
    tail = std::string(1, static_cast<char>('A' + k));
  } else {
    // Two-letter names count on from 26: k = 28 becomes 2 and gives "AC", and k = 701 gives "ZZ".
    k -= LETTERS;
    tail = std::string(1, static_cast<char>('A' + k / LETTERS)) + static_cast<char>('A' + k % LETTERS);
  }
  size_t keep = ARCHIVE_STEM_MAX - tail.size();
  return stem.substr(0, stem.size() < keep ? stem.size() : keep) + tail + suffix;
}

bool archive_name_ok(const std::string& name) {
  const std::string suffix = ".dat";
  // The length is tested first, so the subtraction for the suffix's position cannot wrap below
  // zero.
  if (name.size() <= suffix.size() || name.size() > ARCHIVE_STEM_MAX + suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  for (size_t i = 0; i + suffix.size() < name.size(); ++i)
    if (!plain_name_char(name[i])) return false;
  return true;
}

// The buffers must not overlap, since samples[i - 1] is read after out[i - 1] is written. Samples
// 100, 103, 101 give 100, 131, 126.
void difference_encode(const uint8_t* samples, uint8_t* out, int count) {
  if (count <= 0) return;
  out[0] = samples[0];
  for (int i = 1; i < count; ++i) out[i] = static_cast<uint8_t>(samples[i] - samples[i - 1] + 128);
}

// Runs upwards because each step needs the sample before it already restored: 100, 131 gives 131 +
// 100 - 128 = 103. Wrapping cancels out: a step from 250 to 5 is stored as 139, and 139 + 250 -
// 128 = 261 is 5 again.
void difference_decode(uint8_t* data, int count) {
  for (int i = 1; i < count; ++i) data[i] = static_cast<uint8_t>(data[i] + data[i - 1] - 128);
}
