/*
 * Feeds bytes to libvterm and reads the resulting screen back as trimmed UTF-8 rows. While feed()
 * runs, libvterm calls the functions of ScreenEvents, which store scrolled-off rows, terminal
 * properties and replies in the EmulatedScreen passed as `user`. Visible cells and the cursor are
 * not kept here but asked of libvterm at each read, with its 0-based positions turned into 1-based
 * ones.
 */
#include "tests/support/emulated_screen.h"

#include <vterm.h>

#include <sstream>

#include "console/core/cp437.h"

namespace suite_testing {

namespace {

// One cell as UTF-8: its characters (a base and its combining marks), a blank when empty.
void append_cell(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    console::append_utf8(out, cell.chars[i]);
  }
}

void trim_blanks(std::string& text) {
  // For a text of blanks only, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
}

// Cells laid out in a row; a wide character's second cell adds nothing.
template <typename CellAt>
std::string row_text(int cols, CellAt cell_at) {
  std::string text;
  for (int col = 0; col < cols;) {
    const VTermScreenCell cell = cell_at(col);
    append_cell(text, cell);
    // A wide character at column 4 moves on to column 6; a width of 0 counts as 1, so the loop
    // cannot stand still.
    col += cell.width > 0 ? cell.width : 1;
  }
  trim_blanks(text);
  return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CursorPos& pos) {
  return out << "(row " << pos.row << ", col " << pos.col << ")";
}

// The functions are static because libvterm takes plain C function pointers.
struct ScreenEvents {
  static int pushline(int cols, const VTermScreenCell* cells, void* user) {
    auto* screen = static_cast<EmulatedScreen*>(user);
    screen->scrollback_.push_back(row_text(cols, [&](int col) { return cells[col]; }));
    return 1;
  }

  static int termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* screen = static_cast<EmulatedScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) screen->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) screen->alt_screen_ = value->boolean != 0;
    return 1;
  }

  static void reply(const char* bytes, size_t count, void* user) {
    static_cast<EmulatedScreen*>(user)->replies_.append(bytes, count);
  }

  // libvterm keeps a pointer to this table, so it must outlive every screen.
  static constexpr VTermScreenCallbacks callbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = termprop,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = pushline,
      .sb_popline = nullptr,
  };
};

EmulatedScreen::EmulatedScreen(TermSize size) : size_(size), vt_(vterm_new(size.rows, size.cols)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, ScreenEvents::reply, this);
  screen_ = vterm_obtain_screen(vt_);
  // The callbacks are set before the reset, so the properties it reports already reach the
  // members. The alternate screen must be enabled, or libvterm ignores requests to switch to it.
  vterm_screen_set_callbacks(screen_, &ScreenEvents::callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() {
  // Frees screen_ as well, which belongs to vt_.
  vterm_free(vt_);
}

void EmulatedScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string EmulatedScreen::take_replies() {
  std::string replies = std::move(replies_);
  // A moved-from string has no specified value, so it is emptied explicitly.
  replies_.clear();
  return replies;
}

void EmulatedScreen::resize(TermSize size) {
  // Both sizes must agree, since the reading functions walk size_ and ask libvterm for those
  // cells.
  size_ = size;
  vterm_set_size(vt_, size.rows, size.cols);
}

std::string EmulatedScreen::row(int r) const {
  return row_text(size_.cols, [&](int col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, col}, &cell);
    return cell;
  });
}

std::vector<std::string> EmulatedScreen::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= size_.rows; ++r) all.push_back(row(r));
  return all;
}

std::string EmulatedScreen::dump() const {
  std::ostringstream out;
  out << "screen " << size_.rows << "x" << size_.cols << ", cursor " << cursor() << "\n";
  for (int r = 1; r <= size_.rows; ++r) {
    // The extra blank before rows 1 to 9 lines their bars up with those of two-digit rows.
    out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  }
  return out.str();
}

CursorPos EmulatedScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

}  // namespace suite_testing
