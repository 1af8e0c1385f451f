#include "console/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/core/cp437.h"

namespace console {
namespace {

// ---- Writing events as words, so a table reads like the keyboard -----------

std::string extended_name(Key key) {
  using namespace keys;
  static const std::vector<std::pair<Key, std::string>> names = {
      {up, "Up"},
      {down, "Down"},
      {left, "Left"},
      {right, "Right"},
      {home, "Home"},
      {end, "End"},
      {page_up, "PgUp"},
      {page_down, "PgDn"},
      {insert, "Ins"},
      {del, "Del"},
      {ctrl_left, "CtrlLeft"},
      {ctrl_right, "CtrlRight"},
      {ctrl_end, "CtrlEnd"},
      {ctrl_home, "CtrlHome"},
  };
  for (int n = 1; n <= function_keys; ++n) {
    if (key == function(n)) return "F" + std::to_string(n);
  }
  for (const auto& [named, name] : names) {
    if (named == key) return name;
  }
  return "scan" + std::to_string(key.code());
}

std::string byte_name(unsigned char byte) {
  static const std::map<unsigned char, std::string> names = {
      {0, "NUL"}, {8, "BS"}, {9, "Tab"}, {10, "LF"}, {13, "Enter"}, {27, "Esc"}, {32, "Space"},
  };
  if (auto found = names.find(byte); found != names.end()) return found->second;
  if (byte < 32) return std::string("^") + static_cast<char>('@' + byte);
  if (byte < 128) return std::string(1, static_cast<char>(byte));
  static const char digits[] = "0123456789ABCDEF";
  return std::string("x") + digits[byte >> 4] + digits[byte & 15];
}

std::string name_of(const KeyEvent& event) {
  switch (event.kind) {
    case KeyEvent::Kind::brk:
      return "Break";
    case KeyEvent::Kind::refused:
      return "Refused";
    case KeyEvent::Kind::key:
      break;
  }
  return event.key.extended() ? extended_name(event.key) : byte_name(event.key.code());
}

std::string names_of(const KeyEvents& events) {
  std::string words;
  for (const KeyEvent& event : events) {
    if (!words.empty()) words += ' ';
    words += name_of(event);
  }
  return words;
}

// All bytes at one instant, then the end of input.
std::string decode(const std::string& bytes, bool newline_is_enter = false) {
  KeyEvents events;
  KeyDecoder decoder(events, newline_is_enter);
  for (unsigned char byte : bytes) decoder.feed(byte, 0);
  decoder.finish();
  return names_of(events);
}

// Bytes with the time each arrives; a step without bytes is a tick. No finish:
// what the clock alone resolves is the point.
struct Step {
  std::int64_t at_ms;
  std::string bytes;
};

std::string decode_timed(const std::vector<Step>& steps) {
  KeyEvents events;
  KeyDecoder decoder(events);
  for (const Step& step : steps) {
    if (step.bytes.empty()) decoder.tick(step.at_ms);
    for (unsigned char byte : step.bytes) decoder.feed(byte, step.at_ms);
  }
  return names_of(events);
}

struct Case {
  std::string bytes;
  std::string keys;
};

void expect_cases(const std::vector<Case>& cases, bool newline_is_enter = false) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes, newline_is_enter), c.keys)
        << "input: " << testing::PrintToString(c.bytes);
  }
}

std::string utf8(char32_t code_point) {
  std::string out;
  append_utf8(out, code_point);
  return out;
}

// ---- Escape sequences --------------------------------------------------------

TEST(KeySequences, EveryTerminalFamilysFormGivesTheSuitesKey) {
  expect_cases({
      // cursor keys, normal and application mode (all families)
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},
      // Home and End: xterm/VTE, tmux/screen and the Linux console, rxvt
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "Home End Home End"},
      {"\x1b[1~\x1b[4~", "Home End"},
      {"\x1b[7~\x1b[8~", "Home End"},
      // editing keypad
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Ins Del PgUp PgDn"},
      // Ctrl-arrows, Ctrl-Home, Ctrl-End: xterm/VTE, the older single-parameter form, rxvt
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H", "CtrlLeft CtrlRight CtrlEnd CtrlHome"},
      {"\x1b[5D\x1b[5C\x1b[5F\x1b[5H", "CtrlLeft CtrlRight CtrlEnd CtrlHome"},
      {"\x1bO5D\x1bO5C", "CtrlLeft CtrlRight"},
      {"\x1bOd\x1bOc\x1b[8^\x1b[7^", "CtrlLeft CtrlRight CtrlEnd CtrlHome"},
      // F1 to F10: xterm/VTE, rxvt and VT220 keyboards, the Linux console
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "F1 F2 F3 F4"},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "F1 F2 F3 F4 F5"},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "F6 F7 F8 F9 F10"},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "F1 F2 F3 F4 F5"},
  });
}

