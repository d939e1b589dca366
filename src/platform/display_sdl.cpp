// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window: shows the framebuffer integer-scaled (full screen and
// letterboxed, or in a scaled window), turns key presses into DOS key codes,
// and plays the error tone. Frames go through the window surface, and only
// the rectangles that changed since the last frame are copied and sent.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/icon.h"
#include "platform/keys.h"

namespace {

constexpr Uint32 PRESENT_INTERVAL_MS = (1000 + 59) / 60;  // 17 ms: at most 60 frames a second
constexpr Uint32 OWED_INTERVAL_MS = 32;                   // about 31 a second while a loop owes its picture
constexpr Uint32 PUMP_INTERVAL_MS = 2;
constexpr int TILE_W = 64, TILE_H = 16;  // the screen compared in tiles of 64 by 16 pixels
constexpr int TILE_COLUMNS = 640 / TILE_W;
constexpr int MAX_TILE_ROWS = (480 + TILE_H - 1) / TILE_H;  // of the tallest mode
constexpr int MAX_RECTS = MAX_TILE_ROWS * TILE_COLUMNS;     // changed rectangles sent in one frame

struct DisplayState {
  SDL_Window* window = nullptr;
  SDL_Surface* frame = nullptr;  // the framebuffer in RGB, 640 by height
  int height = 0;
  uint64_t shown_generation = ~0ULL;
  bool full_redraw = true;       // the whole window must be drawn again
  bool close_requested = false;  // the window was asked to close
  std::vector<uint8_t> shown;    // the colour indexes on view
  int shown_palette[16] = {};
  Uint32 last_present = 0;
  Uint32 last_pump = 0;
  Uint32 coarse_step = 0;     // milliseconds the coarse clock moves at a time
  Uint32 coarse_present = 0;  // the coarse clock at the last frame
  Uint32 coarse_pump = 0;     // and at the last pump of a keyboard poll
  std::deque<int> keys;
  std::deque<MouseEvent> mouse;  // the events behind the KEY_MOUSE codes of keys
  bool pressed = false;          // the left button is down
  int press_x = 0, press_y = 0;  // where it went down, in screen pixels
  SDL_AudioDeviceID audio = 0;
  bool audio_tried = false;
};

// A part of the framebuffer that differs from what is on view.
struct Dirty {
  int left, top, right, bottom;
  bool any;
};
// The rectangles that changed: in each row of tiles, one per run of changed
// tiles side by side, shrunk to the pixels that changed.
struct Changes {
  Dirty rect[MAX_RECTS];
  int count;
};
DisplayState D;

volatile std::sig_atomic_t StopSignal = 0;
void on_stop_signal(int sig) { StopSignal = sig; }

void push_extended(int scan) {
  D.keys.push_back(0);
  D.keys.push_back(scan);
}

// Turns a key press that is not text into DOS codes.
void key_down(const SDL_KeyboardEvent& k) {
  bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
  switch (k.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: D.keys.push_back(KEY_ENTER); break;
    case SDLK_ESCAPE: D.keys.push_back(KEY_ESC); break;
    case SDLK_TAB: D.keys.push_back(KEY_TAB); break;
    case SDLK_BACKSPACE: D.keys.push_back(KEY_BACKSPACE); break;
    case SDLK_UP: push_extended(ctrl ? SCAN_CTRL_UP : SCAN_UP); break;
    case SDLK_DOWN: push_extended(ctrl ? SCAN_CTRL_DOWN : SCAN_DOWN); break;
    case SDLK_LEFT: push_extended(ctrl ? SCAN_CTRL_LEFT : SCAN_LEFT); break;
    case SDLK_RIGHT: push_extended(ctrl ? SCAN_CTRL_RIGHT : SCAN_RIGHT); break;
    case SDLK_PAGEUP: push_extended(SCAN_PGUP); break;
    case SDLK_PAGEDOWN: push_extended(SCAN_PGDN); break;
    default:
      if (ctrl && k.keysym.sym >= SDLK_a && k.keysym.sym <= SDLK_z)
        D.keys.push_back(k.keysym.sym - SDLK_a + 1);
      break;
  }
}

constexpr int DRAG_MIN_PIXELS = 3;  // a shorter move with the button down is a click only

// Where a point of the window falls on the screen (the picture is scaled
// and centred as a frame shows it); false outside the picture.
bool screen_point(int wx, int wy, int* x, int* y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(D.window, &w, &h);
  SDL_Surface* win = SDL_GetWindowSurface(D.window);
  if (win) w = win->w, h = win->h;
  int scale = std::max(1, std::min(w / SCREEN_WIDTH, h / D.height));
  int ox = (w - SCREEN_WIDTH * scale) / 2, oy = (h - D.height * scale) / 2;
  *x = (wx - ox) / scale;
  *y = (wy - oy) / scale;
  return wx >= ox && wy >= oy && *x < SCREEN_WIDTH && *y < D.height;
}

// Queues a mouse event behind its code among the keys.
void push_mouse(const MouseEvent& m) {
  D.mouse.push_back(m);
  D.keys.push_back(KEY_MOUSE);
}

// A button pressed: the left one clicks (and may start a drag), the right one is Esc.
void button_down(const SDL_MouseButtonEvent& b) {
  int x, y;
  if (b.button == SDL_BUTTON_RIGHT) {
    D.keys.push_back(27);
    return;
  }
  if (b.button != SDL_BUTTON_LEFT || !screen_point(b.x, b.y, &x, &y)) return;
  D.pressed = true;
  D.press_x = x, D.press_y = y;
  MouseEvent m;
  m.kind = MouseEvent::CLICK;
  m.x = x, m.y = y;
  m.clicks = b.clicks >= 2 ? 2 : 1;
  push_mouse(m);
}

// The left button released: a drag when it moved far enough while down.
void button_up(const SDL_MouseButtonEvent& b) {
  if (b.button != SDL_BUTTON_LEFT || !D.pressed) return;
  D.pressed = false;
  int x, y;
  screen_point(b.x, b.y, &x, &y);
  x = std::clamp(x, 0, SCREEN_WIDTH - 1), y = std::clamp(y, 0, D.height - 1);
  if (std::abs(x - D.press_x) < DRAG_MIN_PIXELS && std::abs(y - D.press_y) < DRAG_MIN_PIXELS) return;
  MouseEvent m;
  m.kind = MouseEvent::DRAG;
  m.x = D.press_x, m.y = D.press_y, m.x2 = x, m.y2 = y;
  push_mouse(m);
}

void wheel(const SDL_MouseWheelEvent& w) {
  int notches = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
  if (notches == 0) return;
  MouseEvent m;
  m.kind = MouseEvent::WHEEL;
  m.wheel = notches;
  push_mouse(m);
}

void handle(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN) key_down(e.key);
  else if (e.type == SDL_MOUSEBUTTONDOWN) button_down(e.button);
  else if (e.type == SDL_MOUSEBUTTONUP) button_up(e.button);
  else if (e.type == SDL_MOUSEWHEEL) wheel(e.wheel);
  else if (e.type == SDL_TEXTINPUT) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text); *p; ++p)
      if (*p < 128) D.keys.push_back(*p);
  } else if (e.type == SDL_QUIT) {
    D.close_requested = true;  // asked at the menu bar, never here
  } else if (e.type == SDL_WINDOWEVENT) {
    D.shown_generation = ~0ULL;  // exposed or resized: draw again
    D.full_redraw = true;
  }
}

