/*
 * Tables of typed lines are run through parse_answer, each with the target kinds asked for and
 * either the values or the error number expected. Two helpers walk the tables, one for accepted
 * lines and one for refused ones, and the tests group the rows by number form, range, field
 * structure and text. Assigning parsed values and reading bare hex digits are tested apart, by
 * direct calls.
 */
#include "console/core/answer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "console/core/number_grammar.h"
#include "console/core/run_error.h"

namespace console {
namespace {

constexpr TargetKind r32 = TargetKind::real32;
constexpr TargetKind r64 = TargetKind::real64;
constexpr TargetKind txt = TargetKind::text;

struct Accepted {
  const char* line;
  std::vector<TargetKind> kinds;
  std::vector<Value> values;  // the alternative held is checked too
};

struct Refused {
  const char* line;
  std::vector<TargetKind> kinds;
  int conversion_error;  // 0: "Redo from start" alone
};

void expect_accepted(const std::vector<Accepted>& cases) {
  for (const Accepted& c : cases) {
    // The brackets make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("answer [") + c.line + "]");
    const AnswerResult result = parse_answer(c.line, c.kinds);
    // A failed ASSERT leaves the helper, so the remaining rows are not run. The message is
    // evaluated only on failure, when the result does hold an AnswerFault and std::get cannot
    // throw.
    ASSERT_TRUE(std::holds_alternative<std::vector<Value>>(result))
        << "refused with " << std::get<AnswerFault>(result).conversion_error;
    // Variants are equal only when they hold the same alternative, so 0.1f in a row demands a
    // Real32 and 0.1 a Real64. Negative zero equals zero here, which is why the sign has a test of
    // its own.
    EXPECT_EQ(std::get<std::vector<Value>>(result), c.values);
  }
}

void expect_refused(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string("answer [") + c.line + "]");
    const AnswerResult result = parse_answer(c.line, c.kinds);
    ASSERT_TRUE(std::holds_alternative<AnswerFault>(result)) << "accepted";
    EXPECT_EQ(std::get<AnswerFault>(result).conversion_error, c.conversion_error);
  }
}

// Blanks may stand between any parts of a decimal number, so "- 1 2 . 5" is -12.5, and an exponent
// letter without digits changes nothing. In "\t7\t" scan_number itself has to take the trailing
// tab, because parse_answer skips only spaces after a field.
TEST(AnswerNumbers, DecimalFormsAndTheBlanksInsideThem) {
  expect_accepted({
      {"12", {r64}, {12.0}},
      {"- 1 2 . 5", {r64}, {-12.5}},
      {"1 2", {r64}, {12.0}},
      {"12 ", {r64}, {12.0}},
      {"  +5", {r64}, {5.0}},
      {".5", {r64}, {0.5}},
      {"5.", {r64}, {5.0}},
      {"1e3", {r64}, {1000.0}},
      {"1E+3", {r64}, {1000.0}},
      {"25e-1", {r64}, {2.5}},
      {"1d-2", {r64}, {0.01}},
      {"2D2", {r64}, {200.0}},
      {"1 e 5", {r64}, {1e5}},
      {"\t7\t", {r64}, {7.0}},
      {"\n7", {r64}, {7.0}},
      {"1e", {r64}, {1.0}},
      {"0.1", {r64}, {0.1}},
      {"9007199254740993", {r64}, {9007199254740992.0}},  // tie, to even
      {"1.7976931348623157e308", {r64}, {DBL_MAX}},
      {"0.1", {r32}, {0.1f}},
      {"16777217", {r32}, {16777216.0f}},  // tie, to even
  });
}

// An empty line is one empty field, not none. Each comma opens another, so "12,," fills three
// targets, the last field starting at the end of the line.
TEST(AnswerNumbers, NoDigitsAndEmptyFieldsReadZero) {
  expect_accepted({
      {"", {r64}, {0.0}},
      {"   ", {r32}, {0.0f}},
      {"-", {r64}, {0.0}},
      {"E5", {r64}, {0.0}},
      {".", {r64}, {0.0}},
      {"12,,", {r64, r64, r64}, {12.0, 0.0, 0.0}},
      {",,", {r32, r32, r32}, {0.0f, 0.0f, 0.0f}},
  });
}

