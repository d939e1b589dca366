// SPDX-License-Identifier: GPL-3.0-or-later
// The network file: its bytes, the round trip, a hand-written file read
// back, damaged files refused with the network in memory kept, and saves
// that keep the old file when they cannot finish.
#include "network/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "net_fixture.h"
#include "network/creation.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/safe_file.h"
#include "support/fifo.h"
#include "support/small_disk.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

using NetworkFile = NetworkTest;

// Appends value as count little-endian bytes.
void le(std::string& out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Appends a double as its IEEE 754 image, low byte first.
void le_double(std::string& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  le(out, bits, 8);
}

// A network file for the dimensions with every stored value v(k) = k/4 - 3
// (k counting from 0 through the body), and extra bytes added (or removed).
std::string network_file(int16_t i, int16_t h1, int16_t h2, int16_t o, double alpha, double eta,
                         int32_t steps, long extra = 0) {
  std::string out;
  le(out, static_cast<uint16_t>(i), 2);
  le(out, static_cast<uint16_t>(h1), 2);
  le(out, static_cast<uint16_t>(h2), 2);
  le(out, static_cast<uint16_t>(o), 2);
  le_double(out, alpha);
  le_double(out, eta);
  le(out, static_cast<uint32_t>(steps), 4);
  long long values = 2LL * (1LL * i * h1 + h1 + 1LL * h1 * h2 + h2 + 1LL * h2 * o + o);
  for (long long k = 0; k < values; ++k) le_double(out, k / 4.0 - 3.0);
  if (extra > 0) out.append(static_cast<size_t>(extra), '\x7f');
  if (extra < 0) out.resize(out.size() - static_cast<size_t>(-extra));
  return out;
}

// Loads the file at path through the command.
void load(const std::string& path) {
  app_state.chosen_path = path;
  cmd_load_network();
}

TEST_F(NetworkFile, A32_10_8_11NetworkTakes8300BytesAndComesBackIdentical) {
  ScratchDir dir;
  ASSERT_TRUE(make_network(32, 10, 8, 11));
  network_randomize();
  net.alpha = 0.7;
  net.eta = 0.3;
  net.steps_done = 123456;
  net.w2_prev[3][5] = -1e-300;  // a value no text form would keep
  network_save(dir.file("a.ret"));
  std::string first = read_file(dir.file("a.ret"));
  ASSERT_EQ(first.size(), 8300u);
  double w1 = net.w1[31][9], b3_prev = net.b3_prev[10];

  net.alpha = 0.1;
  load(dir.file("a.ret"));
  ASSERT_EQ(network_defined, 1);
  EXPECT_EQ(net.alpha, 0.7);
  EXPECT_EQ(net.steps_done, 123456);
  EXPECT_EQ(net.w1[31][9], w1);
  EXPECT_EQ(net.b3_prev[10], b3_prev);
  EXPECT_EQ(net.w2_prev[3][5], -1e-300);
  network_save(dir.file("b.ret"));
  EXPECT_EQ(read_file(dir.file("b.ret")), first);
  struct stat st;
  EXPECT_NE(stat(dir.file("a.ret~").c_str(), &st), 0) << "temporary file left behind";
}

TEST_F(NetworkFile, AHandWrittenFileIsReadBackExactly) {
  ScratchDir dir;
  // 1-1-1-11, alpha 0.5, eta 0.25, 16909060 steps, written byte by byte.
  std::string bytes = {1, 0, 1, 0, 1, 0, 11, 0};
  bytes += std::string("\x00\x00\x00\x00\x00\x00\xe0\x3f", 8);  // 0.5
  bytes += std::string("\x00\x00\x00\x00\x00\x00\xd0\x3f", 8);  // 0.25
  bytes += std::string("\x04\x03\x02\x01", 4);                  // 0x01020304
  bytes += std::string("\x00\x00\x00\x00\x00\x00\x00\xc0", 8);  // w1[0][0] = -2
  bytes += std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8);  // w1_prev[0][0] = 1
  // b1, b1_prev, w2, w2_prev, b2, b2_prev: 3, 4, 5, 6, 7, 8.
  for (int v = 3; v <= 8; ++v) le_double(bytes, v);
  // w3 then w3_prev (1 x 11), b3, b3_prev: 100 + k, 200 + k, 300 + k, 400 + k.
  for (int block = 1; block <= 4; ++block)
    for (int k = 0; k < 11; ++k) le_double(bytes, block * 100 + k);
  ASSERT_EQ(bytes.size(), 28u + 16u * (1 + 1 + 1 + 1 + 11 + 11));
  write_file(dir.file("mic.ret"), bytes);

  load(dir.file("mic.ret"));
  ASSERT_EQ(network_defined, 1);
  EXPECT_EQ(net.n_inputs, 1);
  EXPECT_EQ(net.n_hidden1, 1);
  EXPECT_EQ(net.n_hidden2, 1);
  EXPECT_EQ(net.n_outputs, 11);
  EXPECT_EQ(net.alpha, 0.5);
  EXPECT_EQ(net.eta, 0.25);
  EXPECT_EQ(net.steps_done, 16909060);
  EXPECT_EQ(net.w1[0][0], -2.0);
  EXPECT_EQ(net.w1_prev[0][0], 1.0);
  EXPECT_EQ(net.b1[0], 3.0);
  EXPECT_EQ(net.b1_prev[0], 4.0);
  EXPECT_EQ(net.w2[0][0], 5.0);
  EXPECT_EQ(net.w2_prev[0][0], 6.0);
  EXPECT_EQ(net.b2[0], 7.0);
  EXPECT_EQ(net.b2_prev[0], 8.0);
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(net.w3[0][k], 100 + k);
    EXPECT_EQ(net.w3_prev[0][k], 200 + k);
    EXPECT_EQ(net.b3[k], 300 + k);
    EXPECT_EQ(net.b3_prev[k], 400 + k);
  }
  int maxx = getmaxx();
  expect_network_cells(
      screen_now(),
      {.inputs = "   1", .outputs = "  11", .alfa = "0.50", .eta = "0.25", .steps = "16909060"});
  char free_text[16];
  std::snprintf(free_text, sizeof free_text, "%lu", farcoreleft());
  EXPECT_TRUE(text_shown(maxx - 70, 365, free_text));

  // Saved again, the file is the one written by hand.
  network_save(dir.file("copy.ret"));
  EXPECT_EQ(read_file(dir.file("copy.ret")), bytes);
}