// Gives the window the program's icon.
void set_window_icon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(WindowIcon), WINDOW_ICON_SIZE,
                                                         WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(D.window, icon);
  SDL_FreeSurface(icon);
}

// Widens a rectangle to take in another (an empty one takes it as it is).
void take_in(Dirty* d, const Dirty& e) {
  if (!d->any) *d = e;
  else
    *d = {std::min(d->left, e.left), std::min(d->top, e.top), std::max(d->right, e.right),
          std::max(d->bottom, e.bottom), true};
}

// Finds the rectangles of the framebuffer that changed since the last frame.
Changes find_dirty(const uint8_t* px) {
  static_assert(SCREEN_WIDTH == TILE_COLUMNS * TILE_W, "tiles cover the width");
  Changes b{};
  for (int top = 0; top < D.height; top += TILE_H) {
    Dirty tile[TILE_COLUMNS] = {};
    int bottom = std::min(D.height, top + TILE_H) - 1;
    for (int y = top; y <= bottom; ++y) {
      const uint8_t* now = px + static_cast<size_t>(y) * SCREEN_WIDTH;
      const uint8_t* was = D.shown.data() + static_cast<size_t>(y) * SCREEN_WIDTH;
      if (std::memcmp(now, was, SCREEN_WIDTH) == 0) continue;
      for (int c = 0; c < TILE_COLUMNS; ++c) {
        int first = c * TILE_W, last = first + TILE_W - 1;
        if (std::memcmp(now + first, was + first, TILE_W) == 0) continue;
        while (now[first] == was[first]) ++first;
        while (now[last] == was[last]) --last;
        take_in(&tile[c], Dirty{first, y, last, y, true});
      }
    }
    for (int c = 0; c < TILE_COLUMNS; ++c) {
      if (!tile[c].any) continue;
      Dirty run = tile[c];
      while (c + 1 < TILE_COLUMNS && tile[c + 1].any) take_in(&run, tile[++c]);
      b.rect[b.count++] = run;
    }
  }
  return b;
}

