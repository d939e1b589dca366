// The analysed signal: its plot and the magnifier ("Lupa").
#include "analysis/signal.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"

uint8_t AnalysisSignal[SIGNAL_SAMPLES];

namespace {

constexpr float SAMPLE_TOP = 255.0f;   // the value drawn on the top edge

constexpr int MOVE_COARSE = 10, MOVE_FINE = 2;
constexpr int SIZE_COARSE = 5, SIZE_FINE = 1;

// Draws (or, drawn again, erases) the magnifier rectangle in exclusive-or mode.
void draw_magnifier(const MagnifierRect& m) { rectangle(m.x, m.y, m.x + m.w, m.y + m.h); }

}  // namespace

bool magnifier_key(MagnifierRect* m, int key, int W, int H) {
  MagnifierRect before = *m;
  switch (key) {
    case KEY_SPACE: {
      bool coarse = m->move_step == MOVE_COARSE;
      m->move_step = coarse ? MOVE_FINE : MOVE_COARSE;
      m->size_step = coarse ? SIZE_FINE : SIZE_COARSE;
      return false;
    }
    case SCAN_RIGHT: if (m->x + m->w < W - m->move_step) m->x += m->move_step; break;
    case SCAN_LEFT: if (m->x > m->move_step) m->x -= m->move_step; break;
    case SCAN_DOWN: if (m->y + m->h < H - m->move_step) m->y += m->move_step; break;
    case SCAN_UP: if (m->y > m->move_step) m->y -= m->move_step; break;
    case SCAN_CTRL_RIGHT: if (m->x + m->w < W - m->size_step) m->w += m->size_step; break;
    case SCAN_CTRL_LEFT: if (2 * m->size_step < m->w) m->w -= m->size_step; break;
    case SCAN_CTRL_DOWN: if (m->y + m->h < H - m->size_step) m->h += m->size_step; break;
    case SCAN_CTRL_UP: if (2 * m->size_step < m->h) m->h -= m->size_step; break;
    default: return false;
  }
  return m->x != before.x || m->y != before.y || m->w != before.w || m->h != before.h;
}

void plot_signal(const uint8_t* samples, int left, int top, int right, int bottom) {
  setviewport(left, top, right, bottom, 1);
  clearviewport();
  setcolor(getmaxcolor());
  int W = right - left, H = bottom - top;
  if (W > 0) {
    float step = static_cast<float>(SIGNAL_SAMPLES) / W;
    moveto(0, H / 2);
    for (int x = 0; x < W; ++x) {
      int index = static_cast<int>(x * step);
      int y = static_cast<int>(H - samples[index] / 255.0 * H);
      lineto(x, y);
    }
  }
  set_full_viewport();
}

void magnify_region(const WorkArea& dest, const WorkArea& source, int rx, int ry, int rw, int rh) {
  setcolor(getmaxcolor());
  int SW = source.right - source.left, SH = source.bottom - source.top;
  int DW = dest.right - dest.left, DH = dest.bottom - dest.top;
  float step = static_cast<float>(SIGNAL_SAMPLES) / SW;
  set_work_viewport(dest);
  clearviewport();
  moveto(0, 0);
  if (rh <= 0 || DW <= 0) return;
  for (int c = 0; c < DW; ++c) {
    int index = static_cast<int>((static_cast<double>(c) * rw / DW + rx) * step);
    if (index < 0) index = 0;
    if (index >= SIGNAL_SAMPLES) index = SIGNAL_SAMPLES - 1;
    double height = AnalysisSignal[index] * SH / static_cast<double>(SAMPLE_TOP);
    int row = static_cast<int>(DH - DH * (height - (SH - ry - rh)) / rh);
    lineto(c, row);
  }
}

void magnifier(int left, int top, int right, int bottom) {
  WorkArea upper = {left, top, right, bottom};
  int W = right - left, H = bottom - top;
  MagnifierRect m;
  set_work_viewport(upper);
  setwritemode(XOR_PUT);
  setcolor(getmaxcolor());
  draw_magnifier(m);
  for (;;) {
    int key = wait_key();
    if (key == KEY_ESC) break;
    if (key == KEY_ENTER) {
      draw_magnifier(m);
      setwritemode(COPY_PUT);
      magnify_region(lower_work_area(), upper, m.x, m.y, m.w, m.h);
      set_work_viewport(upper);
      setwritemode(XOR_PUT);
      setcolor(getmaxcolor());
      draw_magnifier(m);
    } else {
      MagnifierRect before = m;
      if (magnifier_key(&m, key, W, H)) {
        draw_magnifier(before);
        draw_magnifier(m);
      }
    }
  }
  draw_magnifier(m);
  set_work_viewport(lower_work_area());
  clearviewport();
  set_full_viewport();
  setwritemode(COPY_PUT);
}