TEST(KeySequences, OtherModifiersGiveThePlainKey) {
  expect_cases({
      // Shift, Alt, Ctrl where the key has no Ctrl form of its own
      {"\x1b[1;2A\x1b[1;3B\x1b[1;5A\x1b[1;2D", "Up Down Up Left"},
      {"\x1b[3;5~\x1b[2;2~\x1b[15;2~\x1b[21;5~", "Del Ins F5 F10"},
      {"\x1bO2P", "F1"},
      // rxvt: Shift-arrows, Ctrl-Up/Down, Shift- and Ctrl-editing keys
      {"\x1b[a\x1b[b\x1b[c\x1b[d", "Up Down Right Left"},
      {"\x1bOa\x1bOb", "Up Down"},
      {"\x1b[2$\x1b[3^\x1b[7$\x1b[11^", "Ins Del Home F1"},
      // Ctrl-Shift keeps the Ctrl form, as on the PC
      {"\x1b[1;6D\x1b[8@", "CtrlLeft CtrlEnd"},
  });
}

TEST(KeySequences, UnknownOrMalformedSequenceIsSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[Z",               // Shift-Tab
      "\x1b[23~",             // F11
      "\x1b[99~",             // no such key
      "\x1b[~",               // numbered key without its number
      "\x1bOx",               // keypad in application mode
      "\x1b[[Z",              // Linux console form, unknown letter
      "\x1b[?1049h",          // private parameters
      "\x1b[24;80R",          // a cursor report
      "\x1b[1;2P",            // xterm's Shift-F1 looks like a cursor report at row 1
      "\x1b[1;2;3A",          // three parameters
      "\x1b[2;5A",            // a letter final with a first parameter other than 1
      "\x1b[1;0A",            // modifier 0
      "\x1b[1;A",             // empty modifier
      "\x1b[ A",              // intermediate byte
      "\x1b[00000000003;5~",  // longer than any key; its first bytes alone would read as Del
      "\x1b[9999999999D",     // number overflow
  };
  for (const std::string& sequence : unknown) {
    EXPECT_EQ(decode(sequence + "x"), "x") << testing::PrintToString(sequence);
  }
}

TEST(KeySequences, ByteThatCannotContinueASequenceDropsItAndCounts) {
  expect_cases({
      {"\x1b[1\r", "Enter"},
      {"\x1b[1;5\x03", "Break"},
      {"\x1bO\x7f", "BS"},
      {"\x1b[[\x01", "^A"},
      {"\x1b[\x1b[A", "Up"},
      {"\x1b[\xc3\xa9", "x82"},
  });
}

TEST(KeySequences, EscWithBytesRightBehindItIsNoEscKey) {
  expect_cases({
      // Alt-x, Alt-Backspace in both forms, Alt-Enter, Alt-e-acute: consumed and ignored
      {"\x1bx"
       "a",
       "a"},
      {"\x1b\x7f"
       "a",
       "a"},
      {"\x1b\x08"
       "a",
       "a"},
      {"\x1b\ra", "a"},
      {"\x1b\xc3\xa9"
       "a",
       "a"},
      {"\x1b\x80"
       "a",
       "a"},
      // rxvt's Alt-arrows give the plain key, as the other modifiers do; Alt-Esc is Esc
      {"\x1b\x1b[A", "Up"},
      {"\x1b\x1b", "Esc"},
      // the break always gets through
      {"\x1b\x03", "Break"},
  });
}

