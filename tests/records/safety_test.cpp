// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of a list or a signal is lost: the list written whole or not at
// all (full disk, a failure at each step), the archiver's result checked,
// stored archive names of the program's own shape only, scratch files never
// written through a link, and files that are not regular refused at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "exchange/external.h"
#include "platform/safe_file.h"
#include "support/fifo.h"
#include "support/records_fixture.h"
#include "support/small_disk.h"
#include "ui/prompt.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The names in a directory.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// An executable shell script standing in for the archiver.
std::string stand_in(const ScratchDir& dir, const std::string& name, const std::string& body) {
  std::string path = dir.file(name);
  write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

class SafeList : public RecordsTest {
 protected:
  ScratchDir tools;

  // True when the prompt line shows the message (drawing it again changes nothing).
  bool shows(const std::string& text) {
    std::vector<uint8_t> before = screen();
    show_message(text.c_str());
    return screen() == before;
  }

  // A list of count records in alphabetical order, linked in that order,
  // each naming an archive of the program's shape.
  void write_linked_list(const std::string& path, int count) {
    std::string bytes;
    for (int k = 1; k <= count; ++k) {
      PatientRecord r;
      set_field(r.name, NAME_FIELD,
                "Pacient" + std::string(1, static_cast<char>('A' + (k - 1) / 26)) +
                    std::string(1, static_cast<char>('a' + (k - 1) % 26)));
      set_field(r.archive_name, ARCHIVE_NAME_FIELD, "PA" + std::to_string(k) + ".dat");
      r.prev = static_cast<int16_t>(k - 1);
      r.next = static_cast<int16_t>(k == count ? 0 : k + 1);
      uint8_t b[PATIENT_RECORD_SIZE];
      record_encode(r, b);
      bytes.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    write_file(path, bytes);
  }

  // Runs a save into the list at path (an existing list) with the keys of one entry.
  void save_into(const std::string& path, const std::string& script) {
    install_keys(script);
    app_state.chosen_path = path;
    cmd_record(1, 1);
    EXPECT_FALSE(script_kbhit()) << "keys left over after: " << script;
  }
};

TEST_F(SafeList, AFullDiskLeavesTheWholeListAsItWas) {
  SmallDisk disk(16);
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 38 patients on the small disk; the archives go to the working directory.
  std::string list = disk.file("pacienti.lst");
  write_linked_list(list, 38);
  std::string before = read_file(list);
  disk.fill();
  save_into(list, entry_keys("Nou", "Pacient", "40"));
  EXPECT_EQ(read_file(list), before);
  EXPECT_TRUE(shows("Nu se poate realiza: disc plin"));
  EXPECT_EQ(names_in(disk.dir.path), (std::vector<std::string>{"filler", "pacienti.lst"}));
  // Every patient is still within reach.
  app_state.chosen_path = list;
  install_keys("{Esc}");
  EXPECT_TRUE(list_open(list, "rb"));
  EXPECT_EQ(list_file.count, 38);
  list_close();
}

TEST_F(SafeList, AFailureAtAnyStepOfASaveOrModifyLeavesTheOldList) {
  write_linked_list(list_path(), 3);
  const std::string before = read_file(list_path());
  struct Command {
    const char* what;
    int operation;
    std::string keys;
  };
  const Command commands[] = {
      {"save", 1, entry_keys("Nou", "Pacient", "40")},
      {"modify", 2, "{Down}{Enter}" + entry_keys("Alt", "Nume", "41")},
  };
  for (const Command& c : commands) {
    int step = 1;
    for (; step < 20; ++step) {
      clear_prompt_line();
      replacement_fail_at(step, EIO);
      run_record(c.operation, 1, step == 1 ? "" : c.keys);
      replacement_fail_at(0, 0);
      if (read_file(list_path()) != before) break;  // the step after the rename: done
      // The new file cannot be begun (step 1): the list is refused before anything is asked.
      EXPECT_TRUE(shows(step == 1 ? "Fisierul nu se poate deschide: eroare de disc"
                                  : "Nu se poate realiza: eroare de disc"))
          << c.what << " step " << step;
      std::vector<std::string> left = names_in(dir.path);
      EXPECT_EQ(std::count_if(left.begin(), left.end(),
                              [](const std::string& n) { return n.rfind("pacienti.lst", 0) == 0; }),
                1)
          << c.what << " step " << step << ": a temporary file was left";
    }
    EXPECT_GT(step, 2) << c.what;
    EXPECT_LT(step, 20) << c.what << " never completed";
    std::vector<PatientRecord> all = read_list();
    EXPECT_EQ(all.size(), c.operation == 1 ? 4u : 3u) << c.what;
    write_file(list_path(), before);
  }
}

TEST_F(SafeList, AFailingArchiverKeepsTheRecordOutAndTheSignal) {
  write_linked_list(list_path(), 2);
  const std::string before = read_file(list_path());
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"exits 1", "exit 1", "Nu se poate realiza: arhivatorul a esuat"},
      {"exits 0, writes nothing", "exit 0", "Nu se poate realiza: arhiva lipseste"},
      {"exits 0, leaves an old archive as it was", "exit 0", "Nu se poate realiza: arhiva lipseste"},
  };
  for (const Case& c : cases) {
    setenv("RESPIRO_ARCHIVER", stand_in(tools, "arhivator", c.body).c_str(), 1);
    if (std::strstr(c.what, "old archive")) write_file(dir.file("NP400503.dat"), "old archive");
    std::memset(AnalysisSignal, 91, sizeof AnalysisSignal);
    clear_prompt_line();
    // No report question after the failure.
    run_record(1, 1, "Nou{Enter}Pacient{Enter}40{Enter}m");
    EXPECT_EQ(read_file(list_path()), before) << c.what;
    EXPECT_TRUE(shows(c.message)) << c.what;
    EXPECT_EQ(AnalysisSignal[4000], 91) << c.what;
    EXPECT_FALSE(exists(dir.file("semnal.tmp"))) << c.what;
    // A modify with the failing archiver changes nothing either.
    run_record(2, 1, "{Down}{Enter}Nou{Enter}Pacient{Enter}40{Enter}m");
    EXPECT_EQ(read_file(list_path()), before) << c.what;
  }
}

