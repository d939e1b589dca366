// SPDX-License-Identifier: GPL-3.0-or-later
// The framebuffer and its drawing operations, under their BGI names: a
// 16-colour indexed screen of 640x480 (VGA) or 640x350 (EGA), viewports with
// clipping, write modes, lines, rectangles, bars with fill patterns, circles,
// screen images and the EGA palette.
#pragma once
#include <cstdint>

enum Colors {
  BLACK,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE
};
enum PutOps { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum LineStyles { SOLID_LINE = 0 };
enum LineWidths { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum FillStyles { EMPTY_FILL = 0, SOLID_FILL = 1, USER_FILL = 12 };
enum GraphDrivers { DETECT = 0, EGA = 3, VGA = 9 };
enum GraphModes { EGAHI = 1, VGAHI = 2 };
enum GraphErrors { grOk = 0, grNotDetected = -2, grInvalidDriver = -4, grError = -11 };

struct viewporttype {
  int left, top, right, bottom, clip;
};

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_MAX_HEIGHT = 480;

// The EGA/VGA driver image handed to registerbgidriver.
void EGAVGA_driver(void);

// Registers the built-in driver; returns its number (>= 0) or a negative error.
int registerbgidriver(void (*driver)(void));
// Starts graphics; DETECT picks VGA unless the EGA mode was asked for.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// Returns the result of the last graphics start and resets it to grOk.
int graphresult(void);
// Returns the text of a graphics error code.
const char* grapherrormsg(int errorcode);
// Leaves graphics: the window closes, the console is back.
void closegraph(void);

int getmaxx(void);
int getmaxy(void);
int getmaxcolor(void);
int getbkcolor(void);
void setpalette(int colornum, int color);
// Returns the EGA colour (0..63) shown for a colour index.
int getpalette_entry(int colornum);
// The 0xRRGGBB of an EGA colour number (bits rgbRGB, low bits 1/3, high 2/3).
uint32_t ega_rgb(int ega);
void setcolor(int color);
int getcolor(void);

void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* viewport);
void clearviewport(void);
void cleardevice(void);

void setfillstyle(int pattern, int color);
void setfillpattern(const char* upattern, int color);
void bar(int left, int top, int right, int bottom);

void setlinestyle(int linestyle, unsigned upattern, int thickness);
void setwritemode(int mode);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
int getx(void);
int gety(void);
void rectangle(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);

// Bytes needed to hold the screen image of a rectangle.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// The whole screen as colour indexes, row by row (getmaxx()+1 by getmaxy()+1).
const uint8_t* framebuffer_pixels(void);
// Counts every change of the screen; the display redraws when it moved.
uint64_t framebuffer_generation(void);
// Owes the screen a drawing: draw is called once, just before the screen or
// the drawing state is next used (any drawing operation, a frame presented,
// a picture taken). A loop that redraws its whole picture every step owes it
// instead of drawing it, so only the pictures that are seen get drawn. draw
// draws the latest data its owner keeps: owing it again while it is owed
// changes nothing, so each owed drawing must cover everything its earlier
// steps drew. The debts are paid in the order they were first owed. Without
// deferring, draw is called at once.
void graphics_owe(void (*draw)(void));
// Makes the owed drawing now, if there is one.
void graphics_settle(void);
// True while a drawing is owed (asking does not make it).
bool graphics_owing(void);
// true (the default): owed drawings wait until they are needed; false: they
// are made at once (RESPIRO_DRAW=every).
void graphics_set_deferring(bool deferring);
// Chooses whether the next initgraph shows the screen in the SDL window
// (full screen, or a window of the scale); until chosen it draws only here.
void graphics_set_display(bool shown, bool window, int scale);
// True when the last initgraph failed because there is no display at all.
bool graphics_display_missing(void);
// Chooses the screen height used by the next initgraph (480 or 350).
void graphics_set_mode_height(int height);
// Puts the whole graphics state back as it is before initgraph.
void graphics_reset(void);
// How many times the graphics state was reset; state kept beside it (the
// text settings) starts anew when this changes.
unsigned graphics_resets(void);
