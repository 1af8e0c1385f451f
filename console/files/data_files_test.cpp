// The data files on any file system: the written form, the sequential and random files, the
// rewrite, the refused operations. data_files_posix_test has what only POSIX has (modes,
// the umask, links, sparse files).
#include "console/files/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "data_files_test_fixture.h"
#include "tests/support/error_number.h"

namespace console {
namespace {

using suite_testing::error_number_of;

// ---- The written form ------------------------------------------------------

TEST(WriteForm, NumbersWithoutBlanksTextsInQuotes) {
  // Real32 turns to an E exponent and Real64 to a D exponent once the digits run out: 1e7 needs
  // eight digits and 1e16 seventeen. A fraction below one drops its leading zero, minus zero loses
  // its sign, and a text keeps its blanks and high bytes inside the quotes.
  const struct {
    Value value;
    Text form;
  } cases[] = {
      {Real64(-7), "-7"},         {Real64(165), "165"},
      {Real32(-0.5f), "-.5"},     {Real32(1e7f), "1E+07"},
      {Real64(1e16), "1D+16"},    {Real64(-0.0), "0"},
      {Real32(-32768), "-32768"}, {Text("J ON"), "\"J ON\""},
      {Text(""), "\"\""},         {Text(" a,b \xb0 "), "\" a,b \xb0 \""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_form(c.value), c.form) << c.form;
}

TEST(WriteForm, ReadsBackAsTheSameValueOrIsRefused) {
  // The quote in A"B would end the quoted form early, so that text is refused, while commas,
  // escapes and high bytes pass. The literal with \x1A is in two pieces because a B straight after
  // it would be taken as one more hex digit.
  const struct {
    Value value;
    bool reads_back;
  } cases[] = {
      {Real64(-7), true},
      {Real64(0.1), true},
      {Real64(1.7976931348623157e308), false},  // 1.797693134862316D+308 overflows
      {Real64(1.797693134862315e308), true},
      {Real32(0.5f), true},
      {Real32(3.4028235e38f), false},       // 3.402823E+38 is another Real32
      {Real64(1.2345678901234567), false},  // 16 digits keep it only nearly
      {Text("MODE B, HI"), true},
      {Text("A\"B"), false},
      {Text("A\x1A"
            "B"),
       false},
      {Text(" \xb0 \x01\x1b "), true},
  };
  for (const auto& c : cases) {
    // The target kind follows the type held, since the same digits may read back exactly as one
    // type and not as the other.
    const TargetKind kind = std::holds_alternative<Text>(c.value)     ? TargetKind::text
                            : std::holds_alternative<Real32>(c.value) ? TargetKind::real32
                                                                      : TargetKind::real64;
    EXPECT_EQ(reads_back_as_itself(c.value, kind), c.reads_back) << write_form(c.value);
  }
}

TEST_F(SeqFileTest, WriteFieldsWritesOneLineWithCommas) {
  files.open_output(1, "EVTCAST.DAT");
  files.write_fields(1, {Real64(-7), Real64(165), Text("J ON")});
  // An empty list still ends its line, which gives the second \r\n in the expected bytes.
  files.write_fields(1, {});
  files.close(1);
  EXPECT_EQ(dir_.read_file("EVTCAST.DAT"), "-7,165,\"J ON\"\r\n\r\n");
}

// Zones always pad on a file and no line is ever ended for length.
TEST_F(SeqFileTest, PrintItemToAFileHasUnlimitedWidth) {
  files.open_output(2, "OUT.TXT");
  Channel& file = files.channel(2);
  // 70 is already a zone boundary (5 times 14), yet the zone separator moves on a whole zone, to
  // 84.
  write_item(file, Text(70, 'x'), PrintSep::zone);
  EXPECT_EQ(file.column(), 84);
  write_item(file, Text(100, 'y'), PrintSep::join);
  // The carriage return inside the text sets the column back to 0, so A and B end at 2 and twelve
  // blanks fill the zone up to 14. The 184 columns before it don't count any more.
  write_item(file, Text("\x1b\rAB"), PrintSep::zone);
  EXPECT_EQ(file.column(), 14);
  write_item(file, Real32(2.5f), PrintSep::newline);
  EXPECT_EQ(file.column(), 0);
  files.close(2);
  EXPECT_EQ(dir_.read_file("OUT.TXT"), Text(70, 'x') + Text(14, ' ') + Text(100, 'y') + "\x1b\rAB" +
                                           Text(12, ' ') + " 2.5 \r\n");
}

// ---- Reading back ----------------------------------------------------------

struct Field {
  TargetKind kind;
  Value written;
};

// Values chosen so that their text is exact: a quarter fits 7 digits, a
// 1024th of an integer below 10^9 fits 16.
Field random_field(std::mt19937& random) {
  // The kind is stored beside the value because the reader must pass a target of the same type.
  // Both Real32 cases stay within 7 digits.
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
      // The largest is 39999 / 4 = 9999.75, six digits.
      return {TargetKind::real32,
              Real32(std::uniform_int_distribution<int>(-39999, 39999)(random) / 4.0f)};
    case 1:
      // The widest takes all 16 digits: 999999999 / 1024 = 976562.4990234375, six before the point
      // and ten after it.
      return {TargetKind::real64,
              Real64(std::uniform_int_distribution<int>(-999999999, 999999999)(random) / 1024.0)};
    case 2:
      return {TargetKind::real32,
              Real32(std::uniform_int_distribution<int>(-32768, 32767)(random))};
    default: {
      // A length of 0 is drawn too, so the empty text makes the round trip as well.
      Text text(std::uniform_int_distribution<int>(0, 12)(random), ' ');
      for (char& byte : text) {
        // Bytes from 32 up leave out the control characters, line ends among them. A quote is
        // drawn again because it would close the quoted form.
        do byte = static_cast<char>(std::uniform_int_distribution<int>(32, 255)(random));
        while (byte == '"');
      }
      return {TargetKind::text, text};
    }
  }
}

double number_of(const Value& value) {
  // Widening a Real32 to double is exact, so the results can be compared with EXPECT_EQ and need
  // no tolerance.
  return std::visit(
      [](const auto& v) -> double {
        // The test has to be made at compile time: a plain if would still compile the return of a
        // Text as a double.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Text>) {
          return 0;
        } else {
          return v;
        }
      },
      value);
}

TEST_F(SeqFileTest, RandomRecordsReadBackAsWritten) {
  // The fixed seed makes a failure repeat with the same records.
  std::mt19937 random(20240611);
  std::vector<std::vector<Field>> records(40);
  files.open_output(7, "ROUND.DAT");
  for (auto& record : records) {
    record.resize(std::uniform_int_distribution<int>(1, 8)(random));
    for (Field& field : record) {
      field = random_field(random);
      // One call for each field puts each on a line of its own, so the records only group the
      // fields and the reader meets line ends, not commas, between them.
      files.write_fields(7, {field.written});
    }
  }
  files.close(7);

  files.open_input(7, "ROUND.DAT");
  for (const auto& record : records) {
    for (const Field& field : record) {
      Real32 single = 0;
      Real64 twice = 0;
      Text text;
      // Fields must be read in the order written and each into its own kind; a wrong target would
      // shift or spoil the ones after it.
      switch (field.kind) {
        case TargetKind::real32:
          files.read_fields(7, {&single});
          EXPECT_EQ(single, number_of(field.written));
          break;
        case TargetKind::real64:
          files.read_fields(7, {&twice});
          EXPECT_EQ(twice, number_of(field.written));
          break;
        case TargetKind::text:
          files.read_fields(7, {&text});
          EXPECT_EQ(text, std::get<Text>(field.written));
          break;
      }
    }
  }
  // One more read has to fail, which shows that the file holds no field beyond those written.
  Real64 past_end = 0;
  EXPECT_EQ(error_number_of([&] { files.read_fields(7, {&past_end}); }), err::input_past_end);
}

// ---- A rewrite keeps the old file until it is closed ------------------------

TEST_F(SeqFileTest, OpenOutputAndCloseEmptiesTheFile) {
  dir_.write_file("PHASE.DAT", "old\r\n");
  // Nothing is written between open and close, so the commit itself must replace the old text with
  // an empty file.
  files.open_output(1, "PHASE.DAT");
  files.close(1);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "");
}