constexpr int AUDIO_RATE = 44000;
int ToneSamplesLeft = 0;  // shared with the audio thread under the device lock
int ToneHalfPeriod = 22;  // samples per half wave

// Fills the audio stream with the square wave while the tone lasts.
void audio_fill(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  for (int i = 0; i < len / 2; ++i) {
    out[i] = ToneSamplesLeft > 0
                 ? static_cast<int16_t>(((ToneSamplesLeft / ToneHalfPeriod) % 2) ? 6000 : -6000)
                 : 0;
    if (ToneSamplesLeft > 0) --ToneSamplesLeft;
  }
}

// Milliseconds of the coarse monotonic clock: a few nanoseconds to read,
// it moves coarse_step at a time (SDL's clock where there is none).
Uint32 coarse_ms(void) {
  timespec t;
  if (D.coarse_step == 0 || clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0) return SDL_GetTicks();
  return static_cast<Uint32>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The step of the coarse clock in whole milliseconds (0: none, SDL's clock).
Uint32 coarse_clock_step(void) {
  timespec res;
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0 || res.tv_sec > 0) return 0;
  return static_cast<Uint32>((res.tv_nsec + 999999) / 1000000);
}

// Set when the last display_open found no display to show on.
bool DisplayMissing = false;

// True when the environment names a display server.
bool display_named(void) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

bool display_open(bool window, int scale, const char** reason) {
  DisplayMissing = false;
  // With no display server named, only the console's own (KMS/DRM) can show
  // the screen: the others are not tried, so their complaints stay off the
  // terminal.
  bool named = display_named() || std::getenv("SDL_VIDEODRIVER");
  if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *reason = SDL_GetError();
    DisplayMissing = !named;
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; only an
  // explicit SDL_VIDEODRIVER may choose them.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!std::getenv("SDL_VIDEODRIVER") && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *reason = "no display available (DISPLAY is not set)";
    DisplayMissing = true;
    return false;
  }
  D.height = getmaxy() + 1;
  Uint32 flags = window ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = SCREEN_WIDTH * scale, h = D.height * scale;
  // Full screen, the window is made as large as the desktop from the start:
  // without a window manager nothing would enlarge it, and the picture laid
  // out for the desktop would be cut off.
  SDL_DisplayMode desktop;
  if (!window && SDL_GetDesktopDisplayMode(0, &desktop) == 0) w = desktop.w, h = desktop.h;
  D.window = SDL_CreateWindow("respiro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!D.window) {
    *reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  set_window_icon();
  // The window's own pixels (shared memory on X11), not a GL texture: only
  // the changed rectangle is sent, which costs little on any machine.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The frame in the window surface's own format when it has 32-bit pixels,
  // so that a frame is a plain scaled copy, not a conversion.
  SDL_Surface* shown = SDL_GetWindowSurface(D.window);
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (shown && shown->format->BytesPerPixel == 4) format = shown->format->format;
  D.frame = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, D.height, 32, format);
  if (!D.frame || !shown) {
    *reason = SDL_GetError();
    display_close();
    return false;
  }
  D.shown.assign(static_cast<size_t>(SCREEN_WIDTH) * D.height, 0);
  D.full_redraw = true;
  SDL_StartTextInput();
  std::signal(SIGTERM, on_stop_signal);
  std::signal(SIGINT, on_stop_signal);
  D.shown_generation = ~0ULL;
  D.coarse_step = coarse_clock_step();
  display_present(true);
  return true;
}

