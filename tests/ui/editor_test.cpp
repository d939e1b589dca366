// SPDX-License-Identifier: GPL-3.0-or-later
// The three line editors of the prompt line, fed from key scripts: which
// keys they take, the length limits, the values they return and their echo.
#include <string>

#include "platform/script.h"
#include "support/dialog.h"
#include "ui/prompt.h"

namespace {

using namespace dialog_test;

struct RealCase {
  const char* keys;
  double value;
};

TEST(Editors, ReadRealKeyRules) {
  const RealCase cases[] = {
      {"0.05{Enter}", 0.05},
      {"0.0{Enter}0.05{Enter}", 0.05},  // 0.0 starts over
      {".{Enter}2{Enter}", 2},          // a lone point starts over
      {"{Enter}{Enter}3{Enter}", 3},    // nothing typed starts over
      {"1.2.3{Enter}", 1.2},
      {"12345678{Enter}", 1234567},             // the eighth character is dropped
      {"1234567{Bksp}9{Enter}", 1234569},       // Backspace works at the limit
      {"{Bksp}{Bksp}4{Enter}", 4},              // Backspace on nothing changes nothing
      {"-5{Enter}", 5},                         // the minus sign is not taken
      {"{Esc}", REAL_CANCELLED},                // Esc leaves the editor
      {"12{Esc}", REAL_CANCELLED},              // also with a text typed
      {"0{Enter}{Esc}", REAL_CANCELLED},        // and after a refused 0
      {"{Up}{Right}7{Space}a{Tab}{Enter}", 7},  // nor arrows, letters or Tab
      {"5{Bksp}{Bksp}0.5{Enter}", 0.5},
      {"0,9{Enter}", 0.9},    // a decimal comma is the point
      {"1,2.3{Enter}", 1.2},  // and counts as the one point there is
      {",{Enter}4{Enter}", 4},
  };
  start_dialog_screen();
  for (const RealCase& c : cases) {
    install_keys(c.keys);
    EXPECT_DOUBLE_EQ(read_real(), c.value) << c.keys;
  }
}

struct LongCase {
  const char* keys;
  long value;
};

TEST(Editors, ReadLongKeyRules) {
  const LongCase cases[] = {
      {"{Enter}", 0},  // nothing typed gives 0 at once
      {"0{Enter}", 0},
      {"0000007{Enter}", 7},
      {"123456789{Enter}", 1234567},  // seven digits at most
      {"1.5{Enter}", 15},             // the point is not taken
      {"1,5{Enter}", 15},             // nor the comma
      {"{Bksp}4{Enter}", 4},
      {"98{Bksp}{Bksp}{Bksp}6{Enter}", 6},
      {"{Esc}", LONG_CANCELLED},  // Esc leaves the editor
      {"12{Esc}", LONG_CANCELLED},
      {"-{Up}{Down}3{Enter}", 3},
  };
  start_dialog_screen();
  for (const LongCase& c : cases) {
    install_keys(c.keys);
    EXPECT_EQ(read_long(), c.value) << c.keys;
  }
}

struct NameCase {
  const char* keys;
  const char* name;
};

TEST(Editors, ReadFileNameKeyRules) {
  const NameCase cases[] = {
      {"test.ret{Enter}", "test.ret"},
      {"{Enter}", ""},
      {"A?B*.RET{Enter}", "A?B*.RET"},                    // taken as typed, capitals included
      {"ABCDEFGHIJKLMN{Enter}", "ABCDEFGHIJKLM"},         // the fourteenth is dropped
      {"ABCDEFGHIJKLMN{Bksp}X{Enter}", "ABCDEFGHIJKLX"},  // Backspace still works
      {"{Bksp}{Bksp}z{Enter}", "z"},
      {"my file.1{Enter}", "my file.1"},  // space, point, digits
      {"../a/b\\c{Enter}", "..abc"},      // no separators
      {"x{Tab}-_~{Enter}", "x"},          // other codes ignored
      {"{Up}{Down}{Enter}", "HP"},        // an extended key's second code
  };
  start_dialog_screen();
  for (const NameCase& c : cases) {
    install_keys(c.keys);
    std::string name = "old";
    EXPECT_TRUE(read_file_name(&name, 13, 150)) << c.keys;
    EXPECT_EQ(name, c.name) << c.keys;
  }
  // Esc leaves the editor with the text as it was.
  for (const char* keys : {"{Esc}", "new{Esc}", "ab{Bksp}{Esc}"}) {
    install_keys(keys);
    std::string name = "old";
    EXPECT_FALSE(read_file_name(&name, 13, 150)) << keys;
    EXPECT_EQ(name, "old") << keys;
    EXPECT_FALSE(script_kbhit()) << keys;
  }
}

TEST(Editors, EchoesOnlyInTheirOwnArea) {
  ScratchDir out;
  start_dialog_screen();
  prompt_question("Eticheta lunga a campului:");
  install_keys("12.5{dump:" + out.file("real.pgm") + "}{Enter}0{Enter}{dump:" + out.file("zero.pgm") +
               "}9{Enter}");
  EXPECT_DOUBLE_EQ(read_real(), 12.5);
  Screen real = read_pgm(out.file("real.pgm"));
  EXPECT_EQ(prompt_text(real, 20, 26), "Eticheta lunga a campului:");
  EXPECT_EQ(prompt_text(real, 350, 10), "12.5");
  // A refused 0 leaves its echo until the next key.
  EXPECT_DOUBLE_EQ(read_real(), 9);
  EXPECT_EQ(prompt_text(read_pgm(out.file("zero.pgm")), 350, 10), "0");
  EXPECT_EQ(prompt_text(screen_now(), 350, 10), "9");
  EXPECT_EQ(prompt_text(screen_now(), 20, 26), "Eticheta lunga a campului:");

  // A decimal comma shows as the point it is taken for.
  install_keys("0,25{dump:" + out.file("comma.pgm") + "}{Enter}");
  EXPECT_DOUBLE_EQ(read_real(), 0.25);
  EXPECT_EQ(prompt_text(read_pgm(out.file("comma.pgm")), 350, 10), "0.25");

  prompt_question("Nume:");
  install_keys("ab{Bksp}c{dump:" + out.file("name.pgm") + "}{Enter}");
  std::string name;
  read_file_name(&name, 13, 150);
  EXPECT_EQ(name, "ac");
  Screen named = read_pgm(out.file("name.pgm"));
  EXPECT_EQ(prompt_text(named, 155, 13), "ac");
  EXPECT_EQ(prompt_text(named, 20, 5), "Nume:");
}

}  // namespace
