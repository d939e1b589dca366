// The key script: parsing and playing it back as the keyboard.
#include "platform/script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture.h"

namespace {

struct ScriptState {
  bool active = false;
  bool close_requested = false;      // a {close} was reached
  std::vector<ScriptItem> items;
  size_t next = 0;
  int pending_second = -1;         // the scan code after an extended key's 0
  unsigned long exhausted_polls = 0;
};
ScriptState S;

constexpr unsigned long EXHAUSTED_POLL_LIMIT = 10000000UL;

struct NamedKey { const char* name; ScriptItem::Kind kind; int code; };
const NamedKey NamedKeys[] = {
  {"Enter", ScriptItem::KEY, 13}, {"Esc", ScriptItem::KEY, 27}, {"Tab", ScriptItem::KEY, 9},
  {"Bksp", ScriptItem::KEY, 8}, {"Space", ScriptItem::KEY, 32},
  {"Up", ScriptItem::EXTENDED, 72}, {"Down", ScriptItem::EXTENDED, 80},
  {"Left", ScriptItem::EXTENDED, 75}, {"Right", ScriptItem::EXTENDED, 77},
  {"PgUp", ScriptItem::EXTENDED, 73}, {"PgDn", ScriptItem::EXTENDED, 81},
  {"CtrlLeft", ScriptItem::EXTENDED, 115}, {"CtrlRight", ScriptItem::EXTENDED, 116},
  {"CtrlUp", ScriptItem::EXTENDED, 141}, {"CtrlDown", ScriptItem::EXTENDED, 145},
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

// Turns one brace token into an item; false when it is not a known token.
bool parse_token(const std::string& tok, ScriptItem* item) {
  for (const auto& k : NamedKeys)
    if (tok == k.name) { *item = {k.kind, k.code, {}}; return true; }
  if (tok == "wait") { *item = {ScriptItem::WAIT, 0, {}}; return true; }
  if (tok == "close") { *item = {ScriptItem::CLOSE, 0, {}}; return true; }
  auto colon = tok.find(':');
  if (colon == std::string::npos) return false;
  std::string head = tok.substr(0, colon), arg = tok.substr(colon + 1);
  int n;
  if (head == "code" && parse_number(arg, 0, 255, &n)) { *item = {ScriptItem::KEY, n, {}}; return true; }
  if (head == "ext" && parse_number(arg, 0, 255, &n)) { *item = {ScriptItem::EXTENDED, n, {}}; return true; }
  if (head == "poll" && parse_number(arg, 1, 999999999, &n)) { *item = {ScriptItem::POLL, n, {}}; return true; }
  if (head == "dump" && !arg.empty()) { *item = {ScriptItem::DUMP, 0, arg}; return true; }
  if (head == "png" && !arg.empty()) { *item = {ScriptItem::PNG, 0, arg}; return true; }
  return false;
}

// Writes the pictures of the tokens the script has reached and takes in
// its close requests (when asked, stopping after the first run of {close}).
void reach_pictures(bool stop_after_close = false) {
  while (S.next < S.items.size() && (S.items[S.next].kind == ScriptItem::DUMP ||
                                     S.items[S.next].kind == ScriptItem::PNG ||
                                     S.items[S.next].kind == ScriptItem::CLOSE)) {
    const ScriptItem& it = S.items[S.next++];
    if (it.kind == ScriptItem::CLOSE) {
      S.close_requested = true;
      if (stop_after_close && (S.next >= S.items.size() || S.items[S.next].kind != ScriptItem::CLOSE)) return;
      continue;
    }
    bool ok = it.kind == ScriptItem::DUMP ? write_pgm(it.path) : write_png(it.path);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", it.path.c_str());
  }
}

[[noreturn]] void exhausted() {
  std::fprintf(stderr, "script exhausted\n");
  std::exit(3);
}

}  // namespace

bool script_parse(const std::string& text, std::vector<ScriptItem>* items, std::string* error) {
  items->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r') continue;  // line ends only separate a script file's lines
    if (c != '{') { items->push_back({ScriptItem::KEY, c, {}}); continue; }
    size_t close = text.find('}', i + 1);
    if (close == std::string::npos) {
      *error = "unclosed '{' at position " + std::to_string(i);
      return false;
    }
    std::string tok = text.substr(i + 1, close - i - 1);
    ScriptItem item;
    if (!parse_token(tok, &item)) {
      *error = "unknown token {" + tok + "} at position " + std::to_string(i);
      return false;
    }
    items->push_back(item);
    i = close;
  }
  return true;
}

void script_install(const std::vector<ScriptItem>& items) {
  S = ScriptState{};
  S.active = true;
  S.items = items;
}

bool script_active(void) { return S.active; }

bool script_kbhit(void) {
  if (S.pending_second >= 0) return true;
  reach_pictures();
  if (S.next >= S.items.size()) {
    if (++S.exhausted_polls >= EXHAUSTED_POLL_LIMIT) exhausted();
    return false;
  }
  ScriptItem& it = S.items[S.next];
  if (it.kind == ScriptItem::WAIT) return false;
  if (it.kind == ScriptItem::POLL) {
    if (--it.value <= 0) ++S.next;
    return false;
  }
  return true;
}

int script_getch(void) {
  if (S.pending_second >= 0) {
    int c = S.pending_second;
    S.pending_second = -1;
    return c;
  }
  for (;;) {
    reach_pictures();
    if (S.next >= S.items.size()) exhausted();
    const ScriptItem& it = S.items[S.next++];
    if (it.kind == ScriptItem::WAIT || it.kind == ScriptItem::POLL) continue;
    if (it.kind == ScriptItem::EXTENDED) {
      S.pending_second = it.value;
      return 0;
    }
    return it.value;
  }
}

bool script_take_close_request(void) {
  if (S.pending_second < 0 && !S.close_requested) reach_pictures(true);
  bool requested = S.close_requested;
  S.close_requested = false;
  return requested;
}