TEST_F(NetworkFile, DamagedFilesLeaveTheNetworkInMemory) {
  ScratchDir dir;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"short by one byte", network_file(4, 3, 2, 11, 0.5, 0.5, 0, -1)},
      {"long by one byte", network_file(4, 3, 2, 11, 0.5, 0.5, 0, 1)},
      {"header only", network_file(4, 3, 2, 11, 0.5, 0.5, 0).substr(0, 28)},
      {"shorter than a header", std::string(27, '\0')},
      {"empty", std::string()},
      {"zero outputs", network_file(4, 3, 2, 0, 0.5, 0.5, 0)},
      {"10 outputs", network_file(4, 3, 2, 10, 0.5, 0.5, 0)},
      {"zero inputs", network_file(0, 3, 2, 11, 0.5, 0.5, 0)},
      {"negative layer", network_file(4, -3, 2, 11, 0.5, 0.5, 0)},
      {"9000 inputs", network_file(9000, 1, 1, 11, 0.5, 0.5, 0)},
      {"8192 outputs", network_file(1, 1, 1, 8192, 0.5, 0.5, 0)},
      {"NaN alpha", network_file(4, 3, 2, 11, nan, 0.5, 0)},
      {"infinite eta", network_file(4, 3, 2, 11, 0.5, inf, 0)},
  };
  for (int with_network = 1; with_network >= 0; --with_network) {
    if (with_network) {
      ASSERT_TRUE(make_network(5, 4, 3, 12));
      network_randomize();
      net.alpha = 0.125;
      net.steps_done = 77;
    }
    unsigned long free_before = farcoreleft();
    Matrix w1 = net.w1;
    double weight = with_network ? net.w1[4][3] : 0;
    for (const Case& c : cases) {
      write_file(dir.file("bad.ret"), c.bytes);
      clear_prompt_line();
      load(dir.file("bad.ret"));
      EXPECT_TRUE(message_shown("Fisierul nu se poate deschide")) << c.what;
      EXPECT_EQ(network_defined, with_network) << c.what;
      EXPECT_EQ(farcoreleft(), free_before) << c.what;
      if (with_network) {
        EXPECT_EQ(net.n_inputs, 5) << c.what;
        EXPECT_EQ(net.n_outputs, 12) << c.what;
        EXPECT_EQ(net.alpha, 0.125) << c.what;
        EXPECT_EQ(net.steps_done, 77) << c.what;
        EXPECT_EQ(net.w1, w1) << c.what;
        EXPECT_EQ(net.w1[4][3], weight) << c.what;
      }
    }
    clear_prompt_line();
    load(dir.file("missing.ret"));
    EXPECT_TRUE(message_shown("Fisierul nu se poate deschide"));
    EXPECT_EQ(network_defined, with_network);
    if (with_network) {
      network_release();
      network_defined = 0;
    }
  }
}

