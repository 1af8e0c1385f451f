// The PDF writer of the Windows edition, which needs no cairo: its pages read
// back with the poppler tools as the printer would have printed them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lptpdf/pdf_pages.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;
using suite_testing::run_command;
using suite_testing::TempDir;
using Lines = std::vector<std::string>;

class StandardPdf : public testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/pdftotext", X_OK) != 0 || ::access("/usr/bin/pdfinfo", X_OK) != 0)
      GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
  }

  // The printer's bytes laid out and written as out.pdf.
  void write_pdf(std::string_view printed, lptpdf::Paper paper = lptpdf::Paper::a4) {
    const int fd = ::open(dir.file("out.pdf").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
      lptpdf::PdfDocument document(paper, fd);
      for (const lptpdf::Page& page : lptpdf::lay_out_printer_stream(printed))
        document.add_page(page);
      document.finish();
    }
    ::close(fd);
  }

  std::string tool(const std::string& command) {
    const auto run = run_command({"/bin/sh", "-c", command}, "", dir.path());
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    return run.out;
  }

  // The text of each page, its runs of blanks made one and empty lines left out.
  std::vector<Lines> pages(const std::string& mode) {
    std::vector<Lines> pages;
    std::istringstream in(tool("pdftotext " + mode + " out.pdf -"));
    for (std::string page; std::getline(in, page, '\f');) {
      Lines& lines = pages.emplace_back();
      std::istringstream page_in(page);
      for (std::string line; std::getline(page_in, line);) {
        line = std::regex_replace(std::regex_replace(line, std::regex(" +"), " "),
                                  std::regex("^ | $"), "");
        if (!line.empty()) lines.push_back(line);
      }
    }
    if (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
  }

  TempDir dir;
};

TEST_F(StandardPdf, PagesOfSixtySixLinesInTheOrderPrinted) {
  std::string printed = "PREDICTED:\x1bW\x01J ON\r\n\x1bW\x00"s + "DAY #:  22\r\n";
  for (int line = 3; line <= 67; ++line) printed += "LINE " + std::to_string(line) + "\r\n";
  // Bytes a PDF string escapes; code page 437's é, and its Θ, which Courier lacks.
  printed += "\fLAST (PAGE) \\ \x82t\xE9\r\n";
  write_pdf(printed);
  EXPECT_NE(tool("pdfinfo out.pdf").find("Pages:           3"), std::string::npos);
  for (const std::string mode : {"-raw", "-layout"}) {
    SCOPED_TRACE(mode);
    const std::vector<Lines> text = pages(mode);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].front(), "PREDICTED:J ON") << "no control byte on the paper";
    EXPECT_EQ(text[0][1], "DAY #: 22");
    EXPECT_EQ(text[0].back(), "LINE 66");
    EXPECT_EQ(text[1], Lines{"LINE 67"});
    EXPECT_EQ(text[2], Lines{"LAST (PAGE) \\ \xC3\xA9t?"});
  }
}

// Double width takes two columns a character, at the same height; the
// columns fill the paper inside its margin.
TEST_F(StandardPdf, ColumnsAndDoubleWidth) {
  write_pdf("MA1:  165\r\nPREDICTED: \x1bW\x01J OFF\x1bW\x00"s + " X\r\n", lptpdf::Paper::letter);
  const std::string boxes = tool("pdftotext -bbox out.pdf -");
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::map<std::string, std::pair<double, double>> at;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    at[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
  ASSERT_TRUE(at.count("MA1:") && at.count("OFF") && at.count("X")) << boxes;
  const double column = (612.0 - 36) / 80;
  EXPECT_NEAR(at["MA1:"].first, 18, 0.5);
  EXPECT_NEAR(at["165"].first - at["MA1:"].first, 6 * column, 0.1);
  EXPECT_NEAR(at["OFF"].second - at["OFF"].first, 3 * 2 * column, 0.5) << "double width";
  EXPECT_NEAR(at["OFF"].first - at["PREDICTED:"].first, (11 + 2 * 2) * column, 0.1);
  EXPECT_NEAR(at["X"].first - at["PREDICTED:"].first, (11 + 5 * 2 + 1) * column, 0.1);
}

}  // namespace