TEST_F(SafeList, ALoadWhoseArchiverFailsKeepsTheSignal) {
  write_linked_list(list_path(), 1);
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"exits 1 after a partial semnal.tmp", "printf 'xx' > semnal.tmp; exit 1",
       "Fisierul nu se poate deschide: arhivatorul a esuat"},
      {"exits 0 without semnal.tmp", "exit 0", "Fisierul nu se poate deschide"},
  };
  for (const Case& c : cases) {
    setenv("RESPIRO_ARCHIVER", stand_in(tools, "arhivator", c.body).c_str(), 1);
    std::memset(AnalysisSignal, 33, sizeof AnalysisSignal);
    app_state.signal_stored = false;
    clear_prompt_line();
    run_record(0, 0, "{Enter}");
    EXPECT_EQ(AnalysisSignal[0], 33) << c.what;
    EXPECT_EQ(AnalysisSignal[SIGNAL_SAMPLES - 1], 33) << c.what;
    EXPECT_FALSE(app_state.signal_stored) << c.what;
    EXPECT_TRUE(shows(c.message)) << c.what;
    EXPECT_FALSE(exists(dir.file("semnal.tmp"))) << c.what;
  }
}

TEST_F(SafeList, AStoredArchiveNameNotOfTheProgramsShapeRunsNothing) {
  std::string calls = tools.file("calls.log");
  setenv("RESPIRO_ARCHIVER", stand_in(tools, "arhivator", "echo \"$@\" >> '" + calls + "'").c_str(), 1);
  const char* hostile[] = {"../o/x.dat", "/srv/i.dat",  "*.dat", "-x.dat", "AB?.dat",      "AB45.DAT",
                           "a b.dat",    "AB45.dat.sh", ".dat",  "",       "ABCDEFGHI.dat"};
  for (const char* name : hostile) {
    PatientRecord r;
    set_field(r.name, NAME_FIELD, "Avram");
    set_field(r.archive_name, ARCHIVE_NAME_FIELD, name);
    uint8_t b[PATIENT_RECORD_SIZE];
    record_encode(r, b);
    write_file(list_path(), std::string(reinterpret_cast<const char*>(b), sizeof b));
    clear_prompt_line();
    run_record(0, 0, "{Enter}");
    EXPECT_TRUE(shows("Fisierul nu se poate deschide")) << name;
  }
  EXPECT_FALSE(exists(calls)) << read_file(calls);
  // A name of the program's own shape is handed over as it is.
  for (const char* name : {"AB452112.dat", "0101.dat", "a_b_0503.dat"})
    EXPECT_TRUE(archive_name_ok(name)) << name;
}

