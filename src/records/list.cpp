// SPDX-License-Identifier: GPL-3.0-or-later
// The list file: reading and writing records, the head and the place of a
// record in list order. Every walk is bounded by the record count, so a
// damaged file can neither hang nor send a read outside the file.
#include "records/list.h"

#include <cerrno>
#include <cstring>

ListFile list_file;

namespace {

// A link worth following: inside the file and not the excluded record.
bool followable(int number, int16_t excluded) { return list_has(number) && number != excluded; }

// Reads the whole file; false on a read error.
bool read_all(FILE* f, std::vector<uint8_t>* out) {
  out->clear();
  uint8_t chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->insert(out->end(), chunk, chunk + n);
    if (out->size() > static_cast<size_t>(LIST_MAX_RECORDS) * PATIENT_RECORD_SIZE) return false;
  }
  return !std::ferror(f);
}

}  // namespace

bool list_load(const uint8_t* data, size_t size) {
  list_close();
  if (size % PATIENT_RECORD_SIZE != 0 || size / PATIENT_RECORD_SIZE > LIST_MAX_RECORDS) return false;
  list_file.bytes.assign(data, data + size);
  list_file.count = static_cast<int>(size / PATIENT_RECORD_SIZE);
  list_file.open = true;
  return true;
}

namespace {
int ListOpenError = 0;  // why the last list_open failed
}  // namespace

int list_open_error(void) { return ListOpenError; }

bool list_open(const std::string& path, const char* mode) {
  list_close();
  remove_stale_files(path);  // the temporary copies a killed run left
  bool fresh = mode[0] == 'w', change = fresh || std::strchr(mode, '+') != nullptr;
  std::vector<uint8_t> bytes;
  ListOpenError = 0;
  if (!fresh) {
    // A list to be changed must be writable as it stands, as before.
    FILE* f = open_regular_file(path, change ? "r+b" : "rb");
    if (!f) {
      ListOpenError = errno;
      return false;
    }
    bool whole = read_all(f, &bytes);
    std::fclose(f);
    if (!whole) {
      ListOpenError = EIO;
      return false;
    }
  }
  if (!list_load(bytes.data(), bytes.size())) {
    ListOpenError = EINVAL;
    return false;
  }
  int error = change ? replacement_begin(path, &list_file.replacement, true) : 0;
  if (error != 0) {
    ListOpenError = error;
    list_close();
    return false;
  }
  return true;
}

int list_commit(void) {
  int error = replacement_commit(&list_file.replacement, list_file.bytes.data(), list_file.bytes.size());
  list_close();
  return error;
}

void list_close(void) {
  replacement_abandon(&list_file.replacement);
  list_file = ListFile{};
}

bool list_has(int number) { return number >= 1 && number <= list_file.count; }

bool list_read(int number, PatientRecord* record) {
  *record = PatientRecord{};
  if (!list_file.open || !list_has(number)) return false;
  record_decode(list_file.bytes.data() + static_cast<size_t>(number - 1) * PATIENT_RECORD_SIZE, record);
  return true;
}

bool list_names_archive(const std::string& archive, int16_t excluded) {
  PatientRecord r;
  for (int n = 1; n <= list_file.count; ++n)
    if (n != excluded && list_read(n, &r) && field_text(r.archive_name, ARCHIVE_NAME_FIELD) == archive)
      return true;
  return false;
}

bool list_write(int number, const PatientRecord& record) {
  if (!list_file.open || number < 1 || number > list_file.count + 1 || number > LIST_MAX_RECORDS)
    return false;
  if (number > list_file.count) {
    list_file.bytes.resize(static_cast<size_t>(number) * PATIENT_RECORD_SIZE);
    list_file.count = number;
  }
  record_encode(record, list_file.bytes.data() + static_cast<size_t>(number - 1) * PATIENT_RECORD_SIZE);
  return true;
}

int16_t find_list_head(int16_t excluded) {
  int n = 1;
  if (!followable(n, excluded)) {
    // Record 1 is out of the list: start from one of its old neighbours.
    PatientRecord first;
    list_read(1, &first);
    n = followable(first.next, excluded) ? first.next : followable(first.prev, excluded) ? first.prev : 0;
    if (n == 0) return 0;
  }
  PatientRecord r;
  for (int steps = 0; steps < list_file.count; ++steps) {
    if (!list_read(n, &r) || !followable(r.prev, excluded)) break;
    n = r.prev;
  }
  return static_cast<int16_t>(n);
}

void find_insert_position(PatientRecord* record, int16_t excluded) {
  record->prev = record->next = 0;
  int h = find_list_head(excluded);
  if (h == 0) return;
  int before = 0;
  PatientRecord s;
  for (int steps = 0; steps < list_file.count; ++steps) {
    if (!list_read(h, &s)) break;
    if (record_order(s, *record) > 0) {
      record->prev = static_cast<int16_t>(before);
      record->next = static_cast<int16_t>(h);
      return;
    }
    before = h;
    if (!followable(s.next, excluded)) break;
    h = s.next;
  }
  record->prev = static_cast<int16_t>(before);
  record->next = 0;
}