// Values that fit 16 bits are read as signed 16-bit numbers, larger ones as signed 32-bit: &HFFFF
// is 65535 - 65536 = -1, while &H10000 stays 65536. Of longer numbers the low 32 bits count, so
// &H123456789 loses its leading 1. Without a letter the digits are octal.
TEST(AnswerNumbers, AmpersandForms) {
  expect_accepted({
      {"&H10", {r64}, {16.0}},
      {"&hff", {r64}, {255.0}},
      {"&HFFFF", {r64}, {-1.0}},
      {"&H8000", {r64}, {-32768.0}},
      {"&H10000", {r64}, {65536.0}},
      {"&H7FFFFFFF", {r64}, {2147483647.0}},
      {"&H80000000", {r64}, {-2147483648.0}},
      {"&HFFFFFFFF", {r64}, {-1.0}},
      {"&H123456789", {r64}, {static_cast<double>(0x23456789)}},
      {"&H", {r64}, {0.0}},
      {"&O17", {r64}, {15.0}},
      {"&o17", {r64}, {15.0}},
      {"&17", {r64}, {15.0}},
      {"&", {r64}, {0.0}},
      {"&O177777", {r64}, {-1.0}},
      {"&H1 ", {r64}, {1.0}},
  });
  // The number ends at the first byte that is no digit of its base; what is left is neither a
  // comma nor the end of the line, hence a structure fault.
  expect_refused({
      {"&H1 2", {r64}, 0},  // a blank ends the number
      {"&8", {r64}, 0},
      {"&O9", {r64}, 0},
      {"&HG", {r64}, 0},
      {"-&H1", {r64}, 0},
  });
}

TEST(AnswerNumbers, TypeSuffixes) {
  expect_accepted({
      {"12%", {r64}, {12.0}},
      {"12&", {r64}, {12.0}},
      {"1.5!", {r64}, {1.5}},
      {"1.5e1#", {r64}, {15.0}},
      {"12 %", {r64}, {12.0}},
      {"32767%", {r64}, {32767.0}},
      {"-32768%", {r64}, {-32768.0}},
      {"100000&", {r64}, {100000.0}},
      {"&HFFFF%", {r64}, {-1.0}},
      {"%", {r64}, {0.0}},
  });
  // A point or an exponent is refused with % and & even when the value is whole, as in "1.%" and
  // "1e2%". The % range is tested on the signed reading, so &HFFFF% passes as -1 but &H10000% does
  // not. A second suffix is a stray byte.
  expect_refused({
      {"1.5%", {r64}, err::type_mismatch},
      {"1.%", {r64}, err::type_mismatch},
      {"1e2%", {r64}, err::type_mismatch},
      {"1.5&", {r64}, err::type_mismatch},
      {"1e2&", {r32}, err::type_mismatch},
      {"32768%", {r64}, err::type_mismatch},
      {"-32769%", {r64}, err::type_mismatch},
      {"&H10000%", {r64}, err::type_mismatch},
      {"1e39%", {r32}, err::type_mismatch},  // the suffix is checked first
      {"12%%", {r64}, 0},
      {"12#!", {r64}, 0},
  });
}

// Too small is no fault: 1e-45 lies above half the smallest subnormal, about 1.4e-45, and rounds
// up to it, while 1e-50 becomes zero. The last refused exponent is too long for 64 bits and must
// still count as huge, not wrap.
TEST(AnswerNumbers, RangeOfEachTargetType) {
  expect_accepted({
      {"3.4028235E38", {r32}, {FLT_MAX}},
      {"3.40282356E38", {r32}, {FLT_MAX}},  // below the midpoint to 2^128
      {"-3.4028235E38", {r32}, {-FLT_MAX}},
      {"1e39", {r64}, {1e39}},
      {"1e-45", {r32}, {std::numeric_limits<float>::denorm_min()}},
      {"1e-50", {r32}, {0.0f}},
      {"1e-400", {r64}, {0.0}},
  });
  expect_refused({
      {"1e39", {r32}, err::overflow},
      {"3.5E38", {r32}, err::overflow},
      {"3.4028236E38", {r32}, err::overflow},  // past the midpoint: rounds to infinity
      {"-3.5E38", {r32}, err::overflow},
      {"1.8e308", {r64}, err::overflow},
      {"1e99999999999999999999", {r64}, err::overflow},
  });
}

// The sign must go both from a typed zero and from -1e-400, which becomes zero only by underflow.
TEST(AnswerNumbers, ZeroIsStoredWithoutSign) {
  for (const char* line : {"-0", "-0.0e5", "-1e-400"}) {
    SCOPED_TRACE(line);
    const TargetKind kinds[] = {r64, r32};
    const auto values =
        std::get<std::vector<Value>>(parse_answer(std::string(line) + "," + line, kinds));
    EXPECT_FALSE(std::signbit(std::get<Real64>(values[0])));
    EXPECT_FALSE(std::signbit(std::get<Real32>(values[1])));
  }
}

