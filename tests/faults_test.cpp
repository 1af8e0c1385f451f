// Faults from outside, met by the built programs: a printer that cannot take
// the print-out, data files on a read-only or full file system, a program
// killed in the middle of rewriting its data file, and data files edited by
// hand into garbage. Each test prints what it
// tried ("[ tried    ]" lines) so the figures are seen in the test log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/key_scripts.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

void tried(const std::string& what) {
  std::cout << "[ tried    ] " << what << std::endl;
}

// ---- The two programs with data files ----------------------------------------------

const std::string kSampleSettings = "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n";
const std::string kSamplePhase = "-7\r\n";

// The settings record as evtcast writes it back with another correction.
std::string settings_with_correction(int correction) {
  return std::to_string(correction) +
         ",165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n";
}

std::string phase_with_correction(int correction) {
  return std::to_string(correction) + "\r\n";
}

struct Program {
  const char* name;
  const char* module;  // as the error row shows it
  const char* data_file;
  const std::string& sample;
  int printing_label;                            // the line label of an error in the print-out
  std::function<std::string(int)> rewritten;     // the file after a rewrite with `correction`
  std::function<std::string(int)> rewrite_keys;  // keys for one run that rewrites it
};

const Program kEvtcast{
    .name = "evtcast",
    .module = "EVTCAST ",
    .data_file = "EVTCAST.DAT",
    .sample = kSampleSettings,
    .printing_label = 30,
    .rewritten = settings_with_correction,
    .rewrite_keys = [](int correction) { return " 2\r" + std::to_string(correction) + "\r2000\r"; },
};

const Program kSolocast{
    .name = "solocast",
    .module = "SOLOCAST",
    .data_file = "PHASE.DAT",
    .sample = kSamplePhase,
    .printing_label = 60,
    .rewritten = phase_with_correction,
    .rewrite_keys =
        [](int correction) { return " Y\r" + std::to_string(correction) + "\r165\r2000\rQ"; },
};

const Program* const kPrograms[] = {&kEvtcast, &kSolocast};

// Keys for a run that leaves the data file alone and reaches the printer: the program's
// worked example.
std::string printing_keys(const Program& program) {
  return key_script(program.name, "worked example").whole_run();
}

std::string error_row(const Program& program, const std::string& message, int label) {
  return fatal_error_row(message, label, program.module);
}

std::string last_row(const RunResult& run) {
  Rows rows = transcript_rows(run.out);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows.empty() ? std::string() : with_address_masked(rows.back());
}

// The hidden temporary files that unfinished rewrites of `name` left in `dir`.
std::vector<std::string> temporaries_of(const fs::path& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("." + name + ".")) found.push_back(file);
  }
  return found;
}

// ---- Scratch file systems ----------------------------------------------------------

// Writes until the file system has no block left.
void fill_up(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const std::string byte = "x";
  while (::write(fd, byte.data(), 1) > 0) {
  }
  ::close(fd);
}

// ---- The printer ----------------------------------------------------------------------

// A print-out the printer cannot take ends the program with the device's error
// at once, in the statement that prints, and the data file stays as it was.
TEST(PrintOutFaults, EndTheProgramAtOnceWithTheDevicesError) {
  struct Fault {
    const char* lpt1;
    std::function<void(const fs::path&)> make;
    const char* message;
  };
  const Fault faults[] = {
      {"a link to /dev/full", [](const fs::path& p) { fs::create_symlink("/dev/full", p); },
       "Out of paper"},
      {"a FIFO nobody reads", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "Device unavailable"},
      {"a link into a missing directory",
       [](const fs::path& p) { fs::create_symlink("no-such-dir/lp0", p); }, "Device unavailable"},
  };
  for (const Program* program : kPrograms) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(program->name) + ", LPT1 " + fault.lpt1);
      TempDir dir;
      dir.write_file(program->data_file, program->sample);
      fault.make(dir.file("LPT1"));
      const RunResult run = run_program(program->name, printing_keys(*program), dir.path());
      ASSERT_FALSE(run.timed_out);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(last_row(run), error_row(*program, fault.message, program->printing_label));
      EXPECT_LT(run.elapsed, 2s) << "the printer error did not come at once";
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.read_file(program->data_file), program->sample);
      std::vector<std::string> entries{program->data_file, "LPT1"};
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(dir.entries(), entries);
      tried(std::string(program->name) + " printing to LPT1 " + fault.lpt1 + ": " + last_row(run) +
            ", status " + std::to_string(run.status) + " after " +
            std::to_string(run.elapsed.count()) + " ms");
    }
  }
}