TEST_F(NetworkFile, TheLargestDimensionsAreAcceptedAtTheirExactSize) {
  ScratchDir dir;
  write_file(dir.file("wide.ret"), network_file(8191, 1, 1, 8191, 0.5, 0.5, 9));
  load(dir.file("wide.ret"));
  ASSERT_EQ(network_defined, 1);
  EXPECT_EQ(net.n_inputs, 8191);
  // Value k of the body is k/4 - 3: w1 holds values 0 .. 8190, one per row;
  // before b3_prev come w1, w1_prev, w3, w3_prev, b3 (8191 each) and six of one.
  EXPECT_EQ(net.w1[8190][0], 8190 / 4.0 - 3.0);
  EXPECT_EQ(net.w1_prev[0][0], 8191 / 4.0 - 3.0);
  EXPECT_EQ(net.b3_prev[8190], (5 * 8191 + 6 + 8190) / 4.0 - 3.0);
}

TEST_F(NetworkFile, AFileTooLargeForTheMemoryKeepsTheNetworkInMemory) {
  ScratchDir dir;
  write_file(dir.file("big.ret"), network_file(64, 20, 10, 11, 0.5, 0.5, 0));
  ASSERT_TRUE(make_network(4, 3, 2, 11));
  network_randomize();
  net.alpha = 0.25;
  net.steps_done = 77;
  double w = net.w2[1][1];
  unsigned long before = farcoreleft();
  heap_set_budget(4000000UL - farcoreleft() + 2000);
  unsigned long free_now = farcoreleft();
  load(dir.file("big.ret"));
  EXPECT_TRUE(message_shown("Memorie insuficienta !!"));
  EXPECT_EQ(network_defined, 1);
  EXPECT_EQ(net.n_inputs, 4);
  EXPECT_EQ(net.n_outputs, 11);
  EXPECT_EQ(net.alpha, 0.25);
  EXPECT_EQ(net.steps_done, 77);
  EXPECT_EQ(net.w2[1][1], w);
  EXPECT_EQ(farcoreleft(), free_now);
  heap_set_budget(4000000UL);
  EXPECT_EQ(farcoreleft(), before);
}

TEST_F(NetworkFile, AFileThatFitsOnceTheOldNetworkIsReleasedLoads) {
  ScratchDir dir;
  write_file(dir.file("small.ret"), network_file(4, 3, 2, 11, 0.5, 0.5, 9));
  ASSERT_TRUE(make_network(64, 20, 10, 11));
  // Less free memory than the small network needs, but the large one gives enough back.
  heap_set_budget(4000000UL - farcoreleft() + 100);
  load(dir.file("small.ret"));
  EXPECT_EQ(network_defined, 1);
  EXPECT_EQ(net.n_inputs, 4);
  EXPECT_EQ(net.steps_done, 9);
  heap_set_budget(4000000UL);
}

TEST_F(NetworkFile, AFailedSaveKeepsTheOldFile) {
  ScratchDir dir;
  ASSERT_TRUE(make_network(4, 3, 2, 11));
  network_randomize();
  // A failure at each step of the save before the rename (the new file
  // made, written, flushed, closed, renamed): the old file stays, nothing else is left.
  write_file(dir.file("old.ret"), "OLD");
  for (int step = 1; step <= 5; ++step) {
    clear_prompt_line();
    replacement_fail_at(step, ENOSPC);
    network_save(dir.file("old.ret"));
    replacement_fail_at(0, 0);
    EXPECT_TRUE(message_shown("Fisierul nu se poate deschide")) << "step " << step;
    EXPECT_EQ(read_file(dir.file("old.ret")), "OLD") << "step " << step;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "step " << step;
  }

  // The target is a directory: the rename fails and the temporary file goes.
  clear_prompt_line();
  ASSERT_EQ(mkdir(dir.file("dir.ret").c_str(), 0755), 0);
  network_save(dir.file("dir.ret"));
  EXPECT_TRUE(message_shown("Fisierul nu se poate deschide"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);

  // No such directory.
  clear_prompt_line();
  network_save(dir.file("none/x.ret"));
  EXPECT_TRUE(message_shown("Fisierul nu se poate deschide"));

  // A full disk: the write or the flush fails, never reported as done.
  SmallDisk disk(16);
  if (disk.mounted) {
    clear_prompt_line();
    write_file(disk.file("full.ret"), "OLD");
    disk.fill();
    network_save(disk.file("full.ret"));
    EXPECT_TRUE(message_shown("Fisierul nu se poate deschide"));
    EXPECT_EQ(read_file(disk.file("full.ret")), "OLD");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.dir.path), {}), 2);
  }

  // A good save replaces the old file.
  clear_prompt_line();
  write_file(dir.file("good.ret"), "OLD");
  network_save(dir.file("good.ret"));
  EXPECT_FALSE(message_shown("Fisierul nu se poate deschide"));
  EXPECT_EQ(read_file(dir.file("good.ret")).size(), 28u + 16u * (12 + 3 + 6 + 2 + 22 + 11));
}

