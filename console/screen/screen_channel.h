// The screen as a print channel: width 80, its column the cursor's.
#pragma once

#include "console/core/channel.h"
#include "console/screen/screen.h"

namespace console {

class ScreenChannel : public Channel {
 public:
  explicit ScreenChannel(ScreenModel& model) : model_(model) {}
  int column() const override { return model_.column(); }
  int width() const override { return ScreenModel::columns; }
  void write(const Text& bytes) override { model_.print(bytes); }
  void end_line() override { model_.line_end(); }

 private:
  ScreenModel& model_;
};

}  // namespace console