// A print-out the printer file has no room for ends the program in the statement that
// prints, as above, and is taken back whole: LPT1 keeps the print-outs before it however
// much of this one would have fitted (evtcast's is 1,122 bytes).
constexpr int kRoomsLeft[] = {100, 600, 1121};

// Earlier print-outs that leave `room` bytes in the last block of 4,096.
std::string print_outs_leaving(int room) {
  return std::string(4096 - room - 2, 'E') + "\r\n";
}

void expect_taken_back(const RunResult& run, const std::string& message, const std::string& lpt1,
                       const std::string& earlier) {
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(last_row(run), error_row(kEvtcast, message, kEvtcast.printing_label));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lpt1.size(), earlier.size()) << "bytes of the print-out left in LPT1";
  EXPECT_EQ(lpt1, earlier);
}

// The size limit of `ulimit -f`: the write fails and says so; SIGXFSZ does not kill.
TEST(PrintOutFaults, APrintOutBeyondTheFileSizeLimitIsTakenBackWhole) {
  for (const int room : kRoomsLeft) {
    SCOPED_TRACE(std::to_string(room) + " bytes below the limit");
    TempDir dir;
    dir.write_file(kEvtcast.data_file, kEvtcast.sample);
    const std::string earlier = print_outs_leaving(room);
    dir.write_file("LPT1", earlier);
    const std::string limit = std::to_string(earlier.size() + room);
    const RunResult run =
        run_command({"/usr/bin/prlimit", "--fsize=" + limit, program_path("evtcast").string()},
                    printing_keys(kEvtcast), dir.path());
    const std::string lpt1 = dir.read_file("LPT1");
    expect_taken_back(run, "Device I/O error", lpt1, earlier);
    tried("evtcast with " + std::to_string(room) +
          " bytes below the file size limit: " + last_row(run) + ", " +
          std::to_string(lpt1.size() - earlier.size()) + " bytes of it left in LPT1");
  }
}

TEST(PrintOutFaults, APrintOutOnAFullFileSystemIsTakenBackWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "a full file system is a small tmpfs, which needs root";
  for (const int room : kRoomsLeft) {
    SCOPED_TRACE(std::to_string(room) + " bytes of room");
    TempDir dir;
    ScratchMount mount(dir.path(), "size=64k,mode=0755");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
    dir.write_file(kEvtcast.data_file, kEvtcast.sample);
    const std::string earlier = print_outs_leaving(room);
    dir.write_file("LPT1", earlier);
    fill_up(dir.file("filler"));
    const RunResult run = run_program("evtcast", printing_keys(kEvtcast), dir.path());
    const std::string lpt1 = dir.read_file("LPT1");
    expect_taken_back(run, "Out of paper", lpt1, earlier);
    tried("evtcast with " + std::to_string(room) +
          " bytes of room on a full tmpfs: " + last_row(run) + ", " +
          std::to_string(lpt1.size() - earlier.size()) + " bytes of it left in LPT1");
  }
}

// ---- Data files on a file system that refuses them ------------------------------------

// Root passes permission bits, so as root the folder is a tmpfs mounted read-only.
struct ReadOnlyFolder {
  TempDir dir;
  std::unique_ptr<ScratchMount> mount;
  std::string how;
  std::string skip_reason;

