// Draws the programs' screens into README.md and their example sessions into the manual pages,
// from the built programs themselves (run by scripts/readme-pictures).
//
//   readme_pictures               rewrites every block in place
//   readme_pictures --show BLOCK  prints what BLOCK ("picture:evtcast") must hold
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/document_blocks.h"

namespace {

using suite_testing::DocumentBlock;

void show(const std::string& name) {
  for (const DocumentBlock& block : suite_testing::document_blocks()) {
    if (block.name == name) {
      std::cout << suite_testing::drawn_block(block);
      return;
    }
  }
  throw std::runtime_error("no block named " + name);
}

// Writes a document only where a block changed, so an unchanged one keeps its time stamp.
void update_all() {
  for (const DocumentBlock& block : suite_testing::document_blocks()) {
    const auto path = suite_testing::suite_source() / block.document;
    const std::string document = suite_testing::read_text(path);
    const std::string updated =
        suite_testing::with_block(document, block, suite_testing::drawn_block(block));
    if (updated != document) std::ofstream(path, std::ios::binary) << updated;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 1) {
      update_all();
    } else if (argc == 3 && first == "--show") {
      show(argv[2]);
    } else {
      std::cerr << "usage: readme_pictures [--show BLOCK]\n";
      return 2;
    }
  } catch (const std::exception& failure) {
    std::cerr << "readme-pictures: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
