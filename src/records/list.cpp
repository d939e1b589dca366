// The list file: reading and writing records, the head and the place of a
// record in list order. Every walk is bounded by the record count, so a
// damaged file can neither hang nor send a read outside the file.
#include "records/list.h"

#include "platform/files.h"

ListFile list_file;

namespace {

// The file's length in bytes, or -1.
long file_length(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long n = std::ftell(f);
  std::rewind(f);
  return n;
}

// A link worth following: inside the file and not the excluded record.
bool followable(int number, int16_t excluded) { return list_has(number) && number != excluded; }

}  // namespace

bool list_open(const std::string& path, const char* mode) {
  list_close();
  FILE* f = open_data_file(path, mode);
  if (!f) return false;
  long length = file_length(f);
  if (length < 0 || length % PATIENT_RECORD_SIZE != 0 || length / PATIENT_RECORD_SIZE > LIST_MAX_RECORDS) {
    std::fclose(f);
    return false;
  }
  list_file.file = f;
  list_file.count = static_cast<int>(length / PATIENT_RECORD_SIZE);
  return true;
}

void list_close(void) {
  if (list_file.file) std::fclose(list_file.file);
  list_file = ListFile{};
}

bool list_has(int number) { return number >= 1 && number <= list_file.count; }

bool list_read(int number, PatientRecord* record) {
  *record = PatientRecord{};
  if (!list_file.file || !list_has(number)) return false;
  uint8_t bytes[PATIENT_RECORD_SIZE];
  if (std::fseek(list_file.file, static_cast<long>(number - 1) * PATIENT_RECORD_SIZE, SEEK_SET) != 0 ||
      std::fread(bytes, 1, sizeof bytes, list_file.file) != sizeof bytes)
    return false;
  record_decode(bytes, record);
  return true;
}

bool list_write(int number, const PatientRecord& record) {
  if (!list_file.file || number < 1 || number > list_file.count + 1 || number > LIST_MAX_RECORDS) return false;
  uint8_t bytes[PATIENT_RECORD_SIZE];
  record_encode(record, bytes);
  if (std::fseek(list_file.file, static_cast<long>(number - 1) * PATIENT_RECORD_SIZE, SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, sizeof bytes, list_file.file) != sizeof bytes || std::fflush(list_file.file) != 0)
    return false;
  if (number > list_file.count) list_file.count = number;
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
