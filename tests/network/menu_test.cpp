// SPDX-License-Identifier: GPL-3.0-or-later
// The network commands of the "Retea" menu in scripted runs of the program.
#include <gtest/gtest.h>

#include <string>

#include "net_fixture.h"

namespace {

// From the title screen to the "Retea" pull-down with the item chosen by downs.
std::string retea_item(int downs) {
  // The bar must already stand on "Retea": the first Enter opens the pull-down, each Down moves
  // one item, the last Enter chooses. In this file 0 loads, 1 saves, 2 makes a new network and 4
  // asks the parameters; retea_item(2) gives {Enter}{Down}{Down}{Enter}.
  std::string keys = "{Enter}";
  for (int i = 0; i < downs; ++i) keys += "{Down}";
  return keys + "{Enter}";
}
const char ToRetea[] = "x{Right}";  // leaves the title screen, bar on "Retea"
// From the bar on "Retea": "Iesire"/"Da".
const char ExitFromRetea[] = "{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
// The answers in the order of the dialog: inputs, the two hidden layers, outputs, Alfa and Eta.
// All are accepted, so no question is repeated and the script stays in step with the dialog.
const char NewNetwork[] = "32{Enter}10{Enter}8{Enter}11{Enter}0.5{Enter}0.25{Enter}";
// Largest coordinates of the 640 x 480 screen; the prompt line is at y = 479 - 19 = 460.
constexpr int MAXX = 639, MAXY = 479;

// True when the prompt line's message position shows text.
bool message(const Screen& s, const std::string& text) { return text_shown(s, 50, MAXY - 19, text); }

TEST(NetworkMenu, NewNetworkShowsItsCellsAndFreeMemory) {
  ScratchDir dir;
  RunOptions o;
  o.keys =
      std::string(ToRetea) + retea_item(2) + NewNetwork + "{dump:" + dir.file("s.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dir.file("s.pgm"));
  // The cells are right-aligned in a fixed width, so the expected strings carry their leading
  // blanks.
  expect_network_cells(s, {.inputs = "  32",
                           .hidden1 = "  10",
                           .hidden2 = "   8",
                           .outputs = "  11",
                           .alfa = "0.50",
                           .eta = "0.25",
                           .steps = "     0"});
  // 4000000 is the full heap budget; with a network allocated the panel must show less.
  EXPECT_FALSE(text_shown(s, MAXX - 70, 365, "4000000")) << "free memory not redrawn";
  EXPECT_EQ(r.log.find("beep"), std::string::npos);
}

TEST(NetworkMenu, TheDialogsAskOnThePromptLineAndAskAgainWhenRefused) {
  ScratchDir dir;
  RunOptions o;
  // A screen before every answer; 10 outputs and Alfa 1 are refused, then the
  // parameter dialog alone.
  const char* answers[] = {"32", "10", "8", "10", "11", "1", "0.5", "0.25"};
  o.keys = std::string(ToRetea) + retea_item(2);
  // Picture k is taken before answer k is typed, so it shows question k. The refused 10 at k = 3
  // brings the outputs question back in q4, and the refused 1 at k = 5 brings Alfa back in q6.
  for (int k = 0; k < 8; ++k)
    o.keys += "{dump:" + dir.file("q" + std::to_string(k) + ".pgm") + "}" + answers[k] + "{Enter}";
  o.keys += "{dump:" + dir.file("end.pgm") + "}" + retea_item(4) + "{dump:" + dir.file("p.pgm") +
            "}0.75{Enter}" + "{dump:" + dir.file("p2.pgm") + "}0.5{Enter}" + "{dump:" + dir.file("pend.pgm") +
            "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  const char* questions[] = {"Numarul de intrari :",
                             "Numarul de neuroni de pe stratul 1 :",
                             "Numarul de neuroni de pe stratul 2 :",
                             "Numarul de iesiri (minim 11) :",
                             "Numarul de iesiri (minim 11) :",
                             "Parametrul Alfa :",
                             "Parametrul Alfa :",
                             "Parametrul Eta :"};
  for (int k = 0; k < 8; ++k) {
    Screen s = read_pgm(dir.file("q" + std::to_string(k) + ".pgm"));
    EXPECT_TRUE(text_shown(s, 20, MAXY - 19, questions[k])) << k;
    // Every question is asked on a cleared line: no echo of the last answer.
    EXPECT_TRUE(text_shown(s, 350, MAXY - 19, "    ")) << k;
  }
  Screen end = read_pgm(dir.file("end.pgm"));
  EXPECT_TRUE(text_shown(end, 20, MAXY - 19, "                    "))
      << "prompt line not cleared after the dialog";
  // The 11 comes from the second answer; the refused 10 must not reach the panel.
  expect_network_cells(end, {.outputs = "  11"});
  EXPECT_TRUE(text_shown(read_pgm(dir.file("p.pgm")), 20, MAXY - 19, "Parametrul Alfa :"));
  EXPECT_TRUE(text_shown(read_pgm(dir.file("p2.pgm")), 20, MAXY - 19, "Parametrul Eta :"));
  Screen pend = read_pgm(dir.file("pend.pgm"));
  expect_network_cells(pend, {.alfa = "0.75", .eta = "0.50"});
  expect_network_cells(pend, {.inputs = "  32"}, "the network's cells were lost");
}

TEST(NetworkMenu, NewNetworkBeyondTheHeapBudgetIsRefused) {
  ScratchDir dir;
  RunOptions o;
  // Enough for the screens' save buffers, far too little for 256-32-16-11.
  o.env = {{"RESPIRO_HEAP", "30000"}};
  // The first weight matrix alone needs 256 * 32 * 8 = 65,536 bytes, over the 30,000 of the
  // budget. All six answers are in the script, as the refusal comes after the dialog; with fewer,
  // the save keys would be taken as answers.
  o.keys = std::string(ToRetea) + retea_item(2) +
           "256{Enter}32{Enter}16{Enter}11{Enter}0.5{Enter}0.5{Enter}" + "{dump:" + dir.file("s.pgm") + "}" +
           retea_item(1) + "{dump:" + dir.file("t.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dir.file("s.pgm"));
  EXPECT_TRUE(message(s, "Memorie insuficienta !!"));
  expect_network_cells(s, {.inputs = "    "}, "network cells drawn for a refused network");
  EXPECT_NE(r.log.find("beep"), std::string::npos);
  // Saving afterwards finds no network.
  EXPECT_TRUE(message(read_pgm(dir.file("t.pgm")), "Definiti mai intai o retea !!"));
}

TEST(NetworkMenu, ParametersWithoutANetworkShowAlfaAndEtaOnly) {
  ScratchDir dir;
  RunOptions o;
  // The first answer, 1, is refused as Alfa, so 0.75 answers the repeated question and 0.5 goes to
  // Eta.
  o.keys = std::string(ToRetea) + retea_item(4) + "1{Enter}0.75{Enter}0.5{Enter}{dump:" + dir.file("s.pgm") +
           "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dir.file("s.pgm"));
  expect_network_cells(s, {.inputs = "    ", .alfa = "0.75", .eta = "0.50", .steps = "      "});
}

TEST(NetworkMenu, SaveWithoutANetworkOpensNoChooser) {
  ScratchDir dir;
  RunOptions o;
  // No key closes a chooser here: if one opened, the exit keys would land in it instead of the
  // menu.
  o.keys = std::string(ToRetea) + retea_item(1) + "{dump:" + dir.file("s.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(message(read_pgm(dir.file("s.pgm")), "Definiti mai intai o retea !!"));
  EXPECT_NE(r.log.find("beep"), std::string::npos);
}

TEST(NetworkMenu, SaveCancelledInTheChooserWritesNothing) {
  ScratchDir lab;
  // The run works on a copy of the lab, so saving cannot change the shipped files; the dumps go to
  // a directory of their own.
  copy_lab_files(lab.path);
  ScratchDir dir;
  RunOptions o;
  o.cwd = lab.path;
  o.keys = std::string(ToRetea) + retea_item(2) + NewNetwork + retea_item(1) +
           "{Esc}{dump:" + dir.file("s.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  // Byte comparison with the source copy also catches a file rewritten at the same size.
  std::string shipped = read_file(source_dir() + "/lab/retea.ret");
  EXPECT_EQ(read_file(lab.file("retea.ret")), shipped) << "the listed network was overwritten";
  Screen s = read_pgm(dir.file("s.pgm"));
  expect_network_cells(s, {.inputs = "  32"}, "the network's cells were lost");
  expect_network_cells(s, {.eta = "0.25"});
  EXPECT_EQ(r.log.find("beep"), std::string::npos);
}

TEST(NetworkMenu, SaveAndLoadThroughTheChooser) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  ScratchDir dir;
  RunOptions o;
  o.cwd = lab.path;
  // New network, saved under a typed name; new parameters; the file loaded back.
  o.keys = std::string(ToRetea) + retea_item(2) + NewNetwork + retea_item(1) + "{Tab}PRIMA.RET{Enter}" +
           retea_item(4) + "0.9{Enter}0.8{Enter}" + retea_item(0) + "{Tab}PRIMA.RET{Enter}" +
           "{dump:" + dir.file("s.pgm") + "}" + retea_item(1) + "{Tab}DOUA.RET{Enter}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string first = read_file(lab.file("PRIMA.RET"));
  EXPECT_EQ(first.size(), 8300u);
  // DOUA.RET is saved after the load, so equal bytes show that loading restored what the first
  // file holds, with Alfa 0.5 and Eta 0.25 in place of the 0.9 and 0.8 typed between.
  EXPECT_EQ(read_file(lab.file("DOUA.RET")), first);
  Screen s = read_pgm(dir.file("s.pgm"));
  expect_network_cells(s, {.alfa = "0.50"}, "the file's Alfa is not shown");
  expect_network_cells(s, {.inputs = "  32", .eta = "0.25"});
  EXPECT_EQ(r.log.find("beep"), std::string::npos);
}

TEST(NetworkMenu, LoadingADamagedFileKeepsTheNetwork) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  // A file of 100 equal bytes, against the 8,300 that a 32-10-8-11 network takes.
  write_file(lab.file("RUPT.RET"), std::string(100, '\x01'));
  ScratchDir dir;
  RunOptions o;
  o.cwd = lab.path;
  // Saving right after the failed load proves more than the panel could: BUN.RET has its full size
  // only if the arrays and dimensions of the earlier network are still in memory.
  o.keys = std::string(ToRetea) + retea_item(2) + NewNetwork + retea_item(0) + "{Tab}RUPT.RET{Enter}" +
           "{dump:" + dir.file("s.pgm") + "}" + retea_item(1) + "{Tab}BUN.RET{Enter}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(message(read_pgm(dir.file("s.pgm")), "Fisierul nu se poate deschide"));
  EXPECT_NE(r.log.find("beep"), std::string::npos);
  EXPECT_EQ(read_file(lab.file("BUN.RET")).size(), 8300u) << "the network was lost";
}

}  // namespace
