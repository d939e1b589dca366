// SPDX-License-Identifier: GPL-3.0-or-later
// The key script: its parser, and kbhit/getch/wait_key played back from it.
#include "platform/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/run.h"

namespace {

// Parses a script that must be well formed.
std::vector<ScriptItem> parse(const std::string& text) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(script_parse(text, &items, &error)) << text << ": " << error;
  return items;
}

// Installs a script as the keyboard.
void play(const std::string& text) {
  std::string error;
  EXPECT_TRUE(script_install(text, &error)) << text << ": " << error;
}

// ---- parsing ----

TEST(ScriptParse, KeysAndTokensBecomeItems) {
  auto items = parse(
      "aZ {Enter}{Esc}{Tab}{Bksp}{Space}{Up}{Down}{Left}{Right}{PgUp}{PgDn}"
      "{CtrlLeft}{CtrlRight}{CtrlUp}{CtrlDown}{code:200}{ext:59}{code:0}");
  struct {
    ScriptItem::Kind kind;
    int value;
  } expected[] = {{ScriptItem::KEY, 'a'},      {ScriptItem::KEY, 'Z'},      {ScriptItem::KEY, ' '},
                  {ScriptItem::KEY, 13},       {ScriptItem::KEY, 27},       {ScriptItem::KEY, 9},
                  {ScriptItem::KEY, 8},        {ScriptItem::KEY, 32},       {ScriptItem::EXTENDED, 72},
                  {ScriptItem::EXTENDED, 80},  {ScriptItem::EXTENDED, 75},  {ScriptItem::EXTENDED, 77},
                  {ScriptItem::EXTENDED, 73},  {ScriptItem::EXTENDED, 81},  {ScriptItem::EXTENDED, 115},
                  {ScriptItem::EXTENDED, 116}, {ScriptItem::EXTENDED, 141}, {ScriptItem::EXTENDED, 145},
                  {ScriptItem::KEY, 200},      {ScriptItem::EXTENDED, 59},  {ScriptItem::KEY, 0}};
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].kind, expected[i].kind) << "item " << i;
    EXPECT_EQ(items[i].value, expected[i].value) << "item " << i;
  }
}

TEST(ScriptParse, MarkersAndPictures) {
  auto items = parse("{wait}{poll:12}{dump:a/b.pgm}{png:shot.png}}{close}");
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[5].kind, ScriptItem::CLOSE);
  EXPECT_EQ(items[0].kind, ScriptItem::WAIT);
  EXPECT_EQ(items[1].kind, ScriptItem::POLL);
  EXPECT_EQ(items[1].value, 12);
  EXPECT_EQ(items[2].kind, ScriptItem::DUMP);
  EXPECT_EQ(items[2].path, "a/b.pgm");
  EXPECT_EQ(items[3].kind, ScriptItem::PNG);
  EXPECT_EQ(items[3].path, "shot.png");
  EXPECT_EQ(items[4].kind, ScriptItem::KEY);  // a lone closing brace is a key
  EXPECT_EQ(items[4].value, '}');
}

TEST(ScriptParse, MouseTokens) {
  auto items = parse("{click:10,5}{dclick:639,479}{drag:100,40,120,0}{wheel:-2}{wheel:3}{rclick:7,8}");
  ASSERT_EQ(items.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i].kind, ScriptItem::MOUSE) << i;
  EXPECT_EQ(items[0].mouse.kind, MouseEvent::CLICK);
  EXPECT_EQ(items[0].mouse.x, 10);
  EXPECT_EQ(items[0].mouse.y, 5);
  EXPECT_EQ(items[0].mouse.clicks, 1);
  EXPECT_EQ(items[1].mouse.clicks, 2);
  EXPECT_EQ(items[1].mouse.x, 639);
  EXPECT_EQ(items[2].mouse.kind, MouseEvent::DRAG);
  EXPECT_EQ(items[2].mouse.x2, 120);
  EXPECT_EQ(items[2].mouse.y2, 0);
  EXPECT_EQ(items[3].mouse.kind, MouseEvent::WHEEL);
  EXPECT_EQ(items[3].mouse.wheel, -2);
  EXPECT_EQ(items[4].mouse.wheel, 3);
  // A right click is the Esc key.
  EXPECT_EQ(items[5].kind, ScriptItem::KEY);
  EXPECT_EQ(items[5].value, 27);
}

