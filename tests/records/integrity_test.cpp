// SPDX-License-Identifier: GPL-3.0-or-later
// A patient's signal and its numbers belong together: every record's flags
// and indices are checked against its archive, unpacked with the real
// archiver, and the indices recomputed on the archived signal.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "analysis/breathing.h"
#include "analysis/filter.h"
#include "analysis/index_screen.h"
#include "analysis/stages.h"
#include "analysis/workbench.h"
#include "exchange/external.h"
#include "support/records_fixture.h"
#include "ui/prompt.h"

namespace {

// The signal an archive holds: unpacked by the archiver in a directory of its
// own, the difference code undone; empty when the archiver gives nothing.
std::vector<uint8_t> archived_signal(const std::string& archive) {
  ScratchDir out;
  std::string cmd = "cd '" + out.path + "' && arj e '" + archive + "' semnal.tmp >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::string bytes = read_file(out.file("semnal.tmp"));
  if (bytes.size() != static_cast<size_t>(SIGNAL_SAMPLES)) return {};
  std::vector<uint8_t> s(bytes.begin(), bytes.end());
  difference_decode(s.data(), SIGNAL_SAMPLES);
  return s;
}

// The indices of a signal as "Calcul" stores them after a filter other than
// 'a': the plain extremes of the signal, computed and rounded. The
// signal in memory is left as it was.
bool indices_of(const std::vector<uint8_t>& signal, RespiratoryIndices* out) {
  std::vector<uint8_t> kept(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  std::memcpy(AnalysisSignal, signal.data(), SIGNAL_SAMPLES);
  mark_extremes();
  IndexValues v;
  bool ok = compute_indices(&v);
  if (ok) *out = round_indices(v);
  std::memcpy(AnalysisSignal, kept.data(), SIGNAL_SAMPLES);
  return ok;
}

// The eleven indices as a list, to compare and print.
std::vector<int> fields(const RespiratoryIndices& r) {
  return {r.freq_max_x10, r.freq_min_x10, r.freq_mean_x10, r.volume_max_ml, r.volume_mean_ml, r.volume_min_ml,
          r.vems_ml_s,    r.vims_ml_s,    r.dv_x10,        r.dv_max_x10,    r.tiffeneau_pct};
}

// The ".dat" files of the current directory.
std::set<std::string> archives_on_disk() {
  std::set<std::string> out;
  DIR* d = opendir(".");
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dat") == 0) out.insert(n);
  }
  if (d) closedir(d);
  return out;
}

class Integrity : public RecordsTest {
 public:
  void SetUp() override {
    RecordsTest::SetUp();
    build_current_dir();
    std::string demo = read_file(source_dir() + "/lab/demo.dat");
    ASSERT_GE(demo.size(), static_cast<size_t>(SIGNAL_SAMPLES));
    recording.assign(demo.begin(), demo.begin() + SIGNAL_SAMPLES);
    // A second recording for the disc: the demo played backwards.
    std::string disc(recording.rbegin(), recording.rend());
    write_file(dir.file("disc.bin"), disc);
    disc_signal.assign(disc.begin(), disc.end());
  }

  std::vector<uint8_t> recording, disc_signal;

  // A new signal in memory, as "Extern" leaves it.
  void arrive(const std::vector<uint8_t>& s) {
    std::memcpy(AnalysisSignal, s.data(), SIGNAL_SAMPLES);
    signal_arrived(false, nullptr);
  }
  // "Calcul" with the keys of its questions.
  void calcul(const std::string& keys) {
    install_keys(keys);
    WorkArea l = lower_work_area();
    show_indices(l.left, l.top, l.right, l.bottom);
    EXPECT_FALSE(script_kbhit()) << "keys left over after Calcul: " << keys;
    ASSERT_TRUE(app_state.indices_calculated) << keys;
  }
  // A filter through the workbench's dialog.
  void filter(const std::string& keys) {
    install_keys(keys);
    filter_dialog();
    EXPECT_FALSE(script_kbhit()) << keys;
  }
  std::vector<uint8_t> memory() const {
    return std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  }
  // Saves a new record; the signal from memory, or the disc file.
  void save_as(const std::string& name, const std::string& first, bool from_disc) {
    bool existing = !read_file(list_path()).empty();
    std::string source = from_disc ? "d{Tab}disc.bin{Enter}" : "m";
    run_record(1, existing ? 1 : 0, name + "{Enter}" + first + "{Enter}45{Enter}" + source + "n");
  }
  // Changes the record on browser row `row`, its data kept (Enter), the signal from memory or disc.
  void modify(int row, bool from_disc) {
    std::string k;
    for (int i = 0; i < row; ++i) k += "{Down}";
    std::string source = from_disc ? "d{Tab}disc.bin{Enter}" : "m";
    run_record(2, 0, k + "{Enter}{Enter}{Enter}{Enter}" + source + "n");
  }