TEST_F(SafeList, ArchiveNamesAreMadeOnlyOfLettersDigitsAndUnderscores) {
  PatientRecord r;
  set_field(r.name, NAME_FIELD, " vram");
  set_field(r.first_name, FIRST_NAME_FIELD, ".ogdan");
  set_field(r.age, AGE_FIELD, "4 ");
  r.day = 5;
  r.month = 3;
  make_archive_name(&r);
  EXPECT_STREQ(r.archive_name, "__4_0503.dat");
  EXPECT_TRUE(archive_name_ok(r.archive_name));
}

TEST_F(SafeList, ScratchFilesAreNeverWrittenThroughALink) {
  ScratchDir elsewhere;
  std::string target = elsewhere.file("victim");
  write_file(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), dir.file("semnal.tmp").c_str()), 0);
  std::memset(AnalysisSignal, 5, sizeof AnalysisSignal);
  save("Avram", "Bogdan", "45", false);
  EXPECT_EQ(read_file(target), "keep me");
  EXPECT_EQ(read_list().size(), 1u);  // the save went on with a fresh semnal.tmp
  EXPECT_TRUE(exists(dir.file("AB450503.dat")));
  EXPECT_FALSE(exists(dir.file("semnal.tmp")));

  // The scratch file of the platform, as the precise filter makes it.
  ASSERT_EQ(symlink(target.c_str(), dir.file("fourier.tmp").c_str()), 0);
  FILE* f = create_scratch_file("fourier.tmp");
  ASSERT_NE(f, nullptr);
  std::fputs("spectrum", f);
  std::fclose(f);
  EXPECT_EQ(read_file(target), "keep me");
  EXPECT_EQ(read_file(dir.file("fourier.tmp")), "spectrum");
  // Read back, a scratch file is never taken through a link either.
  ASSERT_EQ(symlink(target.c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(open_regular_file(dir.file("link"), "rb", false), nullptr);
  FILE* followed = open_regular_file(dir.file("link"));
  EXPECT_NE(followed, nullptr);
  if (followed) std::fclose(followed);
}

TEST_F(SafeList, AFifoOrADeviceIsRefusedAtOnce) {
  std::string fifo = dir.file("fifo.lst");
  {
    FifoRescue rescue(fifo);
    clear_prompt_line();
    install_keys("");
    app_state.chosen_path = fifo;
    cmd_record(0, 0);
    EXPECT_TRUE(shows("Fisierul nu se poate deschide"));
    cmd_external_signal();
    EXPECT_TRUE(shows("Fisierul nu se poate deschide: nu este un fisier"));
    rescue.done = true;
    EXPECT_FALSE(rescue.rescued) << "the open waited for a writer";
  }
  for (const char* path : {"/dev/zero", "/dev/null", "/tmp"}) {
    clear_prompt_line();
    app_state.chosen_path = path;
    cmd_external_signal();
    EXPECT_TRUE(shows(std::string("Fisierul nu se poate deschide: ") +
                      (std::strcmp(path, "/tmp") == 0 ? "este un director" : "nu este un fisier")))
        << path;
    EXPECT_EQ(open_regular_file(path), nullptr) << path;
  }
}

}  // namespace