bool display_missing(void) { return DisplayMissing; }

void display_close(void) {
  if (D.audio) SDL_CloseAudioDevice(D.audio);
  if (D.frame) SDL_FreeSurface(D.frame);
  if (D.window) SDL_DestroyWindow(D.window);
  bool was_open = D.window != nullptr;
  D = DisplayState{};
  if (was_open) SDL_Quit();
}

bool display_is_open(void) { return D.window != nullptr; }

// True when the screen holds drawing the window does not show yet.
static bool frame_pending() { return framebuffer_generation() != D.shown_generation; }

// Milliseconds until the next frame may be shown (0: now).
static Uint32 until_next_frame() {
  Uint32 since = SDL_GetTicks() - D.last_present;
  return since >= PRESENT_INTERVAL_MS ? 0 : PRESENT_INTERVAL_MS - since;
}

// Shows the framebuffer if it changed and the rate allows at the time now.
static void present_at(Uint32 now, bool force) {
  if (!D.window) return;
  if (StopSignal) std::exit(128 + StopSignal);
  // The rate first: asking for the generation makes a drawing that is owed.
  // A loop that owes its picture at every step (training) is shown about 31
  // times a second, each frame its latest step: the frames cost it half as much.
  Uint32 interval = graphics_owing() ? OWED_INTERVAL_MS : PRESENT_INTERVAL_MS;
  if (!force && now - D.last_present < interval) return;
  uint64_t gen = framebuffer_generation();
  if (gen == D.shown_generation) return;
  D.last_present = now;
  D.coarse_present = coarse_ms();
  D.shown_generation = gen;
  SDL_Surface* win = SDL_GetWindowSurface(D.window);
  if (!win) return;

  int palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = getpalette_entry(i);
  if (std::memcmp(palette, D.shown_palette, sizeof palette) != 0) D.full_redraw = true;
  const uint8_t* px = framebuffer_pixels();
  Changes b = D.full_redraw ? Changes{{{0, 0, SCREEN_WIDTH - 1, D.height - 1, true}}, 1} : find_dirty(px);
  if (b.count == 0) return;

  // The changed rectangles in RGB.
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = ega_rgb(palette[i]);
    colours[i] = SDL_MapRGB(D.frame->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
  }
  auto* rgb = static_cast<uint32_t*>(D.frame->pixels);
  int pitch = D.frame->pitch / 4;
  for (int k = 0; k < b.count; ++k) {
    const Dirty& d = b.rect[k];
    for (int y = d.top; y <= d.bottom; ++y)
      for (int x = d.left; x <= d.right; ++x) rgb[y * pitch + x] = colours[px[y * SCREEN_WIDTH + x] & 15];
  }
  std::memcpy(D.shown.data(), px, D.shown.size());
  std::memcpy(D.shown_palette, palette, sizeof palette);

  // Integer scale, centred (letterboxed) in the window.
  int scale = std::max(1, std::min(win->w / SCREEN_WIDTH, win->h / D.height));
  int ox = (win->w - SCREEN_WIDTH * scale) / 2, oy = (win->h - D.height * scale) / 2;
  if (D.full_redraw) SDL_FillRect(win, nullptr, SDL_MapRGB(win->format, 0, 0, 0));
  SDL_Rect dst[MAX_RECTS];
  for (int k = 0; k < b.count; ++k) {
    const Dirty& d = b.rect[k];
    SDL_Rect src = {d.left, d.top, d.right - d.left + 1, d.bottom - d.top + 1};
    dst[k] = {ox + src.x * scale, oy + src.y * scale, src.w * scale, src.h * scale};
    SDL_BlitScaled(D.frame, &src, win, &dst[k]);
  }
  if (D.full_redraw) SDL_UpdateWindowSurface(D.window);
  else SDL_UpdateWindowSurfaceRects(D.window, dst, b.count);
  D.full_redraw = false;
}

