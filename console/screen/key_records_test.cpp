// The console's key records as terminal bytes: the table of virtual keys, the
// characters with their surrogate pairs, and the records that give nothing.
#include "console/screen/key_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

namespace vk = virtual_keys;

// Leaves virtual_key at 0, with the defaults of key down and a repeat of 1, so a case built with
// it turns on the character and modifiers alone.
KeyRecord character(char16_t unit, std::uint32_t modifiers = 0) {
  KeyRecord record;
  record.unit = unit;
  record.modifiers = modifiers;
  return record;
}

// The unit stays 0, meaning no character was typed, so the expected bytes can come only from the
// key code and modifiers.
KeyRecord virtual_key(std::uint16_t key, std::uint32_t modifiers = 0) {
  KeyRecord record;
  record.virtual_key = key;
  record.modifiers = modifiers;
  return record;
}

// One translator takes the whole list, because a high surrogate has to be remembered from one
// record to the next: 0xD83D then 0xDE00 make U+1F600, four bytes. Each call starts a new one, so
// no half pair leaks into another case.
std::string bytes_of(const std::vector<KeyRecord>& records, bool vt_input = false) {
  KeyRecordBytes translator(vt_input);
  std::string bytes;
  for (const KeyRecord& record : records) translator.add(record, bytes);
  return bytes;
}

// The name becomes part of the GoogleTest test name, so it must be unique in the table and hold
// only letters, digits and underscores.
struct Case {
  const char* name;
  std::vector<KeyRecord> records;
  std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failure then shows the case's name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class KeyRecords : public testing::TestWithParam<Case> {};

// Runs with vt_input left false, so the table covers only the mode in which sequences are made
// here.
TEST_P(KeyRecords, GiveTheBytesATerminalSends) {
  EXPECT_EQ(bytes_of(GetParam().records), GetParam().bytes);
}

const std::uint32_t ctrl = key_state::left_ctrl;
const std::uint32_t alt = key_state::left_alt;
// Windows reports AltGr as right Alt with left Ctrl; this pair must give a plain character, where
// left Alt alone puts ESC before it.
const std::uint32_t altgr = key_state::right_alt | key_state::left_ctrl;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyRecords,
    testing::Values(
        Case{"Letter", {character(u'a')}, "a"}, Case{"Enter", {character(u'\r')}, "\r"},
        Case{"CtrlCIsTheBreakByte", {character(0x03, ctrl)}, "\x03"},
        Case{"EscKey", {character(0x1B)}, "\x1b"},
        Case{"CodePage437Letter", {character(u'\u00e9')}, "\xc3\xa9"},
        Case{"BoxDrawing", {character(u'\u2554')}, "\xe2\x95\x94"},
        Case{"SurrogatePair", {character(0xD83D), character(0xDE00)}, "\xf0\x9f\x98\x80"},
        Case{"LoneLowSurrogate", {character(0xDE00)}, "\xef\xbf\xbd"},
        Case{"HighSurrogateThenLetter", {character(0xD83D), character(u'x')}, "\xef\xbf\xbdx"},
        Case{"AltLetterAsATerminalSendsIt", {character(u'x', alt)}, "\x1bx"},
        Case{"AltGrLetterIsPlain", {character(u'@', altgr)}, "@"},
        Case{"RepeatCount",
             {[] {
               KeyRecord r = character(u'z');
               r.repeat = 3;
               return r;
             }()},
             "zzz"},
        Case{"KeyUpGivesNothing",
             {[] {
               KeyRecord r = character(u'q');
               r.key_down = false;
               return r;
             }()},
             ""},
        Case{"AltNumpadCompositionOnAltRelease",
             {[] {
               // The exception to silent key-up records: a character composed on the numpad
               // arrives with the release of Alt, here U+00B0 as C2 B0.
               KeyRecord r = character(u'\u00b0');
               r.key_down = false;
               r.virtual_key = vk::alt;
               return r;
             }()},
             "\xc2\xb0"},
        Case{"ShiftAloneGivesNothing", {virtual_key(0x10, key_state::shift)}, ""},
        Case{"Up", {virtual_key(vk::up)}, "\x1b[A"},
        Case{"Down", {virtual_key(vk::down)}, "\x1b[B"},
        Case{"Right", {virtual_key(vk::right)}, "\x1b[C"},
        Case{"Left", {virtual_key(vk::left)}, "\x1b[D"},
        Case{"CtrlLeft", {virtual_key(vk::left, ctrl)}, "\x1b[1;5D"},
        Case{"CtrlRight", {virtual_key(vk::right, key_state::right_ctrl)}, "\x1b[1;5C"},
        Case{"CtrlUpIsUp", {virtual_key(vk::up, ctrl)}, "\x1b[A"},
        Case{"Home", {virtual_key(vk::home)}, "\x1b[H"},
        Case{"CtrlEnd", {virtual_key(vk::end, ctrl)}, "\x1b[1;5F"},
        Case{"Insert", {virtual_key(vk::insert)}, "\x1b[2~"},
        Case{"Delete", {virtual_key(vk::del)}, "\x1b[3~"},
        Case{"PageUp", {virtual_key(vk::page_up)}, "\x1b[5~"},
        Case{"PageDown", {virtual_key(vk::page_down, key_state::shift)}, "\x1b[6~"},
        Case{"F1", {virtual_key(vk::f1)}, "\x1bOP"},
        Case{"F4", {virtual_key(vk::f1 + 3)}, "\x1bOS"},
        Case{"F5", {virtual_key(vk::f1 + 4)}, "\x1b[15~"},
        Case{"F10", {virtual_key(vk::f10)}, "\x1b[21~"},
        Case{"F11IsNoKeyOfOurs", {virtual_key(vk::f10 + 1)}, ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(KeyRecordsWithVtInput, SequencesPassAsTheyCome) {
  const std::vector<KeyRecord> records = {character(0x1B), character(u'['), character(u'D')};
  EXPECT_EQ(bytes_of(records, true), "\x1b[D");
}

// The console has already sent ESC as its own record while x still carries the Alt bit; a second
// prefix would give ESC ESC x.
TEST(KeyRecordsWithVtInput, AltIsLeftToTheConsole) {
  EXPECT_EQ(bytes_of({character(0x1B), character(u'x', alt)}, true), "\x1bx");
}

}  // namespace
}  // namespace console