  explicit ReadOnlyFolder(const Program& program) {
    if (::geteuid() == 0) {
      mount = std::make_unique<ScratchMount>(dir.path(), "size=256k,mode=0755");
      if (!mount->mounted()) {
        skip_reason = "cannot mount a tmpfs (" + mount->error() + ")";
        return;
      }
      dir.write_file(program.data_file, program.sample);
      if (!mount->make_read_only()) skip_reason = "cannot remount read-only";
      how = "a tmpfs mounted read-only";
    } else {
      dir.write_file(program.data_file, program.sample);
      fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
      how = "a folder without write permission";
    }
  }
};

TEST(SettingsFileFaults, RewriteInAReadOnlyFolderIsRefusedAndKeepsTheOldFile) {
  for (const Program* program : kPrograms) {
    SCOPED_TRACE(program->name);
    ReadOnlyFolder folder(*program);
    if (!folder.skip_reason.empty()) GTEST_SKIP() << folder.skip_reason;
    const RunResult run = run_program(program->name, program->rewrite_keys(11), folder.dir.path());
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(last_row(run), error_row(*program, "Permission denied", 30));
    EXPECT_EQ(folder.dir.read_file(program->data_file), program->sample);
    EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{program->data_file}));
    tried(std::string(program->name) + " rewriting " + program->data_file + " in " + folder.how +
          ": " + last_row(run));
  }
}

TEST(SettingsFileFaults, FullFileSystemEndsTheRewriteOrThePrintOutAndLosesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "a full file system is a small tmpfs, which needs root";
  struct Case {
    const char* what;
    bool rewrite;
    const char* message;
  };
  const Case cases[] = {{"rewrite of the data file", true, "Disk full"},
                        {"print-out to the printer file", false, "Out of paper"}};
  for (const Program* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->name) + ": " + c.what);
      TempDir dir;
      ScratchMount mount(dir.path(), "size=64k,mode=0755");
      if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
      dir.write_file(program->data_file, program->sample);
      fill_up(dir.file("filler"));
      const std::string keys = c.rewrite ? program->rewrite_keys(11) : printing_keys(*program);
      const RunResult run = run_program(program->name, keys, dir.path());
      ASSERT_FALSE(run.timed_out);
      EXPECT_EQ(run.status, 1);
      const int label = c.rewrite ? 30 : program->printing_label;
      EXPECT_EQ(last_row(run), error_row(*program, c.message, label));
      EXPECT_EQ(dir.read_file(program->data_file), program->sample);
      EXPECT_EQ(temporaries_of(dir.path(), program->data_file), std::vector<std::string>{});
      tried(std::string(program->name) + " " + c.what + " on a full tmpfs: " + last_row(run));
    }
  }
}

// The trials run the programs hundreds of times over, so they stand in shards, a test for each
// program and shard, each shard with seeds of its own, that run side by side.
constexpr int kShards = 4;