  // Every record against its archive: the archive named by this record
  // alone, its signal recomputed, the record's flags and indices those of
  // that signal; and no archive on disk that no record names.
  void expect_records_hold_their_archives(const std::map<std::string, char>& filtered) {
    std::vector<PatientRecord> all = read_list();
    std::map<std::string, int> users;
    for (const PatientRecord& r : all) ++users[field_text(r.archive_name, ARCHIVE_NAME_FIELD)];
    for (const PatientRecord& r : all) {
      std::string who = field_text(r.name, NAME_FIELD),
                  archive = field_text(r.archive_name, ARCHIVE_NAME_FIELD);
      EXPECT_EQ(users[archive], 1) << who << " shares " << archive;
      std::vector<uint8_t> s = archived_signal(dir.file(archive));
      ASSERT_EQ(s.size(), static_cast<size_t>(SIGNAL_SAMPLES)) << who << ": " << archive;
      auto f = filtered.find(who);
      if (f != filtered.end()) {
        EXPECT_EQ(r.filtered_flag, f->second) << who;
      }
      if (r.indices_flag == 'd') {
        RespiratoryIndices want;
        ASSERT_TRUE(indices_of(s, &want)) << who;
        EXPECT_EQ(fields(r.indices), fields(want)) << who;
      } else {
        EXPECT_EQ(r.indices_flag, 0) << who;
        EXPECT_EQ(fields(r.indices), fields(RespiratoryIndices{})) << who << ": indices without the flag";
      }
    }
    std::set<std::string> named;
    for (auto& u : users) named.insert(u.first);
    EXPECT_EQ(archives_on_disk(), named);
  }
};

// Each case: the operations, the filtered flag each patient's record must
// have, and whether each must hold indices.
struct WalkCase {
  const char* what;
  std::function<void(Integrity*)> steps;
  std::map<std::string, char> filtered;
  std::map<std::string, bool> indexed;
};

class RecordWalk : public Integrity, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(RecordWalk, EveryRecordHoldsTheFlagsAndIndicesOfItsArchivedSignal) {
  const WalkCase& c = GetParam();
  c.steps(this);
  expect_records_hold_their_archives(c.filtered);
  for (const PatientRecord& r : read_list()) {
    std::string who = field_text(r.name, NAME_FIELD);
    auto i = c.indexed.find(who);
    if (i != c.indexed.end()) {
      EXPECT_EQ(r.indices_flag == 'd', i->second) << who;
    }
  }
}

const WalkCase WalkCases[] = {
    {"from memory without indices",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->save_as("Avram", "Bogdan", false);
     },
     {{"Avram", 0}},
     {{"Avram", false}}},
    {"from memory with indices",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Avram", "Bogdan", false);
     },
     {{"Avram", 'd'}},
     {{"Avram", true}}},
    {"from disc while another signal has indices",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Avram", "Bogdan", true);
       // The disc's signal is now in memory, nothing of it analysed.
       EXPECT_EQ(t->memory(), t->disc_signal);
       EXPECT_FALSE(app_state.signal_filtered);
       EXPECT_FALSE(app_state.signal_segmented);
       EXPECT_FALSE(app_state.indices_calculated);
       for (int y : {205, 215, 225}) EXPECT_TRUE(text_shown(getmaxx() - 60, y, "Nu")) << y;
     },
     {{"Avram", 0}},
     {{"Avram", false}}},
    {"filter after Calcul, then saved",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->filter("dp");  // "Insistati?" d, then the precise filter
       EXPECT_FALSE(app_state.indices_calculated);
       t->save_as("Avram", "Bogdan", false);
     },
     {{"Avram", 'd'}},
     {{"Avram", false}}},
    {"changed with m: the new signal's indices",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->save_as("Avram", "Bogdan", false);
       t->arrive(t->disc_signal);
       t->calcul("pdx");
       t->modify(0, false);
     },
     {{"Avram", 'd'}},
     {{"Avram", true}}},
    {"changed with m: indices the new signal has not are cleared",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Avram", "Bogdan", false);
       t->arrive(t->disc_signal);
       t->modify(0, false);
     },
     {{"Avram", 0}},
     {{"Avram", false}}},
    {"changed with d",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Avram", "Bogdan", false);
       t->modify(0, true);
       EXPECT_EQ(t->memory(), t->disc_signal);
     },
     {{"Avram", 0}},
     {{"Avram", false}}},
    {"two patients with the same archive name, one changed",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Avram", "Bogdan", false);
       t->arrive(t->disc_signal);
       t->save_as("Albu", "Bob", false);
       t->calcul("pdx");
       t->modify(1, false);  // Avram, second in list order
     },
     {{"Avram", 'd'}, {"Albu", 0}},
     {{"Avram", true}, {"Albu", false}}},
    {"each filter on one recording, each saved with its own Calcul",
     [](Integrity* t) {
       t->arrive(t->recording);
       t->calcul("r40{Enter}ddx");
       t->save_as("Rapid", "Ana", false);
       ASSERT_TRUE(restore_recording());
       t->calcul("pdx");
       t->save_as("Precis", "Ana", false);
       ASSERT_TRUE(restore_recording());
       t->save_as("Brut", "Ana", false);
     },
     {{"Rapid", 'd'}, {"Precis", 'd'}, {"Brut", 0}},
     {{"Rapid", true}, {"Precis", true}, {"Brut", false}}},
};