TEST_F(NetworkFile, SavingWithoutANetworkWritesNothing) {
  ScratchDir dir;
  network_save(dir.file("none.ret"));
  EXPECT_TRUE(message_shown("Definiti mai intai o retea !!"));
  struct stat st;
  EXPECT_NE(stat(dir.file("none.ret").c_str(), &st), 0);
}

TEST_F(NetworkFile, AFifoOrADirectoryIsRefusedAtOnceAndTheNetworkStays) {
  ScratchDir dir;
  ASSERT_TRUE(make_network(4, 3, 2, 11));
  FifoRescue rescue(dir.file("fifo.ret"));
  for (const std::string& path : {dir.file("fifo.ret"), dir.path, std::string("/dev/zero")}) {
    clear_prompt_line();
    app_state.chosen_path = path;
    cmd_load_network();
    EXPECT_TRUE(message_shown("Fisierul nu se poate deschide")) << path;
    EXPECT_EQ(network_defined, 1) << path;
    EXPECT_EQ(net.n_inputs, 4) << path;
  }
  rescue.done = true;
  EXPECT_FALSE(rescue.rescued) << "the open waited for a writer";
}

}  // namespace

namespace {

// The whole text of the prompt line from the message position.
std::string prompt_line_text(void) { return read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY); }

TEST_F(NetworkFile, RefusalsSayWhyAndALoadSaysWhereFrom) {
  ScratchDir dir;
  // Loads: a missing file, and files that hold no network.
  write_file(dir.file("short.ret"), "XYZ");
  write_file(dir.file("long.ret"), network_file(4, 3, 2, 11, 0.5, 0.5, 0, 8));
  const struct {
    const char* name;
    const char* shown;
  } loads[] = {
      {"missing.ret", "Fisierul nu se poate deschide: nu exista"},
      {"short.ret", "Fisierul nu se poate deschide: nu este o retea"},
      {"long.ret", "Fisierul nu se poate deschide: nu este o retea"},
  };
  for (const auto& c : loads) {
    clear_prompt_line();
    app_state.chosen_path = dir.file(c.name);
    EXPECT_FALSE(cmd_load_network()) << c.name;
    EXPECT_EQ(prompt_line_text(), c.shown) << c.name;
    EXPECT_EQ(network_defined, 0) << c.name;
  }
  write_file(dir.file("good.ret"), network_file(4, 3, 2, 11, 0.5, 0.5, 0));
  app_state.chosen_path = dir.file("good.ret");
  EXPECT_TRUE(cmd_load_network());
  EXPECT_EQ(prompt_line_text(), "Incarcat din " + dir.file("good.ret"));

  // Saves: the file's place taken by a directory, no such directory, a full
  // disk (the write of the new file fails).
  ASSERT_EQ(mkdir(dir.file("taken.ret").c_str(), 0755), 0);
  const struct {
    const char* name;
    const char* shown;
    int failing_step;
  } saves[] = {
      {"taken.ret", "Fisierul nu se poate deschide: este un director", 0},
      {"none/x.ret", "Fisierul nu se poate deschide: nu exista", 0},
      {"full.ret", "Fisierul nu se poate deschide: disc plin", 2},
  };
  for (const auto& c : saves) {
    clear_prompt_line();
    replacement_fail_at(c.failing_step, ENOSPC);
    EXPECT_FALSE(network_save(dir.file(c.name))) << c.name;
    replacement_fail_at(0, 0);
    EXPECT_EQ(prompt_line_text(), c.shown) << c.name;
  }
  clear_prompt_line();
  EXPECT_TRUE(network_save(dir.file("saved.ret")));
  EXPECT_EQ(prompt_line_text(), "");  // the menu's save says where (the training's stays silent)
}

}  // namespace