class SettingsFileTrials : public ::testing::TestWithParam<std::tuple<const Program*, int>> {
 protected:
  const Program& program() const { return *std::get<0>(GetParam()); }
  int shard() const { return std::get<1>(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EachProgram, SettingsFileTrials,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::Range(0, kShards)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---- Killed while rewriting -----------------------------------------------------------

struct KillFigures {
  int trials = 0;
  int killed = 0;          // the kill came before the program's own end
  int inside_rewrite = 0;  // it left a temporary file: the kill fell inside a rewrite
  int old_kept = 0;
  int new_in_place = 0;
};

// Runs the program with `keys` (read from a file) and kills it after `delay`.
int run_and_kill(const Program& program, const fs::path& keys, const fs::path& dir,
                 std::chrono::microseconds delay) {
  const std::string keys_path = keys.string();
  ChildProcess child({program.name}, dir, environment_with({}), [&keys_path] {
    const int in = ::open(keys_path.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  });
  std::this_thread::sleep_for(delay);
  child.kill_and_reap();
  return child.status();
}

std::chrono::microseconds typical_run_time(const Program& program, const std::string& keys) {
  TempDir dir;
  dir.write_file(program.data_file, program.sample);
  std::vector<std::chrono::microseconds> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    run_program(program.name, keys, dir.path());
    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// SIGKILL at random moments of repeated rewrites: every time the data file
// holds either the record it had or the one being written, whole.
TEST_P(SettingsFileTrials, KilledAtRandomMomentsOfRewritesLeavesTheOldOrTheNewRecord) {
  constexpr int trials_wanted = 200 / kShards;
  constexpr auto time_allowed = 40s;
  std::mt19937 random(20240601 + shard());
  const Program* program = &this->program();
  TempDir dir, keys_dir;
  dir.write_file(program->data_file, program->sample);
  const auto span = typical_run_time(*program, program->rewrite_keys(1));
  std::uniform_int_distribution<long> delay_of(0, span.count());
  KillFigures figures;
  const auto stop = Clock::now() + time_allowed;
  for (int trial = 1; trial <= trials_wanted && Clock::now() < stop; ++trial) {
    const std::string before = dir.read_file(program->data_file);
    const std::string after = program->rewritten(trial);
    keys_dir.write_file("keys", program->rewrite_keys(trial));
    const int status = run_and_kill(*program, keys_dir.file("keys"), dir.path(),
                                    std::chrono::microseconds(delay_of(random)));
    ++figures.trials;
    figures.killed += status == 128 + SIGKILL;
    const std::string now = dir.read_file(program->data_file);
    ASSERT_TRUE(now == before || now == after)
        << "trial " << trial << " left " << testing::PrintToString(now);
    figures.old_kept += now == before;
    figures.new_in_place += now == after && now != before;
    for (const std::string& temporary : temporaries_of(dir.path(), program->data_file)) {
      ++figures.inside_rewrite;
      fs::remove(dir.file(temporary));
    }
    fs::remove(dir.file("LPT1"));
  }
  tried(std::string(program->name) + ": " + std::to_string(figures.trials) +
        " runs killed at random within " + std::to_string(span.count()) + " us; " +
        std::to_string(figures.killed) + " killed before their end, " +
        std::to_string(figures.inside_rewrite) + " of them inside a rewrite; old record kept " +
        std::to_string(figures.old_kept) + ", new one in place " +
        std::to_string(figures.new_in_place) + ", broken 0");
}

// ---- Data files edited by hand ----------------------------------------------------------

// Bytes that mean something to the field reader or the number grammar.
constexpr std::string_view kTelling = ",\"\r\n\x1a -+.0123456789EeDd&HhOo%!#\t\0\x1b\x7f\xff";

std::string random_bytes(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255), telling(0, kTelling.size() - 1);
  std::bernoulli_distribution pick_telling(0.5);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes += pick_telling(random) ? kTelling[telling(random)] : static_cast<char>(byte(random));
  return bytes;
}

// The sample with a few bytes changed, inserted or cut out.
std::string mutated(std::mt19937& random, std::string text) {
  std::uniform_int_distribution<int> edits(1, 6), kind(0, 2);
  for (int n = edits(random); n > 0 && !text.empty(); --n) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
    switch (kind(random)) {
      case 0:
        text[at] = random_bytes(random, 1)[0];
        break;
      case 1:
        text.insert(at, random_bytes(random, 1 + random() % 8));
        break;
      default:
        text.erase(at, 1 + random() % 4);
    }
  }
  return text;
}

// Numbers at the edges of what the programs hold, in place of the sample's fields.
std::string with_extreme_fields(std::mt19937& random, const std::string& sample) {
  static const char* const extremes[] = {
      "1D308",        "-1D308",     "1E39",    "1D-320", "9999999999999999999",
      "&HFFFFFFFF",   "&O7777",     "1.5%",    "40000%", "-",
      "E5",           ".",          "1e+",     "0",      "-0",
      "\"\"",         "\"unclosed", "1 2 3",   "65535",  "-32768.5",
      "3.4028236E38", "1D309",      "2.5E-45", "NaN"};
  std::string text;
  std::size_t from = 0;
  while (from <= sample.size()) {
    const std::size_t comma = std::min(sample.find(',', from), sample.size());
    const bool replace = random() % 3 == 0;
    text += replace ? extremes[random() % std::size(extremes)] : sample.substr(from, comma - from);
    if (comma < sample.size()) text += ',';
    from = comma + 1;
  }
  return text;
}

std::string hand_edited(std::mt19937& random, const std::string& sample, int n) {
  switch (n % 4) {
    case 0:
      return random_bytes(random, random() % 200);
    case 1:
      return mutated(random, sample);
    case 2:
      return with_extreme_fields(random, sample);
    default:
      // Now and then a file far larger than a record, or a last field of 40000 bytes.
      if (n % 40 == 3) return sample.substr(0, sample.rfind(',') + 1) + std::string(40000, '9');
      if (n % 40 == 7) return random_bytes(random, 1 << 20);
      return mutated(random, with_extreme_fields(random, sample));
  }
}

std::string printable(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes.substr(0, 160)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return bytes.size() > 160 ? shown + "... (" + std::to_string(bytes.size()) + " bytes)" : shown;
}

// A fatal error row of the program, with a message of the error table.
bool is_fatal_error_row(const Program& program, const std::string& row) {
  static const std::set<std::string> messages = {"Illegal function call",  "Overflow",
                                                 "Out of memory",          "Division by zero",
                                                 "Type mismatch",          "Out of string space",
                                                 "Input past end of file", "Device unavailable"};
  static const std::regex form("(.+) in (line \\d+ of )?module (.{8}) at address XXXX:XXXX");
  std::smatch match;
  return std::regex_match(row, match, form) && messages.contains(match[1]) &&
         match[3] == program.module;
}

// Hundreds of hand-edited data files: the program runs, or ends with one of
// its fatal errors; it never crashes, hangs or changes a file it only reads.
TEST_P(SettingsFileTrials, HandEditedDataFilesEndInARunOrAFatalErrorNeverACrash) {
  constexpr int files = 300 / kShards;
  std::mt19937 random(7031 + shard());
  const Program* program = &this->program();
  int ran = 0;
  std::map<std::string, int> endings;
  // The shards share out the numbers that choose each file's kind of damage.
  for (int n = shard() * files; n < (shard() + 1) * files; ++n) {
    const std::string data = hand_edited(random, program->sample, n);
    TempDir dir;
    dir.write_file(program->data_file, data);
    const RunResult run = run_program(program->name, printing_keys(*program), dir.path(), 20s);
    const std::string row = last_row(run);
    ASSERT_FALSE(run.timed_out) << "hung on " << printable(data);
    ASSERT_TRUE(run.status == 0 || (run.status == 1 && is_fatal_error_row(*program, row)))
        << "status " << run.status << ", last row \"" << row << "\" on " << printable(data);
    ASSERT_EQ(run.err, "") << printable(data);
    ASSERT_EQ(dir.read_file(program->data_file), data) << printable(data);
    ran += run.status == 0;
    if (run.status == 1) ++endings[row.substr(0, row.find(" in "))];
  }
  std::string errors;
  for (const auto& [message, count] : endings)
    errors += ", " + std::to_string(count) + " " + message;
  tried(std::string(program->name) + ": " + std::to_string(files) + " hand-edited " +
        program->data_file + " files; " + std::to_string(ran) + " ran to the end" + errors);
}

}  // namespace
}  // namespace suite_testing