INSTANTIATE_TEST_SUITE_P(Records, RecordWalk, ::testing::ValuesIn(WalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                           std::string n;
                           for (const char* p = info.param.what; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

using ModifyArchive = Integrity;

TEST_F(ModifyArchive, TheOldArchiveGoesOnlyOnceTheListNamesTheNewOne) {
  arrive(recording);
  save_as("Avram", "Bogdan", false);
  ASSERT_STREQ(read_list()[0].archive_name, "AB450503.dat");
  // The usual name is the record's own old archive: the new signal goes
  // under a free name, and the old archive is removed after the list is written.
  arrive(disc_signal);
  modify(0, false);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].archive_name, "AB45050A.dat");
  EXPECT_EQ(archives_on_disk(), (std::set<std::string>{"AB45050A.dat"}));
  EXPECT_EQ(archived_signal(dir.file("AB45050A.dat")), disc_signal);
  // The patient's names are cut so that the list and the archive fit the line.
  EXPECT_EQ(read_text_over(50, getmaxy() - 19, LIGHTGRAY),
            "Salvat: Avram Bog in pacienti.lst, arhiva AB45050A.dat");
  // The next change takes the usual name again.
  modify(0, false);
  EXPECT_STREQ(read_list()[0].archive_name, "AB450503.dat");
  EXPECT_EQ(archives_on_disk(), (std::set<std::string>{"AB450503.dat"}));
}

TEST_F(ModifyArchive, AnArchiverThatFailsLeavesTheRecordAndItsArchive) {
  arrive(recording);
  save_as("Avram", "Bogdan", false);
  std::string before = read_file(list_path());
  setenv("RESPIRO_ARCHIVER", "false", 1);
  arrive(disc_signal);
  run_record(2, 0, "{Enter}{Enter}{Enter}{Enter}m");  // no report question after the failure
  EXPECT_EQ(read_file(list_path()), before);
  EXPECT_EQ(archives_on_disk(), (std::set<std::string>{"AB450503.dat"}));
  EXPECT_EQ(archived_signal(dir.file("AB450503.dat")), recording);
}

TEST_F(ModifyArchive, TheFormStartsWithTheRecordsOwnData) {
  arrive(recording);
  save_as("Avram", "Bogdan", false);
  // The name gets a letter added, the rest is kept by Enter.
  run_record(2, 0, "{Enter}{dump:" + dir.file("form.pgm") + "}u{Enter}{Enter}{Bksp}6{Enter}mn");
  Screen form = read_pgm(dir.file("form.pgm"));
  EXPECT_EQ(read_text_over(form, 67 + 5, form.height - 1 - 19, LIGHTGRAY), "Avram");
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].name, "Avramu");
  EXPECT_STREQ(all[0].first_name, "Bogdan");
  EXPECT_STREQ(all[0].age, "46");
  // Loaded, the patient stays named on the panel until another signal comes.
  run_record(0, 0, "{Enter}");
  EXPECT_TRUE(text_shown(getmaxx() - 145, ROW_PATIENT_NAME, "Avramu"));
  EXPECT_TRUE(text_shown(getmaxx() - 145, ROW_PATIENT_FIRST_NAME, "Bogdan"));
  EXPECT_EQ(read_text_over(50, getmaxy() - 19, LIGHTGRAY), "Incarcat: Avramu Bogdan din pacienti.lst");
  app_state.chosen_path = dir.file("disc.bin");
  cmd_external_signal();
  EXPECT_FALSE(text_shown(getmaxx() - 145, ROW_PATIENT_NAME, "Avramu"));
  EXPECT_EQ(app_state.patient_name, "");
}

