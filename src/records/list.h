// SPDX-License-Identifier: GPL-3.0-or-later
// The list file: a plain sequence of patient records, record k at byte
// (k - 1) * 106, kept in alphabetical order by the prev/next links.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "records/patient.h"

constexpr int LIST_MAX_RECORDS = 32767;

// The one list file open during a record command, held whole in memory:
// every change is made there and written back as a whole new file.
struct ListFile {
  bool open = false;
  int count = 0;                // records in the list
  std::vector<uint8_t> bytes;   // the records as the file holds them
  FileReplacement replacement;  // the new file under way when the list is written
};
extern ListFile list_file;

// Opens the list file: "rb" to read it, "r+b" to change it, "wb" to start
// it anew. False when it cannot be opened (or, to change it, a new file
// cannot be made beside it) or its length is not a whole number of records.
bool list_open(const std::string& path, const char* mode);
// Why the last list_open failed: the system's error number (EINVAL for a
// list whose length is no whole number of records).
int list_open_error(void);
// Takes the bytes of a list file as the open list (for reading); false when
// they are not a whole number of records.
bool list_load(const uint8_t* data, size_t size);
// Writes the changed list as a whole new file over the old one and closes
// it; 0, or the error number with the old file as it was.
int list_commit(void);
// Closes the list file; changes not committed are dropped.
void list_close(void);
// True for a record number inside the file (1 .. count).
bool list_has(int number);
// Clears the record and reads record number; false when it is not in the file.
bool list_read(int number, PatientRecord* record);
// Puts the record in the list as record number (count + 1 appends); false
// for a number outside the list or past the largest list.
bool list_write(int number, const PatientRecord& record);

// True when a record of the open list other than number excluded names
// the archive (every record of the file, linked or not).
bool list_names_archive(const std::string& archive, int16_t excluded = 0);

// The head of the list: from record 1 along the prev links. The walk ends
// at a link outside the file or after as many steps as the file has
// records. A record number in excluded (a record taken out of the list)
// is never walked through. 0 for an empty list.
int16_t find_list_head(int16_t excluded = 0);
// Sets record.prev and record.next to the neighbours the record gets in
// list order, walking the list without the record excluded.
void find_insert_position(PatientRecord* record, int16_t excluded = 0);
// The browser window over the open list; the chosen record number, 0 for none.
int16_t browse_records(void);
