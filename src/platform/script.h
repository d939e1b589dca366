// The key script of scripted runs: keys, extended keys, {wait}, {poll:N},
// {dump:PATH}, {png:PATH} and {close} (the window's close request).
#pragma once
#include <string>
#include <vector>

struct ScriptItem {
  enum Kind { KEY, EXTENDED, WAIT, POLL, DUMP, PNG, CLOSE } kind;
  int value;            // key code, or the polls left
  std::string path;     // for DUMP and PNG: the file written, as given
};

// Parses a script; false with a message in *error when it is malformed.
bool script_parse(const std::string& text, std::vector<ScriptItem>* items, std::string* error);
// Installs a parsed script as the keyboard.
void script_install(const std::vector<ScriptItem>& items);
bool script_active(void);
// A poll of the script: true when a key is waiting.
bool script_kbhit(void);
// A blocking read from the script; at its end: pictures, "script exhausted", exit 3.
int script_getch(void);
// True when the script has reached a {close} since the last call (a
// {close} just ahead is reached now); clears it.
bool script_take_close_request(void);
