// The parts of a path, as the host names them: slashes only on POSIX; either
// slash and a drive letter on Windows.
#include "console/files/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// One path and what the three splitting functions must return for it; `prefix` followed by `base`
// spells `path` again, since base_name cuts off just what directory_prefix returns.
struct PathCase {
  const char* path;
  const char* prefix;
  const char* base;
  const char* directory;
};

// GoogleTest finds this overload through the argument's namespace and names a failing case by its
// path rather than by the struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << '"' << c.path << '"';
}

class PathParts : public testing::TestWithParam<PathCase> {};

// The functions return std::string, so the comparisons are of text, not of pointers. A failed
// EXPECT_EQ lets the remaining ones run.
TEST_P(PathParts, SplitAsTheHostDoes) {
  const PathCase& c = GetParam();
  EXPECT_EQ(directory_prefix(c.path), c.prefix);
  EXPECT_EQ(base_name(c.path), c.base);
  EXPECT_EQ(directory_of(c.path), c.directory);
}

// These rows use neither a backslash nor a colon, so they hold on both hosts. "data/" loses its
// slash as a directory, but "/" is a root prefix of one character and keeps it.
INSTANTIATE_TEST_SUITE_P(EveryHost, PathParts,
                         testing::Values(PathCase{"EVTCAST.DAT", "", "EVTCAST.DAT", "."},
                                         PathCase{"data/PHASE.DAT", "data/", "PHASE.DAT", "data"},
                                         PathCase{"/PHASE.DAT", "/", "PHASE.DAT", "/"},
                                         PathCase{"/a/b/LPT1", "/a/b/", "LPT1", "/a/b"}));

#ifdef _WIN32
// "C:\" has three characters with a colon second, so it stays whole as a directory; the longer
// "C:\satkit\" drops its final backslash.
INSTANTIATE_TEST_SUITE_P(Windows, PathParts,
                         testing::Values(PathCase{"data\\PHASE.DAT", "data\\", "PHASE.DAT", "data"},
                                         PathCase{"C:\\satkit\\EVTCAST.DAT", "C:\\satkit\\",
                                                  "EVTCAST.DAT", "C:\\satkit"},
                                         PathCase{"C:\\EVTCAST.DAT", "C:\\", "EVTCAST.DAT", "C:\\"},
                                         PathCase{"C:EVTCAST.DAT", "C:", "EVTCAST.DAT", "C:"},
                                         PathCase{"C:/satkit/PHASE.DAT", "C:/satkit/", "PHASE.DAT",
                                                  "C:/satkit"}));

TEST(IsAbsolute, TheRootsOfWindows) {
  EXPECT_TRUE(is_absolute("C:\\satkit"));
  EXPECT_TRUE(is_absolute("c:/satkit"));
  EXPECT_TRUE(is_absolute("\\satkit"));
  EXPECT_FALSE(is_absolute("C:satkit"));  // drive C's current folder
  EXPECT_FALSE(is_absolute("satkit\\EVTCAST.DAT"));
}

// The colon is in the separator list so that directory_prefix can cut after it, and is_separator
// has to exclude it by name.
TEST(IsSeparator, BothSlashesButNotTheDrivesColon) {
  EXPECT_TRUE(is_separator('\\'));
  EXPECT_TRUE(is_separator('/'));
  EXPECT_FALSE(is_separator(':'));
}

TEST(PathIn, JoinsWithABackslash) {
  EXPECT_EQ(path_in("C:\\satkit", "KITGUIDE.TXT"), "C:\\satkit\\KITGUIDE.TXT");
}
#else
TEST(PathIn, JoinsWithASlash) {
  EXPECT_EQ(path_in("/usr/share/satkit", "KITGUIDE.TXT"), "/usr/share/satkit/KITGUIDE.TXT");
}

// With "/" as the only separator, "a\b" and "C:x" have an empty prefix: the whole text is the base
// name and the directory is ".".
TEST(PosixPaths, ABackslashIsAPlainCharacter) {
  EXPECT_EQ(base_name("a\\b"), "a\\b");
  EXPECT_EQ(directory_of("C:x"), ".");
  EXPECT_TRUE(is_absolute("/usr/share/satkit"));
  EXPECT_FALSE(is_absolute("C:\\satkit"));
  EXPECT_TRUE(is_separator('/'));
  EXPECT_FALSE(is_separator('\\'));
}
#endif

}  // namespace
}  // namespace console
