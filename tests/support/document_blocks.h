// The README's screen pictures and the manual pages' example sessions, drawn from the built
// programs: each runs in a fresh folder holding the sample data, with its keys on a pipe and
// its screen read back as a transcript, and the rows of one moment are cut from it. Used by
// the tool that rewrites the blocks (scripts/readme-pictures) and by the test that checks
// them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace suite_testing {

// Where a block stands: the document (relative to the source folder), and the whole lines
// that open and close it.
struct DocumentBlock {
  std::string name;  // "picture:evtcast", "session:evtcast"
  std::filesystem::path document;
  std::string begin;
  std::string end;
};

std::vector<DocumentBlock> document_blocks();
// Test names and messages show the block's name.
void PrintTo(const DocumentBlock& block, std::ostream* os);

// What the block must hold, drawn from the program, each line with its '\n'. Throws
// std::runtime_error when the run fails or does not reach the rows the block shows.
std::string drawn_block(const DocumentBlock& block);

// The text between the block's lines in `document`; throws std::runtime_error when the
// document has no such block.
std::string held_block(const std::string& document, const DocumentBlock& block);
// `document` with the block's text replaced by `text`.
std::string with_block(const std::string& document, const DocumentBlock& block,
                       const std::string& text);

std::string read_text(const std::filesystem::path& path);

}  // namespace suite_testing
