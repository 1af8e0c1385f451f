#include "tests/support/document_blocks.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/support/key_scripts.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;

// A picture is the screen at the moment its last row has been written: the rows since the
// last clear, as many as the 24 rows of the print area hold. A session is every row of that
// screen from its first row on. A row is named by how it begins; no last row means the end of
// the run, no first row the top of the screen. Leading and trailing blank rows, and the blanks
// at the ends of rows, are left out. feedz has no exit of its own: Ctrl-C, the break key,
// ends it.
struct Scene {
  const char* block;
  const char* program;
  const char* script;  // its keys, in tests/key_scripts.txt
  const char* last_row;
  const char* first_row;
};

const Scene kScenes[] = {
    {"picture:evtcast", "evtcast", "worked example", "        4.  CHANGE TIME/ZONE", ""},
    {"picture:solocast", "solocast", "worked example", "PRESS P TO PRINT", ""},
    {"picture:timekit", "timekit", "worked example", "ENTER SELECTION:", ""},
    {"picture:stampcnv", "stampcnv", "worked example", "   Do you want a print-out?", ""},
    {"picture:feedz", "feedz", "worked example", "ENTER for menu", ""},
    {"picture:driftfix", "driftfix", "worked example", "", ""},
    {"session:evtcast", "evtcast", "worked example", "", "MAKE SELECTION:"},
    {"session:solocast", "solocast", "manual page", "PRESS P TO PRINT", "PRESENT CORRECTION"},
    {"session:timekit", "timekit", "manual page", "Press any key", ""},
    {"session:stampcnv", "stampcnv", "manual page", "        Do you want print-out?",
     "       Select now:"},
    {"session:feedz", "feedz", "manual page", "Enter for menu", "    ENTER NUMBER:"},
    {"session:driftfix", "driftfix", "manual page", "", ""},
};

constexpr int kPrintAreaRows = 24;

const Scene& scene_of(const DocumentBlock& block) {
  for (const Scene& scene : kScenes) {
    if (scene.block == block.name) return scene;
  }
  throw std::runtime_error("no scene for " + block.name);
}

std::string run_scene(const Scene& scene) {
  TempDir dir;
  dir.copy_samples();
  const std::string keys = key_script(scene.program, scene.script).whole_run();
  const RunResult run = run_program(scene.program, keys, dir.path(), 20s);
  // A run ends normally, or with the break key where a program has no exit.
  if (run.timed_out || (run.status != 0 && run.status != 130))
    throw std::runtime_error(std::string(scene.program) + " ended with status " +
                             std::to_string(run.status));
  return run.out;
}

std::string without_trailing_blanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The screen at the moment its row beginning with `last` was written (at the end when `last`
// is empty): the rows since the clear before it.
std::vector<std::string> screen_until(std::string_view transcript, std::string_view last) {
  std::vector<std::string> screen;
  for (const std::string& row : transcript_rows(transcript)) {
    if (row == kClearRow) {
      screen.clear();
      continue;
    }
    screen.push_back(without_trailing_blanks(row));
    if (!last.empty() && screen.back().starts_with(last)) return screen;
  }
  if (!last.empty()) throw std::runtime_error("no row begins with \"" + std::string(last) + "\"");
  return screen;
}

std::vector<std::string> cut_rows(const Scene& scene, std::string_view transcript) {
  const std::vector<std::string> screen = screen_until(transcript, scene.last_row);
  auto top = screen.begin();
  if (*scene.first_row != '\0') {
    while (top != screen.end() && !top->starts_with(scene.first_row)) ++top;
    if (top == screen.end())
      throw std::runtime_error("no row begins with \"" + std::string(scene.first_row) + "\"");
  }
  auto bottom = screen.end();
  if (std::string_view(scene.block).starts_with("picture:") && bottom - top > kPrintAreaRows)
    top = bottom - kPrintAreaRows;
  while (top != bottom && top->empty()) ++top;
  while (bottom != top && bottom[-1].empty()) --bottom;
  return {top, bottom};
}

// A row as roff text kept as typed: every character the formatter would act on escaped.
std::string roff_line(const std::string& row) {
  std::string line = "\\&";
  for (const char c : row) {
    switch (c) {
      case '\\':
        line += "\\e";
        break;
      case '-':
        line += "\\-";
        break;
      case '\'':
        line += "\\(aq";
        break;
      case '`':
        line += "\\(ga";
        break;
      case '^':
        line += "\\(ha";
        break;
      case '~':
        line += "\\(ti";
        break;
      default:
        line += c;
    }
  }
  return line;
}

// Rows as Markdown (a picture) or as roff example text (a session).
std::string formatted(const Scene& scene, const std::vector<std::string>& rows) {
  const bool picture = std::string_view(scene.block).starts_with("picture:");
  std::string text = picture ? "```text\n" : ".EX\n";
  for (const std::string& row : rows) text += (picture ? row : roff_line(row)) + "\n";
  return text + (picture ? "```\n" : ".EE\n");
}

struct Span {
  std::size_t start;
  std::size_t end;
};

// Where the block's text stands in `document`, between its opening and closing lines.
Span block_span(const std::string& document, const DocumentBlock& block) {
  const std::string begin = block.begin + "\n";
  const std::size_t open = document.find(begin);
  if (open == std::string::npos || (open > 0 && document[open - 1] != '\n'))
    throw std::runtime_error(block.document.string() + " has no line \"" + block.begin + "\"");
  const std::size_t start = open + begin.size();
  const std::size_t close = document.find(block.end + "\n", start);
  if (close == std::string::npos || (close > start && document[close - 1] != '\n'))
    throw std::runtime_error(block.document.string() + " has no line \"" + block.end +
                             "\" after \"" + block.begin + "\"");
  return {start, close};
}

}  // namespace

std::vector<DocumentBlock> document_blocks() {
  std::vector<DocumentBlock> blocks;
  for (const Scene& scene : kScenes) {
    const std::string_view name = scene.block;
    const std::string program = scene.program;
    if (name.starts_with("picture:")) {
      blocks.push_back({scene.block, "README.md", "<!-- picture: " + program + " -->",
                        "<!-- end of picture -->"});
    } else {
      blocks.push_back({scene.block, "man/" + program + ".1", ".\\\" session: " + program,
                        ".\\\" end of session"});
    }
  }
  return blocks;
}

void PrintTo(const DocumentBlock& block, std::ostream* os) {
  *os << block.name;
}

std::string drawn_block(const DocumentBlock& block) {
  const Scene& scene = scene_of(block);
  return formatted(scene, cut_rows(scene, run_scene(scene)));
}

std::string held_block(const std::string& document, const DocumentBlock& block) {
  const Span span = block_span(document, block);
  return document.substr(span.start, span.end - span.start);
}

std::string with_block(const std::string& document, const DocumentBlock& block,
                       const std::string& text) {
  const Span span = block_span(document, block);
  return document.substr(0, span.start) + text + document.substr(span.end);
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace suite_testing