TEST(ScriptParse, LineEndsOnlySeparateLines) {
  auto items = parse("ab\r\n{Enter}\nc\n");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].value, 13);
  EXPECT_EQ(items[3].value, 'c');
}

TEST(ScriptParse, MalformedScriptsAreRefused) {
  const char* bad[] = {"{",        "ab{Enter",  "{}",        "{enter}",   "{Foo}",     "{code:256}",
                       "{code:}",  "{code:-1}", "{code:1x}", "{ext:999}", "{poll:0}",  "{poll:}",
                       "{poll:x}", "{dump:}",   "{png:}",    "{wait:3}",  "{Up}{Dwn}", "{close:1}",
                       "{click:1}", "{click:1,2,3}", "{click:640,0}", "{click:0,480}", "{click:-1,0}",
                       "{click:a,b}", "{click:1,}", "{drag:1,2,3}", "{wheel:0}", "{wheel:100}", "{wheel:}",
                       "{dclick:}", "{rclick:5}", "{click}"};
  for (const char* text : bad) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(script_parse(text, &items, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(ScriptParse, MalformedScriptEndsTheRunWithStatusTwo) {
  RunOptions o;
  o.keys = "x{Rigth}";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Rigth"), std::string::npos) << r.err;
  EXPECT_TRUE(r.screen.empty());  // refused before start: nothing drawn
}

// ---- playback ----

TEST(ScriptPlay, PlainAndExtendedKeys) {
  play("a{Up}{code:7}");
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'a');
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 0);
  EXPECT_TRUE(kbhit());  // the scan code waits
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(getch(), 7);
}

TEST(ScriptPlay, MouseEventsReachOnlyAReadThatTakesThem) {
  // A plain read and a poll pass over them; a read that takes the mouse gets them in order.
  play("{click:3,4}a{wheel:1}{Up}{drag:1,2,3,4}b");
  EXPECT_EQ(getch(), 'a');
  EXPECT_TRUE(kbhit());
  MouseEvent m;
  EXPECT_EQ(getch(&m), 0);  // the poll passed over the wheel: the Up arrow comes
  EXPECT_EQ(getch(&m), 72);
  EXPECT_EQ(wait_key(&m), KEY_MOUSE);
  EXPECT_EQ(m.kind, MouseEvent::DRAG);
  EXPECT_EQ(m.x2, 3);
  EXPECT_EQ(wait_key(&m), 'b');
}

TEST(ScriptPlay, WaitKeyGivesTheSecondCodeOfAnExtendedKey) {
  play("{Down}{Enter}H{ext:59}");
  EXPECT_EQ(wait_key(), SCAN_DOWN);
  EXPECT_EQ(wait_key(), KEY_ENTER);
  EXPECT_EQ(wait_key(), SCAN_UP);  // capital H acts as Up
  EXPECT_EQ(wait_key(), 59);
}

TEST(ScriptPlay, WaitHidesKeysFromPollsUntilABlockingRead) {
  play("a{wait}b");
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'a');
  for (int i = 0; i < 100000; ++i) ASSERT_FALSE(kbhit()) << "poll " << i;
  EXPECT_EQ(getch(), 'b');  // the blocking read takes the marker and the key
}

