// SPDX-License-Identifier: GPL-3.0-or-later
// The archiver watched: one that hangs is stopped with Esc, an archive that
// does not pass the archiver's test is not linked, and an unpack that leaves
// other than a whole signal changes nothing in memory.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/records_fixture.h"
#include "support/small_disk.h"
#include "ui/prompt.h"

namespace {

// An executable shell script standing in for the archiver.
std::string stand_in(const ScratchDir& dir, const std::string& body) {
  std::string path = dir.file("arhivator");
  write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

class ArchiverWatch : public RecordsTest {
 protected:
  ScratchDir tools;
  bool shows(const std::string& text) {
    std::vector<uint8_t> before = screen();
    show_message(text.c_str());
    return screen() == before;
  }
};

TEST_F(ArchiverWatch, AHangingArchiverIsStoppedWithEscAndNothingIsLinked) {
  std::string pid_file = tools.file("pid");
  setenv("RESPIRO_ARCHIVER", stand_in(tools, "echo $$ > '" + pid_file + "'; sleep 600").c_str(), 1);
  std::memset(AnalysisSignal, 91, sizeof AnalysisSignal);
  // Esc waits in the keys until the notice shows; no report question after.
  run_record(1, 0, "Nou{Enter}Pacient{Enter}40{Enter}m{Esc}");
  EXPECT_TRUE(shows("Nu se poate realiza: arhivatorul a fost oprit"));
  EXPECT_TRUE(read_list().empty());
  EXPECT_EQ(AnalysisSignal[4000], 91);
  // The stand-in was killed, not left running.
  std::string pid = read_file(pid_file);
  ASSERT_FALSE(pid.empty());
  EXPECT_NE(access(("/proc/" + pid.substr(0, pid.find('\n'))).c_str(), F_OK), 0);
}

TEST_F(ArchiverWatch, AnArchiveThatFailsTheArchiversTestIsNotLinked) {
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"truncated after packing", "arj \"$@\"; s=$?; [ \"$1\" = a ] && truncate -s 40 \"$2\"; exit $s"},
      {"garbage, status 0",
       "if [ \"$1\" = a ]; then printf 'not an archive' > \"$2\"; exit 0; fi; exec arj \"$@\""},
      {"empty, status 0", "if [ \"$1\" = a ]; then : > \"$2\"; exit 0; fi; exec arj \"$@\""},
  };
  for (const Case& c : cases) {
    setenv("RESPIRO_ARCHIVER", stand_in(tools, c.body).c_str(), 1);
    clear_prompt_line();
    run_record(1, 0, "Nou{Enter}Pacient{Enter}40{Enter}m");
    EXPECT_TRUE(shows("Nu se poate realiza: arhiva deteriorata")) << c.what;
    EXPECT_TRUE(read_list().empty()) << c.what;
  }
  // The archiver itself (the damaged archive gone): it passes and the record is linked.
  std::remove(dir.file("NP400503.dat").c_str());
  setenv("RESPIRO_ARCHIVER", "arj", 1);
  run_record(1, 0, "Nou{Enter}Pacient{Enter}40{Enter}mn");
  EXPECT_EQ(read_list().size(), 1u);
}

TEST_F(ArchiverWatch, AnUnpackOfOtherThanAWholeSignalLeavesTheSignalInMemory) {
  // A record saved with the real archiver, then unpacked by stand-ins.
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = static_cast<uint8_t>(i % 200);
  run_record(1, 0, "Nou{Enter}Pacient{Enter}40{Enter}mn");
  ASSERT_EQ(read_list().size(), 1u);
  for (const char* body :
       {"printf 'xx' > semnal.tmp; exit 0", "head -c 9000 /dev/zero > semnal.tmp; exit 0"}) {
    setenv("RESPIRO_ARCHIVER", stand_in(tools, body).c_str(), 1);
    std::memset(AnalysisSignal, 33, sizeof AnalysisSignal);
    app_state.signal_stored = false;
    clear_prompt_line();
    run_record(0, 0, "{Enter}");
    EXPECT_TRUE(shows("Fisierul nu se poate deschide: arhiva deteriorata")) << body;
    EXPECT_EQ(AnalysisSignal[0], 33) << body;
    EXPECT_EQ(AnalysisSignal[SIGNAL_SAMPLES - 1], 33) << body;
    EXPECT_FALSE(app_state.signal_stored) << body;
  }
  setenv("RESPIRO_ARCHIVER", "arj", 1);
  run_record(0, 0, "{Enter}");
  EXPECT_EQ(AnalysisSignal[SIGNAL_SAMPLES - 1], (SIGNAL_SAMPLES - 1) % 200);
}

TEST_F(ArchiverWatch, ASignalFileThatCannotBeWrittenIsRefusedWithItsReason) {
  SmallDisk disk(16);
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(disk.dir.path.c_str()), 0);
  disk.fill();
  install_keys("Nou{Enter}Pacient{Enter}40{Enter}m");
  app_state.chosen_path = disk.file("pacienti.lst");
  cmd_record(1, 0);
  EXPECT_TRUE(shows("Fisierul nu se poate deschide: disc plin"));
  EXPECT_FALSE(std::filesystem::exists(disk.file("semnal.tmp")));
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
