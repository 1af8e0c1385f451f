// The missing-file hint's line and the escaping of names from outside, on
// any host: the hint as a host prints it after a run is in
// console/unix/run_hints_test.cpp.
#include "console/files/data_file_hint.h"

#include <gtest/gtest.h>

#include "console/files/paths.h"

namespace console {
namespace {

TEST(MissingFileHint, NamesTheFileTheFolderAndTheSampleWhereOneIsInstalled) {
  EXPECT_EQ(missing_file_hint("evtcast", "EVTCAST.DAT", "/home/op", "/usr/share/satkit", true),
            "evtcast: EVTCAST.DAT not found in /home/op; a sample is " +
                path_in("/usr/share/satkit", "EVTCAST.DAT") + "\n");
  EXPECT_EQ(missing_file_hint("solocast", "PHASE.DAT", "/srv/log", "/opt/share/satkit", false),
            "solocast: PHASE.DAT not found in /srv/log\n");
}

// A current folder deeper than the longest path, or one removed meanwhile.
TEST(MissingFileHint, SaysSoWhereTheFolderCouldNotBeNamed) {
  EXPECT_EQ(missing_file_hint("solocast", "PHASE.DAT", "", "/opt/share/satkit", false),
            "solocast: PHASE.DAT not found in the current folder, which could not be named\n");
}

TEST(ShownEscaped, ControlCharactersBytesThatAreNoUtf8AndBackslashesAreEscaped) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"/home/op/run", "/home/op/run"},
      {"/tmp/\x1b]0;TITLE\x07", "/tmp/\\x1B]0;TITLE\\x07"},
      {"a\tb\nc\rd\x7f", "a\\x09b\\x0Ac\\x0Dd\\x7F"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x93\xa1",
       "Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x93\xa1"},
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // a C1 control: CSI
      {"\x9b"
       "31m \xff \xe2\x82",
       "\\x9B31m \\xFF \\xE2\\x82"},
      // On Windows the backslash separates folders and is shown as it is.
      {"C:\\x1B", is_separator('\\') ? "C:\\x1B" : "C:\\\\x1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_escaped(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace console
