#include "console/data_file_hint.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(MissingFileHint, NamesTheFileTheFolderAndTheSampleWhereOneIsInstalled) {
  EXPECT_EQ(
      missing_file_hint("evtcast", "/home/op/EVTCAST.DAT", "/usr/share/satkit", true),
      "evtcast: EVTCAST.DAT not found in /home/op; a sample is /usr/share/satkit/EVTCAST.DAT\n");
  EXPECT_EQ(missing_file_hint("solocast", "/srv/log/PHASE.DAT", "/opt/share/satkit", false),
            "solocast: PHASE.DAT not found in /srv/log\n");
}

}  // namespace
}  // namespace console