TEST_F(SeqFileTest, AbandonKeepsTheOldFileAndRemovesTheTemporary) {
  dir_.write_file("PHASE.DAT", "old\r\n");
  files.open_output(1, "PHASE.DAT");
  files.write_fields(1, {Real64(2)});
  files.abandon_all();
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "old\r\n");
  // The folder listing is what shows that the temporary is gone; the old content alone would not
  // tell.
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"PHASE.DAT"});
}

TEST_F(SeqFileTest, CloseAllFilesCommitsEveryOutputFile) {
  dir_.write_file("IN.DAT", "5\r\n");
  files.open_input(3, "IN.DAT");
  files.open_output(1, "A.DAT");
  // 255 is the highest file number; the refused operations below include 256.
  files.open_output(255, "B.DAT");
  files.write_fields(1, {Real64(1)});
  files.write_fields(255, {Real64(2)});
  files.close_all();
  EXPECT_EQ(dir_.read_file("A.DAT"), "1\r\n");
  EXPECT_EQ(dir_.read_file("B.DAT"), "2\r\n");
  // Every number is free again.
  files.open_input(3, "A.DAT");
  files.open_input(1, "B.DAT");
  files.open_output(255, "C.DAT");
}

// ---- Refused operations -----------------------------------------------------

TEST_F(SeqFileTest, RefusedOperationsGiveTheirErrors) {
  dir_.write_file("IN.DAT", "1,2\r\n");
  // The relative name lands in the test's own folder because the fixture makes that folder
  // current.
  std::filesystem::create_directory("folder");
  files.open_input(1, "IN.DAT");
  files.open_output(2, "OUT.DAT");
  Real64 target = 0;
  const struct {
    const char* what;
    // A plain function pointer takes only lambdas without captures. They reach files because it is
    // at namespace scope, while the local target has to come in as an argument.
    void (*operation)(Real64&);
    int error;
  } cases[] = {
      {"number 0", [](Real64&) { files.open_input(0, "IN.DAT"); }, err::bad_file_number},
      {"number 256", [](Real64&) { files.open_output(256, "X.DAT"); }, err::bad_file_number},
      {"negative number", [](Real64& t) { files.read_fields(-1, {&t}); }, err::bad_file_number},
      {"write to a free number", [](Real64&) { files.write_fields(3, {Real64(1)}); },
       err::bad_file_number},
      {"channel of a free number", [](Real64&) { files.channel(3); }, err::bad_file_number},
      {"close a free number", [](Real64&) { files.close(3); }, err::bad_file_number},
      {"close number 256", [](Real64&) { files.close(256); }, err::bad_file_number},
      {"input on an open number", [](Real64&) { files.open_input(1, "IN.DAT"); },
       err::file_already_open},
      {"output on an open number", [](Real64&) { files.open_output(2, "Y.DAT"); },
       err::file_already_open},
      {"read an output file", [](Real64& t) { files.read_fields(2, {&t}); }, err::input_past_end},
      {"write an input file", [](Real64&) { files.write_fields(1, {Real64(1)}); },
       err::bad_file_mode},
      {"print to an input file", [](Real64&) { files.channel(1); }, err::bad_file_mode},
      {"missing file", [](Real64&) { files.open_input(4, "NONE.DAT"); }, err::file_not_found},
      {"missing directory", [](Real64&) { files.open_input(4, "none/IN.DAT"); },
       err::path_not_found},
      {"a file used as a directory", [](Real64&) { files.open_input(4, "IN.DAT/X"); },
       err::path_not_found},
      {"output into a missing directory", [](Real64&) { files.open_output(4, "none/X.DAT"); },
       err::path_not_found},
      {"empty name", [](Real64&) { files.open_input(4, ""); }, err::bad_file_name},
      {"empty output name", [](Real64&) { files.open_output(4, ""); }, err::bad_file_name},
      {"name with a NUL byte", [](Real64&) { files.open_output(4, Text("IN.DAT\0X", 8)); },
       err::bad_file_name},
      {"input from a directory", [](Real64&) { files.open_input(4, "folder"); },
       err::path_file_access_error},
      {"output over a directory", [](Real64&) { files.open_output(4, "folder"); },
       err::path_file_access_error},
      {"output over a device", [](Real64&) { files.open_output(4, "/dev/null"); },
       err::path_file_access_error},
  };
  // The cases share one state: 1 stays open for input, 2 for output, and 3 and 4 stay free. A case
  // that wrongly succeeded could therefore change the result of a later one.
  for (const auto& c : cases)
    EXPECT_EQ(error_number_of([&] { c.operation(target); }), c.error) << c.what;
  // The refused operations changed nothing that was open.
  files.read_fields(1, {&target});
  // The first field is still unread, so the refused write and print on number 1 did not move its
  // position.
  EXPECT_EQ(target, 1);
  files.write_fields(2, {Real64(9)});
  files.close(2);
  EXPECT_EQ(dir_.read_file("OUT.DAT"), "9\r\n");
  // The listing shows that the refused outputs left no X.DAT, Y.DAT or temporary behind.
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"IN.DAT", "OUT.DAT", "folder"}));
}

