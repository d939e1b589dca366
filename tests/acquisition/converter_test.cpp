// SPDX-License-Identifier: GPL-3.0-or-later
// The converter: successive approximation against the virtual converter,
// and the ports that cannot be had.
#include "acquisition/converter.h"

#include <gtest/gtest.h>

#include "platform/converter_source.h"
#include "track_support.h"

namespace {

class Converter : public ::testing::Test {
 protected:
  void SetUp() override { track::reset_world(); }
  void TearDown() override {
    source_close();
    unsetenv("RESPIRO_PARPORT");
  }
  ScratchDir dir;
};

// Every input value, in a scrambled order, one per hundredth of the clock.
TEST_F(Converter, RecoversEveryInputValue) {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>((i * 167 + 13) % 256);
  write_file(dir.file("all.sim"), bytes);
  setenv("RESPIRO_PARPORT", ("sim:" + dir.file("all.sim")).c_str(), 1);
  ASSERT_TRUE(source_open());
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(adc_read(), static_cast<uint8_t>(bytes[i])) << "hundredth " << i;
    delay(10);
  }
}

// The input stays at the file's last byte after its end; the file starts
// again at each opening.
TEST_F(Converter, InputHoldsTheLastByteAndRestartsAtEachOpening) {
  write_file(dir.file("short.sim"), std::string("\x10\x20\xfe", 3));
  setenv("RESPIRO_PARPORT", ("sim:" + dir.file("short.sim")).c_str(), 1);
  ASSERT_TRUE(source_open());
  const int expected[] = {0x10, 0x20, 0xfe, 0xfe, 0xfe};
  for (int v : expected) {
    EXPECT_EQ(adc_read(), v);
    delay(10);
  }
  source_close();
  ASSERT_TRUE(source_open());
  EXPECT_EQ(adc_read(), 0x10);
}

// The comparator answers against the value last written to the data register.
TEST_F(Converter, ComparatorAnswersAtOrAboveTheTrialValue) {
  write_file(dir.file("one.sim"), std::string(1, '\x64'));
  setenv("RESPIRO_PARPORT", ("sim:" + dir.file("one.sim")).c_str(), 1);
  ASSERT_TRUE(source_open());
  const struct {
    uint8_t trial, status;
  } cases[] = {{0x00, 0x80}, {0x63, 0x80}, {0x64, 0x80}, {0x65, 0x00}, {0xff, 0x00}};
  for (const auto& c : cases) {
    source_write_data(c.trial);
    uint8_t status = 0x55;
    source_read_status(&status);
    EXPECT_EQ(status, c.status) << "trial " << int(c.trial);
  }
}

TEST_F(Converter, PortsThatCannotBeHad) {
  write_file(dir.file("empty.sim"), "");
  const std::string cases[] = {
      "/dev/parport97",                // no such device
      "/dev/null",                     // not a parallel port
      "/dev/parport0x",                // not a port name
      "sim:" + dir.file("none.sim"),   // no such file
      "sim:" + dir.file("empty.sim"),  // nothing to play
      "sim:",
  };
  for (const std::string& name : cases) {
    setenv("RESPIRO_PARPORT", name.c_str(), 1);
    EXPECT_FALSE(source_open()) << name;
    source_close();
  }
}

}  // namespace
