/*
 * Checks the exact hint line with and without a sample; the function only joins its arguments, so
 * none of the paths has to exist.
 */
#include "console/data_file_hint.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(MissingFileHint, NamesTheFileTheFolderAndTheSampleWhereOneIsInstalled) {
  EXPECT_EQ(
      missing_file_hint("evtcast", "EVTCAST.DAT", "/home/op", "/usr/share/satkit", true),
      "evtcast: EVTCAST.DAT not found in /home/op; a sample is /usr/share/satkit/EVTCAST.DAT\n");
  EXPECT_EQ(missing_file_hint("solocast", "PHASE.DAT", "/srv/log", "/opt/share/satkit", false),
            "solocast: PHASE.DAT not found in /srv/log\n");
}

}  // namespace
}  // namespace console
