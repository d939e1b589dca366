// SPDX-License-Identifier: GPL-3.0-or-later
// The key-script parser: any text is accepted or refused alike by the
// parser and the installer, and an installed script plays back exactly the
// keys it was parsed into.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptItem> items;
  std::string parse_error, install_error;
  bool parsed = script_parse(text, &items, &parse_error);
  // Pictures would be written where the text says: such scripts are only parsed.
  bool pictures = false;
  for (const ScriptItem& it : items)
    pictures = pictures || it.kind == ScriptItem::DUMP || it.kind == ScriptItem::PNG;
  if (pictures) return 0;
  bool installed = script_install(text, &install_error);
  if (parsed != installed || parse_error != install_error) fuzz_fail("the parser and the installer disagree");
  if (!installed) return 0;
  for (const ScriptItem& it : items) {
    if (it.kind == ScriptItem::KEY && script_getch() != it.value) fuzz_fail("a key played back differs");
    if (it.kind == ScriptItem::EXTENDED && (script_getch() != 0 || script_getch() != it.value))
      fuzz_fail("an extended key played back differs");
  }
  return 0;
}
