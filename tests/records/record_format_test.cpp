// SPDX-License-Identifier: GPL-3.0-or-later
// The 106-byte patient record, the archive name rule and the difference code.
#include <gtest/gtest.h>

#include <cstring>

#include "records/patient.h"

namespace {

// Numbers are stored low byte first, negatives in two's complement: 0x0102 becomes 02 01, and -2,
// which is 0xfffe, becomes fe ff.
TEST(PatientRecordBytes, FieldsLieAtTheirOffsetsLittleEndian) {
  PatientRecord r;
  r.prev = 0x0102;
  r.next = -2;
  set_field(r.name, NAME_FIELD, "Popescu");
  set_field(r.first_name, FIRST_NAME_FIELD, "Ion");
  set_field(r.age, AGE_FIELD, "45");
  r.indices.freq_max_x10 = 150;
  r.indices.tiffeneau_pct = -3;
  r.filtered_flag = 'd';
  r.indices_flag = 'd';
  set_field(r.archive_name, ARCHIVE_NAME_FIELD, "PI450503.dat");
  r.year = 1994;
  r.day = 5;
  r.month = 3;
  uint8_t b[PATIENT_RECORD_SIZE];
  // The filler is neither zero nor an expected value, so a byte that record_encode leaves
  // unwritten shows up. The zero checks on bytes 42, 43 and 66 to 85 depend on this.
  std::memset(b, 0xee, sizeof b);
  record_encode(r, b);

  EXPECT_EQ(b[0], 0x02);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(b[2], 0xfe);
  EXPECT_EQ(b[3], 0xff);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "Popescu");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 24), "Ion");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 39), "45");
  EXPECT_EQ(b[42], 0);
  EXPECT_EQ(b[43], 0);
  EXPECT_EQ(b[44], 150);
  EXPECT_EQ(b[45], 0);
  EXPECT_EQ(b[64], 0xfd);  // the eleventh index, tiffeneau_pct, at 44 + 20
  EXPECT_EQ(b[65], 0xff);
  for (int i = 66; i < 86; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
  EXPECT_EQ(b[86], 'd');
  EXPECT_EQ(b[87], 'd');
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 88), "PI450503.dat");
  // 1994 is 7 * 256 + 202, so the low byte is 202 and the high byte 7.
  EXPECT_EQ(b[102], 1994 & 0xff);
  EXPECT_EQ(b[103], 1994 >> 8);
  EXPECT_EQ(b[104], 5);
  EXPECT_EQ(b[105], 3);
}

TEST(PatientRecordBytes, EveryByteSurvivesADecodeAndEncode) {
  uint8_t in[PATIENT_RECORD_SIZE], out[PATIENT_RECORD_SIZE];
  // The factor 37 is odd, so all 106 bytes differ and a swapped pair cannot go unnoticed. None of
  // them is zero either, so the text fields have no terminator and must be carried over by their
  // full length, as must the reserved bytes.
  for (int i = 0; i < PATIENT_RECORD_SIZE; ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  PatientRecord r;
  record_decode(in, &r);
  record_encode(r, out);
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
}

TEST(PatientRecordOrder, NamesThenFirstNamesWithoutCase) {
  struct Case {
    const char *name_a, *first_a, *name_b, *first_b;
    int sign;
  };
  // The first name counts only when the names are equal without case, as in Ion and ION, where ana
  // precedes Bob. A name that is the start of another comes first. 'Z' before '_' also shows that
  // letters are compared as capitals, since 'z' (122) would come after '_' (95).
  const Case cases[] = {
      {"Alfa", "x", "BETA", "a", -1},   {"beta", "x", "BETA", "x", 0}, {"delta", "", "BETA", "", 1},
      {"Ion", "ana", "ION", "Bob", -1}, {"Ab", "", "Abc", "", -1},     {"a_", "", "A", "", 1},
      {"Z", "", "_", "", -1},  // other characters by their codes: '_' (95) after 'Z' (90)
  };
  for (const Case& c : cases) {
    PatientRecord a, b;
    set_field(a.name, NAME_FIELD, c.name_a);
    set_field(a.first_name, FIRST_NAME_FIELD, c.first_a);
    set_field(b.name, NAME_FIELD, c.name_b);
    set_field(b.first_name, FIRST_NAME_FIELD, c.first_b);
    int got = record_order(a, b);
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((got > 0) - (got < 0), c.sign)
        << c.name_a << "/" << c.first_a << " vs " << c.name_b << "/" << c.first_b;
  }
}

// Initials keep the case they were typed in and the age is not padded, while day and month always
// take two digits: avram, bogdan, 7, 5 March gives a, b, 7, 05, 03.
TEST(ArchiveName, InitialsAgeDayMonthAndDat) {
  struct Case {
    const char *name, *first, *age;
    int day, month;
    const char* expected;
  };
  const Case cases[] = {
      {"Avram", "Bogdan", "45", 21, 12, "AB452112.dat"}, {"avram", "bogdan", "7", 5, 3, "ab70503.dat"},
      {"", "Bogdan", "45", 21, 12, "452112.dat"},  // no initials: the first name's is overwritten too
      {"Avram", "", "45", 21, 12, "A452112.dat"},        {"", "", "", 1, 1, "0101.dat"},
      {"*vram", "?ogdan", "4*", 21, 12, "__4_2112.dat"},  // never a pattern for the archiver
  };
  for (const Case& c : cases) {
    PatientRecord r;
    set_field(r.name, NAME_FIELD, c.name);
    set_field(r.first_name, FIRST_NAME_FIELD, c.first);
    set_field(r.age, AGE_FIELD, c.age);
    r.day = static_cast<uint8_t>(c.day);
    r.month = static_cast<uint8_t>(c.month);
    make_archive_name(&r);
    EXPECT_STREQ(r.archive_name, c.expected) << "name '" << c.name << "' first name '" << c.first << "'";
  }
}

// The name is not a unique key: Avram Bogdan and Albu Barbu, both 45 on the same day, get
// AB452112.dat. Code that needs to tell patients apart cannot rely on it.
TEST(ArchiveName, SameInitialsAgeAndDayShareTheName) {
  PatientRecord a, b;
  set_field(a.name, NAME_FIELD, "Avram");
  set_field(a.first_name, FIRST_NAME_FIELD, "Bogdan");
  set_field(b.name, NAME_FIELD, "Albu");
  set_field(b.first_name, FIRST_NAME_FIELD, "Barbu");
  for (PatientRecord* r : {&a, &b}) {
    set_field(r->age, AGE_FIELD, "45");
    r->day = 21;
    r->month = 12;
    make_archive_name(r);
  }
  EXPECT_STREQ(a.archive_name, b.archive_name);
}

// The first sample is stored as it is, and each later byte is the step from the previous sample
// plus 128, modulo 256. From 10 to 250 the step is 240, and 368 - 256 = 112; from 250 to 5 it is
// -245, and -117 + 256 = 139.
TEST(DifferenceCode, StepsAreModulo256AroundTheMiddle) {
  const uint8_t samples[] = {10, 250, 5, 5, 133, 0};
  uint8_t coded[6];
  difference_encode(samples, coded, 6);
  const uint8_t expected[] = {10, 112, 139, 128, 0, 251};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(coded[i], expected[i]) << "byte " << i;
  // Decoding works in place and needs each restored sample for the next one: 10 + 112 - 128 = -6,
  // which wraps to 250, then 250 + 139 - 128 = 261 wraps to 5.
  difference_decode(coded, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(coded[i], samples[i]) << "sample " << i;
}

}  // namespace