TEST_F(SeqFileTest, ReadPastTheLastFieldEnds) {
  dir_.write_file("SHORT.DAT", "1,2,3,4,5,6,7,8,9\r\n");
  files.open_input(1, "SHORT.DAT");
  // Ten targets meet nine fields: the call fails at the tenth, but the nine before it are already
  // stored, so f[8] holds 9. Nothing reads f[9], which has no value.
  Real64 f[10];
  EXPECT_EQ(error_number_of([&] {
              files.read_fields(
                  1, {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9]});
            }),
            err::input_past_end);
  EXPECT_EQ(f[8], 9);
}

// Some editors start a text file with a UTF-8 byte order mark; it is no part
// of the first field.
TEST_F(SeqFileTest, AByteOrderMarkAtTheStartIsSkipped) {
  dir_.write_file("PHASE.DAT", "\xEF\xBB\xBF-7\r\n");
  // The first mark stands before an opening quote, so it must be gone before the field is
  // recognised as quoted. The second is the whole of an unquoted field and comes back as its three
  // bytes.
  dir_.write_file("EVTCAST.DAT", "\xEF\xBB\xBF\"J ON\",\xEF\xBB\xBF\r\n");
  Real64 correction = 0;
  Text name, second;
  files.open_input(1, "PHASE.DAT");
  files.open_input(2, "EVTCAST.DAT");
  files.read_fields(1, {&correction});
  files.read_fields(2, {&name, &second});
  EXPECT_EQ(correction, -7);
  EXPECT_EQ(name, "J ON");
  EXPECT_EQ(second, "\xEF\xBB\xBF") << "only the one at the start is skipped";
}

}  // namespace
}  // namespace console
