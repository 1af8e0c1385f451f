/*
 * Checks how a FieldReader splits data-file bytes into numbers and texts, by reading a list of
 * kinds in turn and comparing the outcome with tables of cases. read_all collects the values,
 * while error_reading catches the ProgramEnding that a failed read throws and gives its error
 * number. The later tests feed a reader through append, asking holds_field before each further
 * piece, and expect the outcome of reading the whole file at once. Each read continues where the
 * last one stopped, so the kinds of a case must stand in field order.
 */
#include "console/core/field_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "console/core/run_error.h"

namespace console {
namespace {

constexpr TargetKind r32 = TargetKind::real32;
constexpr TargetKind r64 = TargetKind::real64;
constexpr TargetKind txt = TargetKind::text;

// A fatal read throws out of here, so a case must not list more kinds than its file has fields.
std::vector<Value> read_all(const std::string& bytes, const std::vector<TargetKind>& kinds) {
  FieldReader reader(bytes);
  std::vector<Value> values;
  for (TargetKind kind : kinds) values.push_back(reader.read(kind));
  return values;
}

// The fatal error that reading the kinds in turn ends with, 0 for none.
int error_reading(FieldReader& reader, const std::vector<TargetKind>& kinds) {
  try {
    for (TargetKind kind : kinds) reader.read(kind);
  } catch (const ProgramEnding& ending) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return an int.
    EXPECT_EQ(ending.kind, ProgramEnding::Kind::error);
    return ending.error_number;
  }
  return 0;
}

// A file given as a string literal lands here: a temporary FieldReader cannot bind to the other
// overload's non-const reference.
int error_reading(const std::string& bytes, const std::vector<TargetKind>& kinds) {
  FieldReader reader(bytes);
  return error_reading(reader, kinds);
}

// The settings record: six numbers, then four names.
const std::vector<TargetKind> settings_kinds = {r64, r64, r64, r64, r64, r64, txt, txt, txt, txt};
const std::vector<Value> settings_values = {
    -7.0, 165.0,        190.0,         200.0,        240.0,
    16.0, Text("J ON"), Text("J OFF"), Text("B ON"), Text("OMNIS ON")};

TEST(FieldReaderRecords, LayoutsOfTheSameTenFieldsReadAlike) {
  const std::string files[] = {
      "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n",
      "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON",
      "-7\r\n165\r\n190\r\n200\r\n240\r\n16\r\nJ ON\r\nJ OFF\r\nB ON\r\nOMNIS ON\r\n",
      "-7,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n",
      "  -7 , 165,190 ,200,240,16,  J ON  ,J OFF,\"B ON\"  ,OMNIS ON  \r\n",
      "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n\x1A\x01garbage",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    FieldReader reader(file);
    std::vector<Value> values;
    for (TargetKind kind : settings_kinds) values.push_back(reader.read(kind));
    EXPECT_EQ(values, settings_values);
    // The same reader goes on, to show that trailing blanks, a final CR LF or the bytes from 0x1A
    // on do not count as an eleventh field.
    EXPECT_EQ(error_reading(reader, {txt}), err::input_past_end);
  }
}

// Byte 0x1A ends the data, so "1,2\x1A,3" has two fields and the third read fails. Literals are
// split after \x1A where a digit follows, since a hex escape takes in every hex digit after it.
TEST(FieldReaderRecords, ReadingPastTheLastFieldIsFatal) {
  const struct {
    const char* file;
    std::vector<TargetKind> kinds;
  } cases[] = {
      {"-7,165,190,200,240,16,J ON,J OFF,B ON\r\n", settings_kinds},
      {"-7,165,190,200,240,16,J ON,J OFF,B ON", settings_kinds},
      {"", {r64}},
      {"   ", {txt}},
      {"\r\n", {r64, r64}},
      {"1,2\r\n", {r64, r64, r64}},
      {"1,2\x1A,3", {r64, r64, r64}},
      {"1\x1A"
       "2",
       {r64, r64}},
      {"\x1A"
       "5",
       {r64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(error_reading(c.file, c.kinds), err::input_past_end);
  }
}

TEST(FieldReaderRecords, PositionStopsJustAfterTheLastFieldRead) {
  FieldReader reader("12,34\r\n56");
  reader.read(r64);
  // The comma at index 2 is consumed with its field, so the next read starts at the 3 of "34".
  EXPECT_EQ(reader.position(), 3u);
  reader.read(r64);
  EXPECT_EQ(reader.position(), 7u);  // past the CR LF
  EXPECT_EQ(reader.read(r64), Value(56.0));
  EXPECT_EQ(reader.position(), 9u);
  FieldReader empty_first("\r\n7");  // an empty field, ended by its CR
  EXPECT_EQ(empty_first.read(r64), Value(0.0));
  // CR and LF go together as one end of field; a position of 1 would leave the LF to the next
  // field.
  EXPECT_EQ(empty_first.position(), 2u);
}

// A number field ends at a blank or a separator, and what cannot continue the number is dropped:
// "12abc,5" gives 12, then 5. Quotes mean nothing to it, so "J ON" in quotes reads as 0 and leaves
// ON" for the text. A lone LF is ignored even inside a number: 165 LF 190 is 165190, and &H1F LF 0
// is hex 1F0, or 496.
TEST(FieldReaderNumbers, FieldBoundsAndIgnoredBytes) {
  const struct {
    const char* file;
    std::vector<TargetKind> kinds;
    std::vector<Value> values;
  } cases[] = {
      {"J ON,5", {r64, txt, r64}, {0.0, Text("ON"), 5.0}},
      {"1 2", {r64, r64}, {1.0, 2.0}},
      {"12abc,5", {r64, r64}, {12.0, 5.0}},
      {"1.5.7,x", {r64, r64}, {1.5, 0.0}},
      {"\"J ON\"", {r64, txt}, {0.0, Text("ON\"")}},
      {"1,,3", {r64, r64, r64}, {1.0, 0.0, 3.0}},
      {",\r\n", {r64, r64}, {0.0, 0.0}},
      {"-7,165\n190,200\n", {r64, r64, r64}, {-7.0, 165190.0, 200.0}},
      {"1\n.\n5", {r64}, {1.5}},
      {"&HFFFF,&H10000,&O17,&H1F\n0", {r64, r64, r64, r64}, {-1.0, 65536.0, 15.0, 496.0}},
      {"0.1 12% 2.5#", {r32, r64, r64}, {0.1f, 12.0, 2.5}},
      {"1e-50,1e-400", {r32, r64}, {0.0f, 0.0}},
      {"3.4028235E38", {r32}, {FLT_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Value equality also compares the type held, so 0.1f matches only a field read as real32.
    EXPECT_EQ(read_all(c.file, c.kinds), c.values);
  }
}

// 1e39 fits a double but not a real32, whereas 1.8e308 is already infinite as a double. The suffix
// % asks for an integer up to 32767, which neither 1.5 nor 40000 is.
TEST(FieldReaderNumbers, ConversionErrorsAreFatal) {
  const struct {
    const char* file;
    TargetKind kind;
    int error;
  } cases[] = {
      {"1e39", r32, err::overflow},        {"3.5E38,1", r32, err::overflow},
      {"1.8e308", r64, err::overflow},     {"1.5%", r64, err::type_mismatch},
      {"40000%", r64, err::type_mismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(error_reading(c.file, {c.kind}), c.error);
  }
}

// Quotes count only at the start of a field: there they protect commas and CR LF, and without a
// closing quote the field runs to the end of the file. The closing quote ends the field even with
// no comma after it, so "A"B,C is three fields. Unquoted text loses its outer blanks and any lone
// LF, while a lone CR ends it.
TEST(FieldReaderText, QuotedAndUnquotedFields) {
  const struct {
    const char* file;
    std::vector<TargetKind> kinds;
    std::vector<Value> values;
  } cases[] = {
      {"\"A, B\",\"C\r\nD\"\r\nE", {txt, txt, txt}, {Text("A, B"), Text("C\r\nD"), Text("E")}},
      {"\"A\"B,C", {txt, txt, txt}, {Text("A"), Text("B"), Text("C")}},
      {"\"open, to the end\r\n", {txt}, {Text("open, to the end\r\n")}},
      {"\"\",x", {txt, txt}, {Text(), Text("x")}},
      {"AB\"C,D", {txt, txt}, {Text("AB\"C"), Text("D")}},
      {"  AB  ,CD", {txt, txt}, {Text("AB"), Text("CD")}},
      {"1,\r\n2", {txt, txt, r64}, {Text("1"), Text(), 2.0}},
      {"J ON\nJ OFF\n,X", {txt, txt}, {Text("J ONJ OFF"), Text("X")}},
      {"\n\"B ON\"", {txt}, {Text("B ON")}},
      {"A\rB", {txt, txt}, {Text("A"), Text("B")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(read_all(c.file, c.kinds), c.values);
  }
}

// ---- A file read in pieces --------------------------------------------------

struct Reading {
  // The values read before an error are kept, so two equal readings also failed at the same field.
  std::vector<Value> values;
  int error = 0;
  bool operator==(const Reading&) const = default;
};

// What reading the kinds in turn gives, the bytes handed over `piece` at a
// time, each only while the next field is not yet settled; 0: all at once.
Reading read_in_pieces(const std::string& bytes, const std::vector<TargetKind>& kinds,
                       std::size_t piece) {
  FieldReader reader(piece == 0 ? bytes : std::string());
  std::size_t given = piece == 0 ? bytes.size() : 0;
  Reading reading;
  try {
    for (TargetKind kind : kinds) {
      // Once every byte is given, the read goes ahead even if the field is unsettled, as the end
      // of the file then ends it. `given` may step past the size, but the loop test stops substr
      // from being called there.
      for (; given < bytes.size() && !reader.holds_field(kind); given += piece)
        reader.append(std::string_view(bytes).substr(given, piece));
      reading.values.push_back(reader.read(kind));
    }
  } catch (const ProgramEnding& ending) {
    reading.error = ending.error_number;
  }
  return reading;
}

TEST(FieldReaderPieces, ReadAsTheWholeFileReads) {
  const struct {
    const char* file;
    std::vector<TargetKind> kinds;
  } cases[] = {
      {"-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n", settings_kinds},
      {"-7\r\n165\r\n190\r\n200\r\n240\r\n16\r\nJ ON\r\nJ OFF\r\nB ON\r\nOMNIS ON", settings_kinds},
      {"  -7 , 165,190 ,200,240,16,  J ON  ,J OFF,\"B ON\"  ,OMNIS ON  \r\n", settings_kinds},
      {"-7,165,190,200,240,16,J ON,J OFF\x1A,B ON,OMNIS ON\r\n", settings_kinds},
      {"\"A, B\",\"C\r\nD\"\r\nE", {txt, txt, txt}},
      {"\"A\"B,C", {txt, txt, txt}},
      {"\"open, to the end\r\n", {txt}},
      {"J ON\nJ OFF\n,X", {txt, txt}},
      {"A\rB", {txt, txt}},
      {"1 2", {r64, r64}},
      {"-7,165\n190,200\n", {r64, r64, r64}},
      {"\"J ON\"", {r64, txt}},
      {"1,\r\n2", {txt, txt, r64}},
      {"1.8e308,1", {r64, r64}},
      {"1,2\r\n", {r64, r64, r64}},
      {"   \n  ", {txt}},
  };
  for (const auto& c : cases) {
    // The whole reading is the reference, so this test shows agreement, not correct values.
    const Reading whole = read_in_pieces(c.file, c.kinds, 0);
    // Pieces of one byte part every CR from its LF and every closing quote from what follows it.
    for (std::size_t piece : {1, 2, 3, 7}) {
      SCOPED_TRACE(std::string(c.file) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(read_in_pieces(c.file, c.kinds, piece), whole);
    }
  }
}

// ---- Fields as long as a Text can be, and longer -------------------------------

TEST(FieldReaderLimits, AFieldLongerThanTheLongestTextCannotBeHeld) {
  const std::size_t longest = FieldReader::longest_field;
  // The limit counts the bytes between the quotes, and leading zeros of a number count too:
  // longest - 1 zeros and a 7 just fit, one more zero does not.
  const struct {
    const char* what;
    std::string file;
    TargetKind kind;
    Reading reading;
  } cases[] = {
      {"quoted text", '"' + std::string(longest, 'q') + "\",1", txt, {{Text(longest, 'q')}}},
      {"quoted text too long", '"' + std::string(longest + 1, 'q') + "\"", txt, {{}, 14}},
      {"text", std::string(longest, 't') + ",1", txt, {{Text(longest, 't')}}},
      {"text too long", std::string(longest + 1, 't'), txt, {{}, 14}},
      {"number", std::string(longest - 1, '0') + "7 1", r64, {{7.0}}},
      {"number too long", std::string(longest, '0') + "7 1", r64, {{}, 14}},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {0, 4096}) {
      // Names the case by `what`, as the file itself would flood the trace.
      SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(read_in_pieces(c.file, {c.kind}, piece), c.reading);
    }
  }
}

// A field that never ends is settled as too long after a piece past the
// longest field: the rest of the file is never needed.
TEST(FieldReaderLimits, AFieldThatNeverEndsIsSettledWithinTheLongestFieldAndAPiece) {
  for (TargetKind kind : {r64, txt}) {
    FieldReader reader;
    const std::string piece(4096, '7');
    std::size_t given = 0;
    // The cap of 16 MiB ends the loop should the field never be reported as settled.
    for (; given < (std::size_t{1} << 24) && !reader.holds_field(kind); given += piece.size())
      reader.append(piece);
    // Settling takes at least one byte past the limit, rounded up to whole pieces; the second
    // piece is slack.
    EXPECT_LE(given, FieldReader::longest_field + 2 * piece.size());
    EXPECT_EQ(error_reading(reader, {kind}), err::out_of_string_space);
  }
}

}  // namespace
}  // namespace console