TEST(KeySequences, TerminalStringsAreConsumedWhole) {
  expect_cases({
      {"\x1b]0;title\x07"
       "a",
       "a"},  // OSC ended by BEL: xterm's title report
      {"\x1b]11;rgb:0000/0000/0000\x1b\\"
       "a",
       "a"},  // OSC ended by ST: a colour report
      {"\x1bP1$r0m\x1b\\"
       "a",
       "a"},  // DCS: a settings report
      {"\x1b_Gi=1;OK\x1b\\"
       "a",
       "a"},  // APC: a graphics reply
      {"\x1b^note\x1b\\"
       "a",
       "a"},  // PM
      {"\x1b]0;\r\n\t[A\x7f\xc3\xa9\x08\x07"
       "a",
       "a"},  // nothing inside is typed, however key-like
      // CAN and SUB cut a string short, an ESC that is not ST starts afresh, the break gets
      // through
      {"\x1b]0;x\x18"
       "a",
       "a"},
      {"\x1bPq#0\x1a"
       "a",
       "a"},
      {"\x1bPq#0\x1b[A", "Up"},
      {"\x1b]0;x\x03"
       "a",
       "Break a"},
  });
}

TEST(KeySequences, ScriptedInputDecodesSequencesTheSameWay) {
  expect_cases({{"\x1b[A\x1bOP\x1b[1;5D\x1b", "Up F1 CtrlLeft Esc"}}, true);
}

// ---- The clock ---------------------------------------------------------------

TEST(KeyTiming, LoneEscAndStalledSequencesResolveAtTheDeadline) {
  const std::vector<std::pair<std::vector<Step>, std::string>> cases = {
      // a lone ESC becomes Esc at 30 ms, not before
      {{{0, "\x1b"}, {29, ""}}, ""},
      {{{0, "\x1b"}, {30, ""}}, "Esc"},
      // a byte arriving after the deadline, with no tick between, is not part of it
      {{{0, "\x1b"}, {30, "[A"}}, "Esc [ A"},
      {{{0, "\x1b"}, {31, "x"}}, "Esc x"},
      // a string that stalls is dropped (Alt-Shift-P opens one); what comes later is typed
      {{{0, "\x1bP"}, {29, "q"}, {59, "a"}}, "a"},
      {{{0, "\x1b]0;"}, {30, ""}, {40, "a"}}, "a"},
      // each byte of a slow sequence renews the deadline
      {{{0, "\x1b"}, {29, "["}, {58, "1"}, {87, ";5"}, {116, "D"}}, "CtrlLeft"},
      // a sequence that stalls is dropped; what comes later is typed
      {{{0, "\x1b["}, {30, ""}, {40, "A"}}, "A"},
      {{{0, "\x1b[1;"}, {31, "5D"}}, "5 D"},
      // a UTF-8 character cut off is refused
      {{{0, "\xc3"}, {30, ""}}, "Refused"},
      {{{0, "\xc3"}, {29, "\xa9"}}, "x82"},
  };
  for (const auto& [steps, keys] : cases) {
    std::string shown;
    for (const Step& step : steps) shown += std::to_string(step.at_ms) + ":" + step.bytes + " ";
    EXPECT_EQ(decode_timed(steps), keys) << testing::PrintToString(shown);
  }
}

TEST(KeyTiming, DeadlineIsSetOnlyWhileSomethingWaits) {
  KeyEvents events;
  KeyDecoder decoder(events);
  EXPECT_FALSE(decoder.deadline());
  decoder.feed('a', 100);
  EXPECT_FALSE(decoder.deadline());
  decoder.feed(0x1b, 100);
  EXPECT_EQ(decoder.deadline(), 130);
  decoder.feed('[', 110);
  EXPECT_EQ(decoder.deadline(), 140);
  decoder.feed('A', 120);
  EXPECT_FALSE(decoder.deadline());
  decoder.feed(0xe2, 200);
  EXPECT_EQ(decoder.deadline(), 230);
  decoder.finish();
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(names_of(events), "a Up Refused");
}

TEST(KeyTiming, EndOfInputResolvesWhatWaits) {
  expect_cases({
      {"\x1b", "Esc"},
      {"x\x1b[", "x"},
      {"\x1b[1;5", ""},
      {"\x1bO", ""},
      {"\xe2\x94", "Refused"},
  });
}

// ---- The keys programs compare ----------------------------------------------------

