// The screen as a text stream, for when standard output is not a terminal:
// every glyph in UTF-8, '\n' for every move to the next row, '\f' for a clear.
// Beeps and cursor movements write nothing.
#pragma once

#include "console/screen/drawing.h"
#include "console/screen/output_buffer.h"
#include "console/screen/screen.h"

namespace console {

class Transcript final : public Drawing {
 public:
  explicit Transcript(OutputBuffer& out) : out_(out) {}
  void glyph(int row, int col, unsigned char byte) override;
  void next_row(bool scrolled) override;
  void cleared() override;
  void beep() override {}
  LineEditor::Echo answer_echo() const override { return LineEditor::Echo::at_end; }
  bool seen_live() const override { return false; }

 private:
  OutputBuffer& out_;
};

}  // namespace console
