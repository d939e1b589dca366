// SPDX-License-Identifier: GPL-3.0-or-later
// WM_DELETE_WINDOW sent to a window, as a window manager's close button does.
#include "platform/window_close.h"

#include <X11/Xlib.h>

bool send_close(const std::string& display, const std::string& window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(window);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask, the server delivers the event to the client that created the window,
  // whatever that client selected. A nonzero result does not tell whether the program acted on it.
  bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent;
}
