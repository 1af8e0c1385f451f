// The Console layer's units include each other without a loop: the build keeps
// its folders apart (a lower library cannot see a higher one's headers), and
// this keeps the files inside a folder apart as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

bool is_production_source(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string ext = path.extension().string();
  return (ext == ".h" || ext == ".cpp") && name.find("_test") == std::string::npos &&
         name.find("_fuzzer") == std::string::npos;
}

// "console/files/printer" for console/files/printer.cpp and .h alike.
std::string unit_of(const std::string& path) {
  return path.substr(0, path.rfind('.'));
}

Graph console_unit_graph() {
  static const std::regex include(R"re(#include "(console/[^"]+)")re");
  const fs::path root = suite_source();
  Graph graph;
  for (const auto& entry : fs::recursive_directory_iterator(root / "console")) {
    if (!entry.is_regular_file() || !is_production_source(entry.path())) continue;
    const std::string unit = unit_of(fs::relative(entry.path(), root).string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    graph[unit];
    for (std::sregex_iterator it(source.begin(), source.end(), include), end; it != end; ++it) {
      const std::string included = unit_of((*it)[1].str());
      if (included != unit) graph[unit].insert(included);
    }
  }
  return graph;
}

// The first loop found, as the units along it, or empty.
std::vector<std::string> find_loop(const Graph& graph) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::vector<std::string> loop;
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    const auto found = graph.find(unit);
    if (found != graph.end()) {
      for (const std::string& next : found->second) {
        if (state[next] == 1) {
          loop.assign(std::find(path.begin(), path.end(), next), path.end());
          loop.push_back(next);
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[unit] = 2;
    return false;
  };
  for (const auto& [unit, _] : graph) {
    if (state[unit] == 0 && visit(unit)) break;
  }
  return loop;
}

std::string loop_text(const Graph& graph) {
  std::string loop;
  for (const std::string& unit : find_loop(graph)) loop += unit + " -> ";
  return loop;
}

// "console/files" for "console/files/printer".
std::string folder_of(const std::string& unit) {
  return unit.substr(0, unit.rfind('/'));
}

// The folders, each pointing to the folders its units include.
Graph folder_graph(const Graph& units) {
  Graph folders;
  for (const auto& [unit, included] : units) {
    std::set<std::string>& reached = folders[folder_of(unit)];
    for (const std::string& other : included)
      if (folder_of(other) != folder_of(unit)) reached.insert(folder_of(other));
  }
  return folders;
}

// Every unit that `unit` includes, directly or through others.
std::set<std::string> reached_from(const Graph& graph, const std::string& unit) {
  std::set<std::string> reached;
  std::vector<std::string> next{unit};
  while (!next.empty()) {
    const std::string at = next.back();
    next.pop_back();
    const auto found = graph.find(at);
    if (found == graph.end()) continue;
    for (const std::string& included : found->second)
      if (reached.insert(included).second) next.push_back(included);
  }
  return reached;
}

TEST(IncludeGraph, ConsoleUnitsIncludeEachOtherWithoutALoop) {
  const Graph graph = console_unit_graph();
  ASSERT_GT(graph.size(), 20u) << "the console sources were not found under " << suite_source();
  EXPECT_EQ(loop_text(graph), "");
}

TEST(IncludeGraph, ConsoleFoldersIncludeEachOtherWithoutALoop) {
  const Graph folders = folder_graph(console_unit_graph());
  ASSERT_GT(folders.size(), 4u);
  EXPECT_EQ(loop_text(folders), "");
}

// The files and the print layout are given what they need; none of them reaches up to the
// session for it.
TEST(IncludeGraph, TheFilesPrinterAndChannelReachNothingOfTheSession) {
  const Graph graph = console_unit_graph();
  for (const char* unit :
       {"console/files/data_files", "console/files/printer", "console/core/channel"}) {
    SCOPED_TRACE(unit);
    ASSERT_TRUE(graph.contains(unit));
    for (const std::string& reached : reached_from(graph, unit))
      EXPECT_NE(folder_of(reached), "console/session") << reached;
  }
}

}  // namespace
}  // namespace suite_testing