void display_present(bool force) { present_at(SDL_GetTicks(), force); }

// Moves window events into the key queue at the time now (see display_pump).
static void pump_at(Uint32 now, int timeout_ms) {
  if (!D.window) return;
  if (StopSignal) std::exit(128 + StopSignal);
  if (timeout_ms == 0 && now - D.last_pump < PUMP_INTERVAL_MS) return;
  D.last_pump = now;
  SDL_Event e;
  if (timeout_ms > 0) {
    // A frame not shown yet is shown as soon as the rate allows, so that
    // the screen is on view while the program waits.
    Uint32 wait = static_cast<Uint32>(timeout_ms);
    if (frame_pending()) wait = std::min(wait, until_next_frame());
    if (wait > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(wait))) handle(e);
    display_present(false);
  }
  while (SDL_PollEvent(&e)) handle(e);
}

void display_pump(int timeout_ms) { pump_at(SDL_GetTicks(), timeout_ms); }

void display_tend(void) {
  if (!D.window) return;
  if (StopSignal) std::exit(128 + StopSignal);
  // The coarse clock paces the pump, and it tells when a frame cannot be due
  // yet (it lags the exact clock by less than its step): the exact clock is
  // read only in the last steps before a frame.
  Uint32 coarse = coarse_ms();
  if (coarse - D.coarse_pump >= PUMP_INTERVAL_MS) {
    D.coarse_pump = coarse;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }
  Uint32 interval = graphics_owing() ? OWED_INTERVAL_MS : PRESENT_INTERVAL_MS;
  if (coarse - D.coarse_present + 2 * D.coarse_step + 2 < interval) return;
  present_at(SDL_GetTicks(), false);
}

bool display_close_requested(void) { return D.close_requested; }

bool display_take_close_request(void) {
  bool requested = D.close_requested;
  D.close_requested = false;
  return requested;
}

bool display_has_key(void) { return !D.keys.empty(); }

int display_peek_key(void) { return D.keys.front(); }

bool display_take_mouse(MouseEvent* event) {
  if (D.mouse.empty()) return false;
  *event = D.mouse.front();
  D.mouse.pop_front();
  return true;
}

int display_take_key(void) {
  int c = D.keys.front();
  D.keys.pop_front();
  return c;
}

void display_tone(unsigned frequency, unsigned milliseconds) {
  if (!D.window || frequency == 0) return;
  if (!D.audio_tried) {
    D.audio_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = AUDIO_RATE;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      want.callback = audio_fill;
      D.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (D.audio) SDL_PauseAudioDevice(D.audio, 0);
    }
  }
  if (!D.audio) return;  // no audio device: silence
  SDL_LockAudioDevice(D.audio);
  ToneHalfPeriod = std::max(1, static_cast<int>(AUDIO_RATE / (2 * frequency)));
  ToneSamplesLeft = static_cast<int>(static_cast<unsigned>(AUDIO_RATE) * milliseconds / 1000u);
  SDL_UnlockAudioDevice(D.audio);
}
