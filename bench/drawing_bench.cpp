// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of drawing: the primitives a training step uses (clear the work
// area, a 64-point polyline, 64 circles, a line of text), a highlight, and a
// whole main-screen redraw.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_flags.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "ui/panel.h"

namespace {

// The upper work area of a 640x480 screen.
constexpr int AREA_LEFT = 12, AREA_TOP = 27, AREA_RIGHT = 639 * 3 / 4, AREA_BOTTOM = 479 / 2 - 4;

// Called before a benchmark sets its own viewport, colour or write mode: these calls take no
// handle, so their settings are shared by the benchmarks of one run.
void fresh_screen() {
  graphics_set_mode_height(480);
  graphics_reset();
}

void BM_ClearViewport(benchmark::State& state) {
  fresh_screen();
  setviewport(AREA_LEFT, AREA_TOP, AREA_RIGHT, AREA_BOTTOM, 1);
  for (auto _ : state) clearviewport();
  // Rows are stored one after another, so this index is the area's top left pixel, one that the
  // clearing covers.
  benchmark::DoNotOptimize(framebuffer_pixels()[AREA_TOP * SCREEN_WIDTH + AREA_LEFT]);
}
BENCHMARK(BM_ClearViewport);

void BM_Polyline64(benchmark::State& state) {
  fresh_screen();
  setviewport(AREA_LEFT, AREA_TOP, AREA_RIGHT, AREA_BOTTOM, 1);
  setwritemode(static_cast<int>(state.range(0)));
  setcolor(WHITE);
  const int w = AREA_RIGHT - AREA_LEFT, h = AREA_BOTTOM - AREA_TOP;
  std::vector<int> ys(64);
  // Scatters the heights without a random generator, so every run draws the same lines: with h =
  // 208 they stay within 59..148, inside the viewport.
  for (int i = 0; i < 64; ++i) ys[i] = h / 2 + (i * 37 % 90) - 45;
  for (auto _ : state) {
    moveto(0, ys[0]);
    // The last point, i = 63, lands exactly on x = w = 467, the right edge.
    for (int i = 1; i < 64; ++i) lineto(i * w / 63, ys[i]);
  }
  benchmark::DoNotOptimize(framebuffer_pixels()[0]);
}
// In XOR mode a second pass over the same lines restores the pixels, so the picture alternates
// between iterations.
BENCHMARK(BM_Polyline64)->Arg(COPY_PUT)->Arg(XOR_PUT)->ArgName("mode");

void BM_Circles64(benchmark::State& state) {
  fresh_screen();
  setcolor(LIGHTRED);
  for (auto _ : state)
    for (int i = 0; i < 64; ++i) circle(20 + (i % 16) * 28, 40 + (i / 16) * 40, 3 + i % 10);
  benchmark::DoNotOptimize(framebuffer_pixels()[0]);
}
BENCHMARK(BM_Circles64);

void BM_TextLine(benchmark::State& state) {
  fresh_screen();
  setcolor(WHITE);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, static_cast<int>(state.range(0)));
  const char line[] = "Pas   1234  Eroare 0.012345  Clasa 10110011";
  for (auto _ : state) outtextxy(20, 200, line);
  benchmark::DoNotOptimize(framebuffer_pixels()[0]);
}
BENCHMARK(BM_TextLine)->Arg(1)->Arg(2)->ArgName("size");

void BM_InvertMenuRow(benchmark::State& state) {
  fresh_screen();
  // Room for 133 x 11 pixels, more than the 103 x 11 copied below.
  std::vector<unsigned char> buffer(imagesize(0, 0, 132, 10));
  for (auto _ : state) {
    getimage(15, 20, 117, 30, buffer.data());
    // Writes the row back inverted, so the next iteration reads the inverted row and turns it
    // back.
    putimage(15, 20, buffer.data(), NOT_PUT);
  }
  benchmark::DoNotOptimize(buffer[0]);
}
BENCHMARK(BM_InvertMenuRow);

void BM_MainScreenRedraw(benchmark::State& state) {
  for (auto _ : state) {
    // Inside the timed loop, so the reset and the clearing count in the redraw's cost.
    graphics_reset();
    cleardevice();
    draw_main_screen();
  }
  benchmark::DoNotOptimize(framebuffer_pixels()[0]);
}
BENCHMARK(BM_MainScreenRedraw);

}  // namespace

RESPIRO_BENCHMARK_MAIN()
