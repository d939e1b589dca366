// The list file: a plain sequence of patient records, record k at byte
// (k - 1) * 106, kept in alphabetical order by the prev/next links.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"  // open_data_file, for the list and its callers
#include "records/patient.h"

constexpr int LIST_MAX_RECORDS = 32767;

// The one list file open during a record command.
struct ListFile {
  FILE* file = nullptr;
  int count = 0;                // records in the file
};
extern ListFile list_file;

// Opens the list file with an fopen mode ("rb", "r+b", "wb"); false when it
// cannot be opened or its length is not a whole number of records.
bool list_open(const std::string& path, const char* mode);
// Closes the list file (nothing when none is open).
void list_close(void);
// True for a record number inside the file (1 .. count).
bool list_has(int number);
// Clears the record and reads record number; false when it is not in the file.
bool list_read(int number, PatientRecord* record);
// Writes the record as record number (count + 1 appends); false on failure.
bool list_write(int number, const PatientRecord& record);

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
