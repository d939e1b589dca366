// SPDX-License-Identifier: GPL-3.0-or-later
// Saving records into list files: the file order, the links, the head, and
// modifying a record in place.
#include "support/records_fixture.h"

namespace {

using ListOrder = RecordsTest;

// Links hold record numbers counted from 1, so all[i] is record i + 1, and 0 means no neighbour.
// Each save appends its record to the file and only changes links: Alfa goes in before delta, then
// BETA between records 2 and 1.
TEST_F(ListOrder, ThreeRecordsAreLinkedAlphabeticallyWithoutCase) {
  save("delta", "d", "30", false);
  save("Alfa", "a", "31", true);
  save("BETA", "b", "32", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 3u);
  // The file keeps the order of creation.
  EXPECT_STREQ(all[0].name, "delta");
  EXPECT_STREQ(all[1].name, "Alfa");
  EXPECT_STREQ(all[2].name, "BETA");
  // Alfa (2) -> BETA (3) -> delta (1).
  EXPECT_EQ(all[1].prev, 0);
  EXPECT_EQ(all[1].next, 3);
  EXPECT_EQ(all[2].prev, 2);
  EXPECT_EQ(all[2].next, 1);
  EXPECT_EQ(all[0].prev, 3);
  EXPECT_EQ(all[0].next, 0);

  // The head search and the browser below take no file argument, so the list has to be open before
  // them.
  ASSERT_TRUE(list_open(list_path(), "rb"));
  EXPECT_EQ(find_list_head(), 2);
  // The browser shows them as Alfa, BETA, delta.
  const std::pair<const char*, int16_t> rows[] = {
      {"{Enter}", 2}, {"{Down}{Enter}", 3}, {"{Down}{Down}{Enter}", 1}};
  // Keys are installed again for each round because every browse starts at the head. The result is
  // the record number, not the row: one {Down} from Alfa lands on BETA and gives 3.
  for (const auto& row : rows) {
    install_keys(row.first);
    EXPECT_EQ(browse_records(), row.second) << row.first;
  }
}

// Albu is written last but sorts before the head, so record 3 gets prev 0 and next 1, and record 1
// has to give up its prev of 0.
TEST_F(ListOrder, ARecordThatSortsFirstBecomesTheHead) {
  save("Mihai", "m", "40", false);
  save("Zamfir", "z", "41", true);
  save("Albu", "a", "42", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].prev, 0);
  EXPECT_EQ(all[2].next, 1);
  EXPECT_EQ(all[0].prev, 3);  // the former head points back to it
  ASSERT_TRUE(list_open(list_path(), "rb"));
  EXPECT_EQ(find_list_head(), 3);  // walked from record 1 along prev
  EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Albu", "Mihai", "Zamfir"}));
}

// By character codes 'a' (97) would follow 'M' (77), so ana before Maria shows that first names
// ignore case too. Record 3 equals record 1 in both names and is linked after it, which keeps
// equal records in order of arrival.
TEST_F(ListOrder, EqualNamesAreOrderedByFirstNameAndNewcomersGoAfterEquals) {
  save("Ionescu", "Maria", "20", false);
  save("IONESCU", "ana", "21", true);
  save("ionescu", "Maria", "22", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 3u);
  // ana (2) -> Maria (1) -> Maria (3).
  EXPECT_EQ(all[1].prev, 0);
  EXPECT_EQ(all[1].next, 1);
  EXPECT_EQ(all[0].next, 3);
  EXPECT_EQ(all[2].prev, 1);
  EXPECT_EQ(all[2].next, 0);
}

// The first record has no neighbours, so both links must be 0; any other number would point to a
// record that does not exist.
TEST_F(ListOrder, ANewListFileHoldsOneUnlinkedRecord) {
  save("Popa", "Ana", "50", false);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].prev, 0);
  EXPECT_EQ(all[0].next, 0);
  EXPECT_STREQ(all[0].first_name, "Ana");
  EXPECT_STREQ(all[0].age, "50");
}

// The file exists but holds no records, so there is no head to walk from and the insertion must
// manage without one.
TEST_F(ListOrder, AnEmptyExistingListTakesItsFirstRecordUnlinked) {
  write_file(list_path(), "");
  save("Popa", "Ana", "50", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].prev, 0);
  EXPECT_EQ(all[0].next, 0);
}