// With n targets a line needs exactly n - 1 separating commas: one too few leaves a target without
// a field, one too many leaves bytes after the last.
TEST(AnswerStructure, FieldCountsAndStrayBytes) {
  expect_refused({
      {"abc", {r64}, 0},
      {"12abc", {r64}, 0},
      {"12,5", {r64}, 0},
      {"12,", {r64}, 0},
      {"12", {r64, r64, r64}, 0},
      {"", {r64, r64}, 0},
      {"1,2,3,4", {r64, r64, r64}, 0},
      {"12,,,", {r64, r64, r64}, 0},
      {"1.2.3", {r64}, 0},
      {"--5", {r64}, 0},
      {"\"5\"", {r64}, 0},
      {"5;6", {r64, r64}, 0},
  });
  expect_accepted({
      {"1 , 2 ,3", {r64, r64, r64}, {1.0, 2.0, 3.0}},
      {"12,ABC, 3.5", {r64, txt, r32}, {12.0, Text("ABC"), 3.5f}},
  });
}

// Fields are taken left to right, and each is converted before the byte after it is checked. So
// "1e39x" overflows before the x is seen, while "5,1e39" for one target fails at the comma and
// 1e39 is never converted.
TEST(AnswerStructure, FirstFaultMetDecides) {
  expect_refused({
      {"1e39,abc", {r32, r32}, err::overflow},
      {"abc,1e39", {r32, r32}, 0},
      {"1e39x", {r32}, err::overflow},
      {"1e39", {r32, r32}, err::overflow},
      {"1.5%,1e39", {r32, r32}, err::type_mismatch},
      {"1e39,1.5%", {r32, r32}, err::overflow},
      {"5,1e39", {r32}, 0},
      {"5,6,1e39", {r32, r32}, 0},
      {"ABC,1e39,x", {txt, r32, txt}, err::overflow},
  });
}

// A quote counts only as the first byte of a field, so AB"C" keeps its quotes. Blanks inside
// quotes stay, and a missing closing quote takes the rest of the line.
TEST(AnswerText, QuotedAndUnquotedFields) {
  expect_accepted({
      {"  MODE B , MODE JL,MODE S, OFF",
       {txt, txt, txt, txt},
       {Text("MODE B"), Text("MODE JL"), Text("MODE S"), Text("OFF")}},
      {"\"A, B\",C", {txt, txt}, {Text("A, B"), Text("C")}},
      {"\" A \"  ", {txt}, {Text(" A ")}},
      {"\"ABC, D", {txt}, {Text("ABC, D")}},
      {"\"\"", {txt}, {Text()}},
      {"AB\"C\"", {txt}, {Text("AB\"C\"")}},
      {"", {txt}, {Text()}},
      {",x", {txt, txt}, {Text(), Text("x")}},
      {"1e39", {txt}, {Text("1e39")}},
  });
  // Doubled quotes are no escape: the second closes the field and the third is a stray byte. In
  // the last row the open quote swallows the comma, leaving no second field.
  expect_refused({
      {"\"A\" X", {txt}, 0},
      {"\"A\"\"B\"", {txt}, 0},
      {"A,B", {txt}, 0},
      {"\"A,B", {txt, txt}, 0},
  });
}

TEST(AnswerAssign, StoresEachTypeAndLeavesOthersAlone) {
  Real32 single = 1;
  Real64 dual = 2;
  Text name = "old";
  const TargetKind kinds[] = {r32, r64, txt};
  ASSERT_TRUE(std::holds_alternative<AnswerFault>(parse_answer("1,2", kinds)));
  EXPECT_EQ(single, 1);  // parsing alone assigns nothing
  const auto values = std::get<std::vector<Value>>(parse_answer("0.1,0.1,NEW", kinds));
  const Target targets[] = {&single, &dual, &name};
  // Targets and values must pair up by index, since assign throws std::bad_variant_access when the
  // value holds another type.
  for (std::size_t i = 0; i < 3; ++i) assign(targets[i], values[i]);
  EXPECT_EQ(single, 0.1f);
  EXPECT_EQ(dual, 0.1);
  EXPECT_EQ(name, "NEW");
}

// The size of the value, not the count of digits, picks the 16-bit reading: "0000FFFF" is -1 just
// like "FFFF". Reading stops at the first byte that is no hex digit, so "12G4" gives 0x12.
TEST(HexValue, DigitsAfterTheAmpersandH) {
  const struct {
    const char* digits;
    double value;
  } cases[] = {
      {"277e7f80", 662601600},
      {"277FD340", 662601600 + 86976},
      {"2A000000", 704643072},
      {"FFFF", -1},
      {"0000FFFF", -1},
      {"8000", -32768},
      {"7FFF", 32767},
      {"10000", 65536},
      {"FFFFFFFF", -1},
      {"80000000", -2147483648.0},
      {"", 0},
      {"277E 7F80", 0x277E},
      {"zz", 0},
      {"12G4", 0x12},
      {"123456789", 0x23456789},
      {"1FFFFFFFF", -1},  // the low 32 bits are kept
  };
  for (const auto& c : cases) EXPECT_EQ(hex_value(c.digits), c.value) << c.digits;
}

}  // namespace
}  // namespace console
