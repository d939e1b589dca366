// SPDX-License-Identifier: GPL-3.0-or-later
// The key script: parsing and playing it back as the keyboard.
#include "platform/script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keys.h"
#include "platform/picture.h"

namespace {

struct ScriptState {
  bool active = false;
  bool close_requested = false;  // a {close} was reached
  std::string text;              // the script as given
  std::string picture_dir;       // where relative picture paths are taken from
  size_t next = 0;               // where the item after the current one begins
  bool have_current = false;     // current holds the item reached
  ScriptItem current{ScriptItem::KEY, 0, {}};
  int pending_second = -1;  // the scan code after an extended key's 0
  unsigned long exhausted_polls = 0;
};
ScriptState S;
void (*CloseHook)(void) = nullptr;

constexpr unsigned long EXHAUSTED_POLL_LIMIT = 10000000UL;

struct NamedKey {
  const char* name;
  ScriptItem::Kind kind;
  int code;
};
const NamedKey NamedKeys[] = {
    {"Enter", ScriptItem::KEY, KEY_ENTER},
    {"Esc", ScriptItem::KEY, KEY_ESC},
    {"Tab", ScriptItem::KEY, KEY_TAB},
    {"Bksp", ScriptItem::KEY, KEY_BACKSPACE},
    {"Space", ScriptItem::KEY, KEY_SPACE},
    {"Up", ScriptItem::EXTENDED, SCAN_UP},
    {"Down", ScriptItem::EXTENDED, SCAN_DOWN},
    {"Left", ScriptItem::EXTENDED, SCAN_LEFT},
    {"Right", ScriptItem::EXTENDED, SCAN_RIGHT},
    {"PgUp", ScriptItem::EXTENDED, SCAN_PGUP},
    {"PgDn", ScriptItem::EXTENDED, SCAN_PGDN},
    {"CtrlLeft", ScriptItem::EXTENDED, SCAN_CTRL_LEFT},
    {"CtrlRight", ScriptItem::EXTENDED, SCAN_CTRL_RIGHT},
    {"CtrlUp", ScriptItem::EXTENDED, SCAN_CTRL_UP},
    {"CtrlDown", ScriptItem::EXTENDED, SCAN_CTRL_DOWN},
};

// Reads a whole decimal number in [lo, hi]; false when the text is not one.
bool parse_number(const std::string& text, long lo, long hi, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// Reads exactly count whole numbers in [lo, hi] separated by commas, each
// with an optional leading minus sign; false when the text is not that.
bool parse_numbers(const std::string& text, int count, long lo, long hi, int* out) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    size_t end = text.find(',', at);
    if ((end == std::string::npos) != (i == count - 1)) return false;
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    bool minus = !part.empty() && part[0] == '-';
    int v;
    if (!parse_number(minus ? part.substr(1) : part, 0, 999999, &v)) return false;
    out[i] = minus ? -v : v;
    if (out[i] < lo || out[i] > hi) return false;
    at = end + 1;
  }
  return true;
}

// The mouse tokens: points on the 640 x 480 screen, the wheel's notches
// (not 0); a right click is the Esc key.
bool parse_mouse(const std::string& head, const std::string& arg, ScriptItem* item) {
  int n[4];
  MouseEvent m;
  if ((head == "click" || head == "dclick" || head == "rclick") && parse_numbers(arg, 2, 0, 639, n) &&
      n[1] <= 479) {
    if (head == "rclick") {
      *item = {ScriptItem::KEY, 27, {}};
      return true;
    }
    m.kind = MouseEvent::CLICK;
    m.x = n[0], m.y = n[1];
    m.clicks = head == "dclick" ? 2 : 1;
  } else if (head == "drag" && parse_numbers(arg, 4, 0, 639, n) && n[1] <= 479 && n[3] <= 479) {
    m.kind = MouseEvent::DRAG;
    m.x = n[0], m.y = n[1], m.x2 = n[2], m.y2 = n[3];
  } else if (head == "wheel" && parse_numbers(arg, 1, -99, 99, n) && n[0] != 0) {
    m.kind = MouseEvent::WHEEL;
    m.wheel = n[0];
  } else {
    return false;
  }
  *item = {ScriptItem::MOUSE, 0, {}, m};
  return true;
}

// Turns one brace token into an item; false when it is not a known token.
bool parse_token(const std::string& tok, ScriptItem* item) {
  for (const auto& k : NamedKeys)
    if (tok == k.name) {
      *item = {k.kind, k.code, {}};
      return true;
    }
  if (tok == "wait") {
    *item = {ScriptItem::WAIT, 0, {}};
    return true;
  }
  if (tok == "close") {
    *item = {ScriptItem::CLOSE, 0, {}};
    return true;
  }
  auto colon = tok.find(':');
  if (colon == std::string::npos) return false;
  std::string head = tok.substr(0, colon), arg = tok.substr(colon + 1);
  if (parse_mouse(head, arg, item)) return true;
  int n;
  if (head == "code" && parse_number(arg, 0, 255, &n)) {
    *item = {ScriptItem::KEY, n, {}};
    return true;
  }
  if (head == "ext" && parse_number(arg, 0, 255, &n)) {
    *item = {ScriptItem::EXTENDED, n, {}};
    return true;
  }
  if (head == "poll" && parse_number(arg, 1, 999999999, &n)) {
    *item = {ScriptItem::POLL, n, {}};
    return true;
  }
  if (head == "dump" && !arg.empty()) {
    *item = {ScriptItem::DUMP, 0, arg};
    return true;
  }
  if (head == "png" && !arg.empty()) {
    *item = {ScriptItem::PNG, 0, arg};
    return true;
  }
  return false;
}

