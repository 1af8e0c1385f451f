// The screen model and print statements on it: zones, the fit check, wraps,
// scrolling and the control bytes, read back from the model's cells.
#include "console/screen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/channel.h"
#include "console/screen/screen_channel.h"
#include "console/screen/transcript.h"

namespace console {
namespace {

struct Item {
  Value value;
  PrintSep sep;
};

class ScreenTest : public ::testing::Test {
 protected:
  void print(const std::vector<Item>& items) {
    for (const Item& item : items) write_item(channel, item.value, item.sep);
  }
  // A row's text with the trailing blanks trimmed.
  std::string row(int r) const {
    std::string text = model.row_bytes(r);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the row reads as empty.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // Declared before the channel, which is built on a reference to it.
  ScreenModel model;
  ScreenChannel channel{model};
};

TEST_F(ScreenTest, NumbersCarryASignPositionAndATrailingBlank) {
  print({{Real32(-5), PrintSep::join},
         {Real32(0.5f), PrintSep::join},
         {Real32(7), PrintSep::newline}});
  EXPECT_EQ(row(1), "-5  .5  7");
}

TEST_F(ScreenTest, ZonesStartEveryFourteenColumnsAndTheSixthWraps) {
  // Zones start at columns 0, 14, 28, 42 and 56. After the 5 no zone is left on the row, so the 6
  // opens row 2 and its separator pads to column 14.
  for (int i = 1; i <= 6; ++i) print({{Real64(i), PrintSep::zone}});
  EXPECT_EQ(row(1), " 1             2             3             4             5");
  EXPECT_EQ(row(2), " 6");
  EXPECT_EQ(model.cursor_row(), 2);
  EXPECT_EQ(model.cursor_col(), 14);
}

TEST_F(ScreenTest, ZoneAfterAnItemEndingOnAZoneBoundaryPadsAWholeZone) {
  // The x's end exactly at column 14, and the separator still pads on to 28.
  print({{Text(14, 'x'), PrintSep::zone}, {Text("y"), PrintSep::newline}});
  EXPECT_EQ(row(1), std::string(14, 'x') + std::string(14, ' ') + "y");
}

TEST_F(ScreenTest, ZoneFromColumnFiftySixEndsTheLine) {
  print({{Text(56, 'a'), PrintSep::zone}, {Text("b"), PrintSep::join}});
  EXPECT_EQ(row(2), "b");
}

TEST_F(ScreenTest, NumberThatFitsOnlyWithoutItsBlankStartsTheNextLine) {
  // The number takes five columns with its sign position and blank: 76 + 5 is 81, one too many,
  // though without the blank it would end exactly at 80.
  print({{Text(76, '.'), PrintSep::join}, {Real32(123), PrintSep::join}});
  EXPECT_EQ(row(1), std::string(76, '.'));
  EXPECT_EQ(row(2), " 123");
}

TEST_F(ScreenTest, LongItemWrapsAtTheEdgeFromColumnZeroButEndsALineFirstElsewhere) {
  const Text long_text(100, 'z');
  // From column 0 the 100 bytes split into 80 and 20. After ten dashes they do not fit in the 70
  // columns left, so row 3 ends first and the same split starts on row 4.
  print({{long_text, PrintSep::newline},
         {Text(10, '-'), PrintSep::join},
         {long_text, PrintSep::newline}});
  EXPECT_EQ(row(1), std::string(80, 'z'));
  EXPECT_EQ(row(2), std::string(20, 'z'));
  EXPECT_EQ(row(3), std::string(10, '-'));
  EXPECT_EQ(row(4), std::string(80, 'z'));
  EXPECT_EQ(row(5), std::string(20, 'z'));
}

TEST_F(ScreenTest, EightyCharactersAndALineEndLeaveNoBlankRow) {
  print({{Text(80, 'e'), PrintSep::newline}, {Text("next"), PrintSep::newline}});
  EXPECT_EQ(row(2), "next");
  EXPECT_EQ(model.cursor_row(), 3);
  EXPECT_EQ(model.cursor_col(), 0);
}

TEST_F(ScreenTest, ItemOfTwoHundredFiftySixBytesNeverFitsAfterColumnZero) {
  print({{Text("a"), PrintSep::join}, {Text(256, 'b'), PrintSep::join}});
  EXPECT_EQ(row(1), "a");
  EXPECT_EQ(row(2), std::string(80, 'b'));
}

TEST_F(ScreenTest, PrintAreaScrollsAndRowTwentyFiveStays) {
  for (int i = 1; i <= 30; ++i) print({{Real64(i), PrintSep::newline}});
  EXPECT_EQ(row(1), " 8");
  EXPECT_EQ(row(23), " 30");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(model.cursor_row(), 24);
  EXPECT_EQ(model.scroll_count(), 7u);
  EXPECT_EQ(row(25), "");
}

TEST_F(ScreenTest, ControlBytesActInsteadOfPrinting) {
  model.print("ab\tc");
  EXPECT_EQ(row(1), "ab      c");
  // The c left the cursor at column 9, so two steps back reach column 7, the last blank of the
  // tab.
  model.print("\b\bX");  // back two, overwrite
  EXPECT_EQ(row(1), "ab     Xc");
  model.print("\x0bH");  // home
  EXPECT_EQ(row(1), "Hb     Xc");
  model.print("\x1f\x1cY\x1e\x1dZ");  // down, right, Y, up, left, Z
  EXPECT_EQ(row(1), "HbZ    Xc");
  EXPECT_EQ(row(2), "  Y");
  // CR and LF each end a line, so the cursor goes from row 1 to row 3.
  model.print("\r\n");
  EXPECT_EQ(model.cursor_row(), 3);
  model.print("q\x0c");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(model.cursor_row(), 1);
}

TEST_F(ScreenTest, OtherControlBytesShowTheirGlyphs) {
  // ESC is not one of the bytes the screen acts on, so the sequence fills five cells as data.
  model.print(std::string("\x1b[2J\x01", 5));
  EXPECT_EQ(model.row_bytes(1).substr(0, 5), std::string("\x1b[2J\x01", 5));
}

TEST_F(ScreenTest, ClearErasesThePrintAreaAndHomesTheCursor) {
  print({{Text("x"), PrintSep::newline}, {Text("y"), PrintSep::join}});
  model.clear();
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(channel.column(), 0);
}

TEST(TranscriptTest, RowMovesAreNewlinesAndClearsAreFormFeeds) {
  ScreenModel model;
  std::string written;
  OutputBuffer out([&written](std::string_view bytes) { written += bytes; });
  Transcript transcript(out);
  model.set_sink(&transcript);
  ScreenChannel channel(model);
  model.clear();
  write_item(channel, Text(80, 'a'), PrintSep::newline);
  write_item(channel, Text(81, 'b'), PrintSep::newline);
  write_item(channel, Text("\xb0\xc4\x01"), PrintSep::newline);
  write_item(channel, Real64(0.1 + 0.2), PrintSep::zone);
  // The buffer holds its bytes until more than 4096 are gathered, so this short output reaches the
  // string only by the flush.
  out.flush();
  // The 80 a's give one newline, not two, and the 81 b's wrap once. The number takes four columns,
  // and ten blanks fill its zone up to column 14.
  EXPECT_EQ(written, "\f" + std::string(80, 'a') + "\n" + std::string(80, 'b') + "\nb\n" +
                         "\u2591\u2500\u263a\n .3 " + std::string(10, ' '));
}

}  // namespace
}  // namespace console
