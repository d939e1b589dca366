// SPDX-License-Identifier: GPL-3.0-or-later
// The printer stream into a file: a job appended whole or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/printer.h"
#include "support/small_disk.h"

namespace {

TEST(PrinterFile, AJobThatDoesNotFitLeavesTheFileAsItWas) {
  SmallDisk disk(16);
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
  std::string out = disk.file("printer.out");
  setenv("RESPIRO_PRINTER", ("file:" + out).c_str(), 1);
  write_file(out, "OLD JOB\n");
  disk.fill();
  std::string reason;
  EXPECT_EQ(printer_send(std::string(64 * 1024, 'r'), PRINT_RAW, &reason), PRINTER_FILE_FAILED);
  EXPECT_NE(reason.find("cannot write"), std::string::npos) << reason;
  EXPECT_EQ(read_file(out), "OLD JOB\n");
  // With room again the next job is appended whole.
  std::filesystem::remove(disk.file("filler"));
  EXPECT_EQ(printer_send("NEW JOB\n", PRINT_RAW, &reason), PRINTER_OK) << reason;
  EXPECT_EQ(read_file(out), "OLD JOB\nNEW JOB\n");
  unsetenv("RESPIRO_PRINTER");
}

}  // namespace