TEST(ScriptPlay, PollHidesKeysForThatManyPolls) {
  play("{poll:3}a{poll:1}{poll:2}b");
  EXPECT_FALSE(kbhit());
  EXPECT_FALSE(kbhit());
  EXPECT_FALSE(kbhit());
  EXPECT_TRUE(kbhit());
  EXPECT_TRUE(kbhit());  // a poll does not take the key
  EXPECT_EQ(getch(), 'a');
  EXPECT_FALSE(kbhit());
  EXPECT_FALSE(kbhit());
  EXPECT_FALSE(kbhit());
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'b');
}

TEST(ScriptPlay, CloseIsARequestKeptForTheMenuBarNeverAKey) {
  play("a{close}b{close}{close}c{close}");
  EXPECT_FALSE(take_close_request());
  EXPECT_EQ(getch(), 'a');
  EXPECT_TRUE(kbhit());  // a poll takes the request in and sees the key after it
  EXPECT_EQ(getch(), 'b');
  EXPECT_TRUE(take_close_request());
  EXPECT_EQ(wait_key_or_close(), KEY_CLOSE);  // the two just ahead are one request
  EXPECT_EQ(wait_key_or_close(), 'c');        // each request is taken once
  EXPECT_EQ(wait_key_or_close(), KEY_CLOSE);
}

TEST(ScriptPlay, BlockingReadRemovesPollMarkers) {
  play("{poll:1000}a{poll:5}b");
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 'b');
}

TEST(ScriptPlay, PollsLeftOverDoNotCarryPastTheBlockingRead) {
  play("{poll:4}a{wait}{wait}b");
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(getch(), 'a');
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(getch(), 'b');
}

TEST(ScriptPlay, BlockingReadOnAnExhaustedScriptEndsWithStatusThree) {
  EXPECT_EXIT(
      {
        play("ab");
        getch();
        getch();
        getch();
      },
      ::testing::ExitedWithCode(3), "script exhausted");
}

TEST(ScriptPlay, TenMillionPollsOnAnExhaustedScriptEndWithStatusThree) {
  EXPECT_EXIT(
      {
        play("a");
        getch();
        for (long i = 1; i < 10000000L; ++i)
          if (kbhit()) std::exit(9);
        std::fprintf(stderr, "still running\n");
        kbhit();
        std::exit(8);
      },
      ::testing::ExitedWithCode(3), "still running\nscript exhausted");
}

// ---- pictures at their tokens ----

TEST(ScriptPictures, DumpTokensCatchTheScreenWhenTheScriptGetsThere) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  RunOptions o;
  o.cwd = lab.path;
  // The title screen, then the main screen with the bar on "Folosire", then on "Retea".
  o.keys = "{dump:title.pgm}x{dump:main.pgm}{png:main.png}{Right}";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 3) << r.err;
  Screen title = read_pgm(lab.file("title.pgm")), main = read_pgm(lab.file("main.pgm"));
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(main.empty());
  ASSERT_FALSE(r.screen.empty());
  // The title screen: black, no menu bar.
  EXPECT_EQ(title.at(0, 0), 0);
  EXPECT_EQ(title.at(6, 1), 0);
  // The main screen: the blue bar (colour 1) with "Folosire" inverted (14).
  EXPECT_EQ(main.at(0, 0), 1);
  EXPECT_EQ(main.at(6, 1), 14);
  EXPECT_EQ(main.at(90, 1), 1);
  // At the end the highlight has moved to "Retea".
  EXPECT_EQ(r.screen.at(6, 1), 1);
  EXPECT_EQ(r.screen.at(90, 1), 14);
  std::string png = read_file(lab.file("main.png"));
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace

namespace {

TEST(ScriptPictures, APictureThatCannotBeWrittenIsReportedAndTheRunEndsAsItWould) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  RunOptions o;
  o.cwd = lab.path;
  o.extra_args = {"--png", "/dev/full"};
  // Past the title, then "Iesire" from the last menu: the run's own status 0.
  o.keys = "x{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("cannot write /dev/full\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
}

}  // namespace
