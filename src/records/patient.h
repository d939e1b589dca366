// SPDX-License-Identifier: GPL-3.0-or-later
// The patient record of the list files, the archive name rule and the
// difference code of "semnal.tmp".
#pragma once
#include <cstdint>
#include <string>

#include "analysis/indices.h"

constexpr int PATIENT_RECORD_SIZE = 106;
constexpr int NAME_FIELD = 20;          // "Nume", at most 19 characters
constexpr int FIRST_NAME_FIELD = 15;    // "Prenume", at most 14
constexpr int AGE_FIELD = 3;            // "Virsta", at most 2
constexpr int ARCHIVE_NAME_FIELD = 14;  // at most 12 characters

// One record in memory; every byte of the file's record has its place, so
// a record read and written back keeps what it held.
struct PatientRecord {
  int16_t prev = 0;  // record number before this one in list order, 0 none
  int16_t next = 0;  // record number after this one, 0 none
  char name[NAME_FIELD] = {};
  char first_name[FIRST_NAME_FIELD] = {};
  char age[AGE_FIELD] = {};
  uint8_t reserved_a[2] = {};
  RespiratoryIndices indices;
  uint8_t reserved_b[20] = {};
  char filtered_flag = 0;  // 'd' when the stored signal had been filtered
  char indices_flag = 0;   // 'd' when indices hold computed results
  char archive_name[ARCHIVE_NAME_FIELD] = {};
  int16_t year = 0;
  uint8_t day = 0;
  uint8_t month = 0;
};

// Writes the record as its 106 bytes of the list file (little-endian).
void record_encode(const PatientRecord& record, uint8_t out[PATIENT_RECORD_SIZE]);
// Reads a record from its 106 bytes.
void record_decode(const uint8_t in[PATIENT_RECORD_SIZE], PatientRecord* record);

// The text of a fixed field, up to its NUL or the field's end.
std::string field_text(const char* field, int size);
// Puts text into a fixed field: at most size - 1 characters, NUL-filled.
void set_field(char* field, int size, const std::string& text);

// List order of two records: name, then first name, letters compared
// without case; below 0 when a sorts first, 0 when equal, above 0 after.
int record_order(const PatientRecord& a, const PatientRecord& b);

// Makes the record's archive name from its initials, age, day and month
// ("AB452112.dat"); every character but a letter or a digit ('*', '?', a
// blank, '.') becomes '_', so the archiver never reads the name as a
// pattern and a load accepts it.
void make_archive_name(PatientRecord* record);
// The k-th other name for an archive whose usual name is taken (k from 0):
// the stem keeps at most its first 7 characters and gets a letter A..Z
// (AB452112.dat gives AB45211A.dat .. AB45211Z.dat), then at most its first 6
// and two letters AA..ZZ; "" past the last. Every one is a name loads accept.
std::string other_archive_name(const std::string& usual, int k);
// True for an archive name of the shape make_archive_name gives: 1 to 8
// letters, digits or '_', then ".dat" (no directory, no pattern, no switch).
bool archive_name_ok(const std::string& name);

// The difference code: out[0] = s[0], out[i] = s[i] - s[i-1] + 128 (mod 256).
void difference_encode(const uint8_t* samples, uint8_t* out, int count);
// Undoes the difference code in place: s[i] = s[i] + s[i-1] - 128 (mod 256).
void difference_decode(uint8_t* data, int count);