// Reads the item that begins at *at (line ends skipped) and moves *at past
// it; false at the end of the text, or with a message in *error when the
// text there is malformed (error empty otherwise).
bool next_item(const std::string& text, size_t* at, ScriptItem* item, std::string* error) {
  error->clear();
  size_t i = *at;
  while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;  // they only separate a file's lines
  *at = i;
  if (i >= text.size()) return false;
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c != '{') {
    *item = {ScriptItem::KEY, c, {}};
    *at = i + 1;
    return true;
  }
  size_t close = text.find('}', i + 1);
  if (close == std::string::npos) {
    *error = "unclosed '{' at position " + std::to_string(i);
    return false;
  }
  std::string tok = text.substr(i + 1, close - i - 1);
  if (!parse_token(tok, item)) {
    *error = "unknown token {" + tok + "} at position " + std::to_string(i);
    return false;
  }
  *at = close + 1;
  return true;
}

// The item the script has reached; null at its end.
ScriptItem* current_item() {
  // Past the last item (every poll of a long run after the script's end).
  if (!S.have_current && S.next >= S.text.size()) return nullptr;
  if (!S.have_current) {
    std::string error;
    S.have_current = next_item(S.text, &S.next, &S.current, &error);
  }
  return S.have_current ? &S.current : nullptr;
}

// Moves past the item reached.
void advance() { S.have_current = false; }

// True for the items played at once when the script reaches them.
bool reached_at_once(const ScriptItem* it) {
  return it && (it->kind == ScriptItem::DUMP || it->kind == ScriptItem::PNG || it->kind == ScriptItem::CLOSE);
}

// Writes the pictures of the tokens the script has reached and takes in
// its close requests (when asked, stopping after the first run of {close}).
void reach_pictures(bool stop_after_close = false) {
  for (ScriptItem* it = current_item(); reached_at_once(it); it = current_item()) {
    if (it->kind == ScriptItem::CLOSE) {
      advance();
      S.close_requested = true;
      if (CloseHook) CloseHook();
      ScriptItem* after = current_item();
      if (stop_after_close && (!after || after->kind != ScriptItem::CLOSE)) return;
      continue;
    }
    std::string path =
        it->path[0] == '/' || S.picture_dir.empty() ? it->path : S.picture_dir + "/" + it->path;
    bool ok = it->kind == ScriptItem::DUMP ? write_pgm(path) : write_png(path);
    advance();
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

[[noreturn]] void exhausted() {
  std::fprintf(stderr, "script exhausted\n");
  std::exit(3);
}

}  // namespace

bool script_parse(const std::string& text, std::vector<ScriptItem>* items, std::string* error) {
  items->clear();
  size_t at = 0;
  ScriptItem item;
  while (next_item(text, &at, &item, error)) items->push_back(item);
  return error->empty();
}

bool script_install(std::string text, std::string* error, const std::string& picture_dir) {
  std::string problem;
  size_t at = 0;
  ScriptItem item;
  while (next_item(text, &at, &item, &problem)) {
  }
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  S = ScriptState{};
  S.active = true;
  S.text = std::move(text);
  S.picture_dir = picture_dir;
  return true;
}

bool script_active(void) { return S.active; }

bool script_kbhit(void) {
  if (S.pending_second >= 0) return true;
  reach_pictures();
  ScriptItem* it = current_item();
  if (!it) {
    if (++S.exhausted_polls >= EXHAUSTED_POLL_LIMIT) exhausted();
    return false;
  }
  if (it->kind == ScriptItem::MOUSE) {  // only a read that takes the mouse takes it
    advance();
    return script_kbhit();
  }
  if (it->kind == ScriptItem::WAIT) return false;
  if (it->kind == ScriptItem::POLL) {
    if (--it->value <= 0) advance();
    return false;
  }
  return true;
}

int script_getch(MouseEvent* mouse) {
  if (S.pending_second >= 0) {
    int c = S.pending_second;
    S.pending_second = -1;
    return c;
  }
  for (;;) {
    reach_pictures();
    ScriptItem* it = current_item();
    if (!it) exhausted();
    ScriptItem::Kind kind = it->kind;
    int value = it->value;
    MouseEvent event = it->mouse;
    advance();
    if (kind == ScriptItem::MOUSE && mouse) {
      *mouse = event;
      return KEY_MOUSE;
    }
    if (kind == ScriptItem::WAIT || kind == ScriptItem::POLL || kind == ScriptItem::MOUSE) continue;
    if (kind == ScriptItem::EXTENDED) {
      S.pending_second = value;
      return 0;
    }
    return value;
  }
}

bool script_close_requested(void) { return S.close_requested; }

void script_set_close_hook(void (*hook)(void)) { CloseHook = hook; }

bool script_take_close_request(void) {
  if (S.pending_second < 0 && !S.close_requested) reach_pictures(true);
  bool requested = S.close_requested;
  S.close_requested = false;
  return requested;
}