TEST_F(ModifyArchive, ASignalFromAnotherDirectoryIsArchivedBesideTheList) {
  ASSERT_EQ(mkdir(dir.file("semnale").c_str(), 0755), 0);
  write_file(dir.file("semnale/disc.bin"), std::string(disc_signal.begin(), disc_signal.end()));
  arrive(recording);
  // In the chooser: ".." then "semnale", entered; the file's name typed there.
  run_record(1, 0, "Avram{Enter}Bogdan{Enter}45{Enter}d{Down}{Enter}{Tab}disc.bin{Enter}n");
  EXPECT_EQ(archives_on_disk(), (std::set<std::string>{"AB450503.dat"}));
  EXPECT_EQ(archived_signal(dir.file("AB450503.dat")), disc_signal);
  EXPECT_EQ(app_state.current_dir + "/pacienti.lst", list_path());
  run_record(0, 0, "{Enter}");
  EXPECT_EQ(memory(), disc_signal);
}

using StaleResults = Integrity;

TEST_F(StaleResults, AFilterAfterCalculLeavesNothingCalculatedAndARecordNoIndices) {
  arrive(recording);
  calcul("r40{Enter}ddx");
  ASSERT_NE(respiratory_indices.freq_mean_x10, 0);
  filter("dr20{Enter}d");
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(fields(respiratory_indices), fields(RespiratoryIndices{}));
  EXPECT_TRUE(text_shown(getmaxx() - 60, ROW_CALCULATED, "Nu"));
  // "Calcul" then computes anew on the signal as it is now.
  calcul("ndx");
  RespiratoryIndices want;
  ASSERT_TRUE(indices_of(memory(), &want));
  EXPECT_EQ(fields(respiratory_indices), fields(want));
}

TEST_F(StaleResults, SemnalOriginalRestoresTheRecordingByteForByte) {
  arrive(recording);
  filter("a");
  ASSERT_NE(memory(), recording);
  // From the workbench: down to its last entry, "Semnal original", then Esc.
  std::string down;
  for (int e = 0; e < WORKBENCH_RESTORE; ++e) down += "{Down}";
  install_keys(down + "{Enter}{Esc}");
  cmd_analysis();
  EXPECT_FALSE(script_kbhit());
  EXPECT_EQ(memory(), recording);
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_EQ(app_state.filter_method, 0);
  EXPECT_TRUE(text_shown(getmaxx() - 60, ROW_FILTERED, "Nu"));
  // A loaded record comes back with the flags and indices it was stored with.
  calcul("r40{Enter}ddx");
  RespiratoryIndices stored = respiratory_indices;
  save_as("Avram", "Bogdan", false);
  run_record(0, 0, "{Enter}");
  std::vector<uint8_t> loaded = memory();
  filter("dp");
  ASSERT_TRUE(restore_recording());
  EXPECT_EQ(memory(), loaded);
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_EQ(app_state.filter_method, FILTER_UNKNOWN);
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(fields(respiratory_indices), fields(stored));
}

TEST_F(StaleResults, AnInvertedSignalIsAnalysedAnewAndItsRecordingIsTurnedToo) {
  arrive(recording);
  calcul("r40{Enter}ddx");
  cmd_invert_signal();
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(fields(respiratory_indices), fields(RespiratoryIndices{}));
  ASSERT_TRUE(restore_recording());
  std::vector<uint8_t> turned = recording;
  invert_samples(turned.data(), SIGNAL_SAMPLES);
  EXPECT_EQ(memory(), turned);
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.indices_calculated);
}

TEST_F(StaleResults, EachFilterAnswerOnOneRecordingGivesItsOwnIndices) {
  arrive(recording);
  std::map<char, std::vector<int>> got;
  for (const char* keys : {"adx", "pdx", "r40{Enter}ddx"}) {
    ASSERT_TRUE(restore_recording());
    calcul(keys);
    EXPECT_EQ(app_state.filter_method, keys[0]) << keys;
    got[keys[0]] = fields(respiratory_indices);
    // The export says which filter made the signal.
    EXPECT_EQ(filter_description(), keys[0] == 'a'   ? "filtru automat"
                                    : keys[0] == 'p' ? "filtru precis"
                                                     : "filtru rapid, 40 esantioane");
  }
  // Each recomputed from the recording alone.
  std::vector<uint8_t> smooth(SIGNAL_SAMPLES);
  rapid_smooth(recording.data(), smooth.data(), 40);
  RespiratoryIndices rapid;
  ASSERT_TRUE(indices_of(smooth, &rapid));
  EXPECT_EQ(got['r'], fields(rapid));
  double rate = automatic_smooth(recording.data(), smooth.data(), SIGNAL_SAMPLES);
  std::memcpy(AnalysisSignal, smooth.data(), SIGNAL_SAMPLES);
  locate_breaths(smooth.data(), SIGNAL_SAMPLES, rate, MaximaList, MinimaList, EXTREMES_MAX);
  IndexValues v;
  ASSERT_TRUE(compute_indices(&v));
  EXPECT_EQ(got['a'], fields(round_indices(v)));
  EXPECT_NE(got['a'], got['p']);
  EXPECT_NE(got['p'], got['r']);
  EXPECT_NE(got['a'], got['r']);
}

}  // namespace