TEST_F(ListOrder, ATypedNameOfAnExistingListJoinsIt) {
  // A name typed after Tab gives no existing-file flag; the list on disk keeps its records.
  save("Popescu", "Ion", "40", false);
  // The flag is false again although the file now exists. Starting a fresh list here would lose
  // Popescu and leave one record instead of two.
  save("Albu", "Ana", "30", false);
  EXPECT_EQ(read_list().size(), 2u);
  EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Albu", "Popescu"}));
}

using ModifyRecord = RecordsTest;

// Modifies record `row` (in browser rows from the head) to the new name.
std::string modify_keys(int row, const std::string& name) {
  std::string k;
  // Rows follow the links, not the file: in the chain 2 -> 3 -> 1, row 2 is record 1.
  for (int i = 0; i < row; ++i) k += "{Down}";
  // The name field opens with the old name, so it is wiped before typing. The lists written by
  // these tests leave the first name empty, so x needs no wipe.
  return k + "{Enter}" + wipe() + name + "{Enter}x{Enter}33{Enter}mn";
}

// The chain starts as Alfa (2) -> BETA (3) -> delta (1) and ends as 1 -> 2 -> 3. Only links and
// contents change, because a record's number is its place in the file.
TEST_F(ModifyRecord, MovesTheRecordWithoutChangingItsNumber) {
  write_list({{"delta", "", 3, 0}, {"Alfa", "", 0, 3}, {"BETA", "", 2, 1}});
  run_record(2, 0, modify_keys(2, "Aaron"));  // delta becomes the first
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_STREQ(all[0].name, "Aaron");
  EXPECT_EQ(all[0].prev, 0);
  EXPECT_EQ(all[0].next, 2);
  EXPECT_EQ(all[1].prev, 1);
  EXPECT_EQ(all[1].next, 3);
  EXPECT_EQ(all[2].prev, 2);
  EXPECT_EQ(all[2].next, 0);
  EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Aaron", "Alfa", "BETA"}));
}

// Record 1 is both the record being moved and the one from which the head is looked for, so its
// new place must be found among the other two alone. For Dora the chain 1 -> 2 -> 3 becomes 2 -> 1
// -> 3, giving record 1 prev 2 and next 3.
TEST_F(ModifyRecord, RecordOneAsTheHeadFindsItsPlaceWithoutItself) {
  struct Case {
    const char* new_name;
    std::vector<std::string> order;
    int16_t prev, next;
  };
  const Case cases[] = {
      {"Aaa", {"Aaa", "Cyan", "Eta"}, 0, 2},    // stays first: never its own neighbour
      {"Dora", {"Cyan", "Dora", "Eta"}, 2, 3},  // moves between the others
      {"Zeta", {"Cyan", "Eta", "Zeta"}, 3, 0},  // moves to the end
  };
  for (const Case& c : cases) {
    // Written anew for each case, since the previous one has already changed the name and the
    // links.
    write_list({{"Bravo", "", 0, 2}, {"Cyan", "", 1, 3}, {"Eta", "", 2, 0}});
    run_record(2, 0, modify_keys(0, c.new_name));
    std::vector<PatientRecord> all = read_list();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_STREQ(all[0].name, c.new_name);
    EXPECT_EQ(all[0].prev, c.prev) << c.new_name;
    EXPECT_EQ(all[0].next, c.next) << c.new_name;
    EXPECT_EQ(names_in_order(), c.order) << c.new_name;
    ASSERT_TRUE(list_open(list_path(), "rb"));
    // Goes by record number rather than along the links, so each record is checked even if the
    // chain is broken. A record linked to itself would make a walk go round forever.
    for (int n = 1; n <= 3; ++n) {
      PatientRecord r;
      ASSERT_TRUE(list_read(n, &r));
      EXPECT_NE(r.prev, n) << c.new_name << ": record " << n;
      EXPECT_NE(r.next, n) << c.new_name << ": record " << n;
    }
    list_close();
  }
}

// With the modified record set aside no others remain, so both links stay 0 whatever the new name
// is.
TEST_F(ModifyRecord, TheOnlyRecordStaysUnlinked) {
  write_list({{"Bravo", "", 0, 0}});
  run_record(2, 0, modify_keys(0, "Zeta"));
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].name, "Zeta");
  EXPECT_EQ(all[0].prev, 0);
  EXPECT_EQ(all[0].next, 0);
}

TEST_F(ModifyRecord, EscInTheBrowserChangesNothing) {
  write_list({{"Bravo", "", 0, 2}, {"Cyan", "", 1, 0}});
  // The whole file is compared byte for byte, so even a rewritten link or flag would show.
  std::string before = read_file(list_path());
  run_record(2, 0, "{Esc}");
  EXPECT_EQ(read_file(list_path()), before);
}

}  // namespace