TEST(KeyText, IsTheByteOrNulAndTheScanCode) {
  using namespace keys;
  const std::vector<std::pair<Key, std::string>> cases = {
      {enter, "\r"},
      {backspace, "\b"},
      {esc, "\x1b"},
      {Key::of_byte(0x82), "\x82"},
      {up, std::string("\0\x48", 2)},
      {down, std::string("\0\x50", 2)},
      {left, std::string("\0\x4b", 2)},
      {right, std::string("\0\x4d", 2)},
      {home, std::string("\0\x47", 2)},
      {end, std::string("\0\x4f", 2)},
      {page_up, std::string("\0\x49", 2)},
      {page_down, std::string("\0\x51", 2)},
      {insert, std::string("\0\x52", 2)},
      {del, std::string("\0\x53", 2)},
      {ctrl_left, std::string("\0\x73", 2)},
      {ctrl_right, std::string("\0\x74", 2)},
      {ctrl_end, std::string("\0\x75", 2)},
      {ctrl_home, std::string("\0\x77", 2)},
      {function(1), std::string("\0\x3b", 2)},
      {function(10), std::string("\0\x44", 2)},
  };
  for (const auto& [key, text] : cases) {
    EXPECT_EQ(key_text(key), text) << extended_name(key);
  }
}

// ---- Single bytes ----------------------------------------------------------------

TEST(KeyBytes, ControlAndPrintableBytes) {
  expect_cases({
      {std::string(1, '\0'), "NUL"},
      {"\x01\x02\x06\x0b\x0e\x12\x1c\x1d\x1f", "^A ^B ^F ^K ^N ^R ^\\ ^] ^_"},
      {"\x08\x7f", "BS BS"},
      {"\x03", "Break"},
      {"\t\r\n", "Tab Enter LF"},
      {" az~[O", "Space a z ~ [ O"},
  });
}

TEST(KeyBytes, CrLfAndCrLfInBothModes) {
  struct NewlineCase {
    std::string bytes;
    std::string terminal;
    std::string scripted;
  };
  const std::vector<NewlineCase> cases = {
      {"a\rb", "a Enter b", "a Enter b"},       {"a\nb", "a LF b", "a Enter b"},
      {"a\r\nb", "a Enter LF b", "a Enter b"},  {"\r\r", "Enter Enter", "Enter Enter"},
      {"\n\n", "LF LF", "Enter Enter"},         {"\n\r", "LF Enter", "Enter Enter"},
      {"\r\n\n", "Enter LF LF", "Enter Enter"}, {"\r\n\r\n", "Enter LF Enter LF", "Enter Enter"},
      {"\rx\n", "Enter x LF", "Enter x Enter"},
  };
  for (const NewlineCase& c : cases) {
    EXPECT_EQ(decode(c.bytes, false), c.terminal) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decode(c.bytes, true), c.scripted) << testing::PrintToString(c.bytes);
  }
}

// ---- UTF-8 ---------------------------------------------------------------------

TEST(KeyUtf8, EveryCharacterOfTheUpperHalfIsTypedAsItsByte) {
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(decode(utf8(cp437_to_unicode(byte))), byte_name(byte)) << byte;
  }
}

TEST(KeyUtf8, GlyphsOfControlBytesAreRefusedNotTypedAsControls) {
  for (int byte : {1, 3, 8, 13, 27, 31, 127}) {
    EXPECT_EQ(decode(utf8(cp437_to_unicode(byte))), "Refused") << byte;
  }
}

TEST(KeyUtf8, UnknownOrInvalidInputIsRefusedAndDecodingGoesOn) {
  expect_cases({
      {"\xe2\x82\xac"
       "a",
       "Refused a"},  // euro sign: not in the code page
      {"\xf0\x9f\x98\x80"
       "a",
       "Refused a"},  // emoji
      {"\x80"
       "a",
       "Refused a"},  // stray continuation byte
      {"\xbf\xbf", "Refused Refused"},
      {"\xc3"
       "a",
       "Refused a"},                     // truncated, then ASCII
      {"\xc3\xc3\xa9", "Refused x82"},   // truncated, then a whole character
      {"\xe2\x96\x1b[A", "Refused Up"},  // truncated, then a key sequence
      {"\xc0\xaf", "Refused Refused"},   // overlong '/'
      {"\xe0\x80\xaf", "Refused Refused Refused"},
      {"\xed\xa0\x80", "Refused Refused Refused"},              // surrogate
      {"\xf4\x90\x80\x80", "Refused Refused Refused Refused"},  // beyond U+10FFFF
      {"\xf5\xff\xfe", "Refused Refused Refused"},
      {"\xe9t\xe9", "Refused t Refused"},  // Latin-1 bytes from a misconfigured terminal
  });
}

}  // namespace
}  // namespace console
