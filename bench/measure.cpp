// Measures what a user of the programs feels: processor use while they wait, how fast and how
// cheaply a typed key or an edit is echoed, what a scrolled row costs, the cost of a whole
// scripted run, and memory. Prints one Markdown table: each figure with its target and the
// limit no program can beat. The exit status is 1 when a figure misses its target.
//
// The programs are those of the build this benchmark belongs to, on a real pseudo-terminal
// (tests/support's PtySession) for everything interactive and on pipes for scripted runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "term_tally.h"
#include "tests/support/child_process.h"
#include "tests/support/proc_stat.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using suite_testing::Clock;
using suite_testing::PtySession;
using suite_testing::TempDir;
using Seconds = std::chrono::duration<double>;

const std::string kDriftfixAnswers = "14.2963\r10\r0\r30\r";
const std::string kSolocastPass = "N\r165\r2000\r";
const std::string kSolocastMenu = "Q to quit.";
const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kHome = "\x1b[H", kEnd = "\x1b[F";
const std::string kBackspace = "\x7f";

struct Options {
  double idle_seconds = 10;
  int keys = 200;           // keys timed for the echo
  int runs = 200;           // runs of each whole-run timing
  int passes = 10000;       // solocast passes for the growth
  int conversions = 5;      // runs of each lptpdf timing
  std::string web_figures;  // the browser edition's figures (scripts/web --bench), if any
};

struct Row {
  std::string measure, figure, target, limit;
  bool met;
};

std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double percentile_90(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() * 9 / 10];
}

// ---- Terminal sessions --------------------------------------------------------------------

// Reads until `text` appears in what the program wrote after offset `from`, or until any
// byte comes when `text` is empty.
void read_until(PtySession& term, std::string_view text, std::size_t from) {
  const bool shown = term.wait_until([&] {
    const std::string& raw = term.raw_output();
    return raw.size() > from && raw.find(text, from) != std::string::npos;
  });
  if (!shown) {
    throw std::runtime_error("\"" + std::string(text) + "\" not shown:\n" + term.screen_dump());
  }
}

void type_and_wait(PtySession& term, std::string_view keys, std::string_view expected) {
  const std::size_t from = term.raw_output().size();
  term.send(keys);
  read_until(term, expected, from);
}

// Keys to type (none at the start), and the text to wait for after them.
struct Step {
  std::string keys;
  std::string shown;
};

struct Echo {
  Seconds delay{};
  std::size_t bytes = 0;
};

// The time from sending `key` to reading `expected` (by default, any byte), and the bytes the
// key caused.
Echo echo_of(PtySession& term, std::string_view key, std::string_view expected = "") {
  const std::size_t from = term.raw_output().size();
  const auto sent = Clock::now();
  term.send(key);
  read_until(term, expected, from);
  const auto seen = Clock::now();
  term.settle(2ms);
  return {seen - sent, term.raw_output().size() - from};
}

class Bench {
 public:
  explicit Bench(const Options& options) : options_(options) {}
  void run_all();
  const std::vector<Row>& rows() const { return rows_; }

 private:
  // A fresh folder with the sample data files and PHASE.DAT holding -7.
  const fs::path& workdir() {
    const TempDir& dir = dirs_.emplace_back();
    dir.copy_samples();
    dir.write_file("PHASE.DAT", "-7\r\n");
    return dir.path();
  }
  std::unique_ptr<PtySession> start(const std::string& program) {
    return std::make_unique<PtySession>(std::vector<std::string>{program}, workdir());
  }
  void note_terminal_peak(const std::string& program, const PtySession& term) {
    long& peak = terminal_peaks_[program];
    peak = std::max(peak, suite_testing::status_kib(term.pid(), "VmHWM"));
  }
  void add(Row row) { rows_.push_back(std::move(row)); }

  std::unique_ptr<PtySession> reach(const std::string& program, const std::vector<Step>& steps);
  void idle_cpu();
  void typing();
  void edits(PtySession& term);
  Seconds floor_echo();
  void scrolling();
  void whole_run();
  long memory_floor();
  void peaks();
  void growth(bool one_pass_at_a_time);
  void lptpdf();
  void browser();

  Options options_;
  std::list<TempDir> dirs_;
  std::vector<Row> rows_;
  std::map<std::string, long> terminal_peaks_;  // VmHWM (KiB) read in terminal sessions
};

// ---- Idle processor use -------------------------------------------------------------------

// Starts `program` and types `steps`, each once the text before it is shown.
std::unique_ptr<PtySession> Bench::reach(const std::string& program,
                                         const std::vector<Step>& steps) {
  auto term = start(program);
  for (const Step& step : steps) type_and_wait(*term, step.keys, step.shown);
  return term;
}

// The waits watched, and the keys that bring each program to its wait.
const std::vector<Step> kDriftfixPrompt = {{"", "STARTING MEAN MOTION:  "}};
const std::vector<Step> kSolocastKeyLoop = {{"", "press any key "},
                                            {"x", "(Y or N)-- "},
                                            {"N\r", " INPUT MA? "},
                                            {"165\r", "SUBTRACTS 3 ? "},
                                            {"2000\r", kSolocastMenu}};
const std::vector<Step> kTimekitGuide = {{"", "ENTER SELECTION: "}, {"G\r", "Press M for MENU."}};
const std::vector<Step> kFeedzKeyWait = {
    {"", "ENTER NUMBER:  ? "}, {"1\r", "inches: ? "}, {"1\r", "inches: ? "}, {"0.1\r", "for menu"}};

void Bench::idle_cpu() {
  struct Wait {
    const char* program;
    const char* what;
    const std::vector<Step>& steps;
    std::unique_ptr<PtySession> term{};
    suite_testing::CpuSample before{};
    std::size_t written = 0;
  };
  Wait waits[] = {{"solocast", "P/R/Q key loop", kSolocastKeyLoop},
                  {"timekit", "guide screen", kTimekitGuide},
                  {"feedz", "any-key wait", kFeedzKeyWait},
                  {"driftfix", "answer prompt", kDriftfixPrompt}};
  for (Wait& wait : waits) {
    wait.term = reach(wait.program, wait.steps);
    wait.term->settle(300ms);
  }
  // All waits are watched over the same seconds: they do not disturb one another.
  for (Wait& wait : waits) {
    wait.before = suite_testing::cpu_sample(wait.term->pid());
    wait.written = wait.term->raw_output().size();
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(Seconds(options_.idle_seconds));
  const Seconds watched = Clock::now() - start;
  for (Wait& wait : waits) {
    const auto used = suite_testing::cpu_sample(wait.term->pid()) - wait.before;
    wait.term->pump();
    const double share = 100.0 * static_cast<double>(used.ticks) /
                         static_cast<double>(suite_testing::clock_ticks_per_second()) /
                         watched.count();
    const std::size_t drawn = wait.term->raw_output().size() - wait.written;
    note_terminal_peak(wait.program, *wait.term);
    add({format("idle CPU, %s %s", wait.program, wait.what),
         format("%.2f%% (%.0f us on CPU, %ld wake-ups, %zu B written)", share,
                std::chrono::duration<double, std::micro>(used.run).count(), used.switches, drawn),
         "< 0.1%", "0", share < 0.1});
  }
}

// ---- Typing and editing -------------------------------------------------------------------

// The same round trip through the floor program on a raw pty.
Seconds Bench::floor_echo() {
  PtySession term({"/bin/sh", "-c", "stty raw -echo; echo READY; exec " + std::string(FLOOR)},
                  workdir());
  read_until(term, "READY", 0);
  term.settle(100ms);
  std::vector<double> delays;
  for (int n = 0; n < 10 + options_.keys; ++n) {
    const Echo echo = echo_of(term, "z", "z");
    if (n >= 10) delays.push_back(echo.delay.count());
  }
  return Seconds(median(delays));
}

void Bench::typing() {
  auto term = reach("driftfix", kDriftfixPrompt);
  term->settle(200ms);
  std::vector<double> delays;
  std::size_t most = 0;
  for (int n = 0; n < 10 + options_.keys; ++n) {
    const Echo echo = echo_of(*term, "z", "z");
    echo_of(*term, kBackspace, " ");
    if (n < 10) continue;  // warm-up
    delays.push_back(echo.delay.count());
    most = std::max(most, echo.bytes);
  }
  for (const char key : std::string_view("14.2963")) {
    const std::string typed(1, key);
    most = std::max(most, echo_of(*term, typed, typed).bytes);
  }
  const double limit = floor_echo().count();
  const double middle = median(delays), p90 = percentile_90(delays);
  add({"key-to-echo latency (driftfix prompt)",
       format("median %.3f ms, p90 %.3f ms (%d keys)", middle * 1e3, p90 * 1e3, options_.keys),
       "< 1 ms", format("%.3f ms (floor)", limit * 1e3), middle < 1e-3 && p90 < 1e-3});
  add({"bytes per typed character", format("%zu B (most of %d keys)", most, options_.keys + 7),
       "<= 16 B", "1 B", most <= 16});
  edits(*term);
  note_terminal_peak("driftfix", *term);
}

// With 14.2963 typed: the cursor keys one by one, then Backspace with the cursor on the 9, which
// deletes the 2 and moves 963 left. A move may draw the characters it passes again; nothing
// may be erased.
void Bench::edits(PtySession& term) {
  struct Edit {
    const char* what;
    std::vector<std::string> keys;  // the last one is measured
    long most;                      // bytes at most
    const char* target;
    const char* limit;
  };
  const Edit edits[] = {
      {"Left at the end", {kLeft}, 1, "<= 1 B", "1 B (BS)"},
      {"Right back to the end", {kRight}, 3, "<= 3 B", "1 B (the character again)"},
      {"Home", {kHome}, 6, "<= 6 B", "4 B (a move left)"},
      {"End", {kEnd}, 6, "<= 6 B", "4 B (a move right)"},
      // The three characters that move left and the blank after them, and the moves.
      {"Backspace mid-answer",
       {kLeft, kLeft, kLeft, kBackspace},
       4 + 6,
       "the moved characters + <= 6 B",
       "4 B (BS, delete-character)"},
  };
  TermTally tally;
  for (const Edit& edit : edits) {
    for (const std::string& key : edit.keys) {
      tally.follow(term.raw_output());
      tally.reset();
      echo_of(term, key);
    }
    tally.follow(term.raw_output());
    const Tally& seen = tally.tally();
    const long bytes = seen.text_bytes + seen.control_bytes;
    add({std::string("bytes per ") + edit.what,
         format("%ld B (%ld B text, %ld B control)", bytes, seen.text_bytes, seen.control_bytes),
         edit.target, edit.limit, bytes <= edit.most && seen.erasures == 0});
  }
}

// ---- Scrolling ----------------------------------------------------------------------------

void Bench::scrolling() {
  struct Operation {
    const char *number, *first, *second;
  };
  const Operation operations[] = {{"1", "1", "0.1"}, {"2", "300", "1"}, {"3", "300", "0.1"},
                                  {"4", "1", "0.1"}, {"5", "50", "1"},  {"6", "50", "0.1"}};
  TermTally tally;  // follows the whole session; counts only the scrolling parts
  Tally sum;
  auto term = start("feedz");
  for (const Operation& operation : operations) {
    read_until(*term, "ENTER NUMBER:  ? ", 0);
    type_and_wait(*term, std::string(operation.number) + "\r", "? ");
    type_and_wait(*term, std::string(operation.first) + "\r", "? ");
    type_and_wait(*term, operation.second, operation.second);
    term->settle(50ms);
    tally.follow(term->raw_output());
    tally.reset();
    // From the last answer's Enter to the menu-return line: the rows that scroll.
    type_and_wait(*term, "\r", "for menu");
    term->settle(50ms);
    tally.follow(term->raw_output());
    sum.scrolls += tally.tally().scrolls;
    sum.control_bytes += tally.tally().control_bytes;
    sum.redrawn_cells += tally.tally().redrawn_cells;
    sum.erasures += tally.tally().erasures;
    term->send("x");
  }
  note_terminal_peak("feedz", *term);
  const double per_row = sum.scrolls ? static_cast<double>(sum.control_bytes) / sum.scrolls : 0;
  add({"scrolled row (feedz operation screens)",
       format("%.1f B control per row (%ld rows), %ld cells redrawn, %ld erasures", per_row,
              sum.scrolls, sum.redrawn_cells, sum.erasures),
       "no other row redrawn", "1 B (a line feed)",
       sum.scrolls > 0 && sum.redrawn_cells == 0 && sum.erasures == 0});
}

// ---- Whole scripted runs ------------------------------------------------------------------

// The time of one run with `keys` on a standard input pipe and its output read to the end.
Seconds timed_run(const std::string& program, const std::string& keys, const fs::path& dir) {
  const auto start = Clock::now();
  const auto run = suite_testing::run_program(program, keys, dir);
  const Seconds elapsed = Clock::now() - start;
  if (run.status != 0)
    throw std::runtime_error(program + " ended with status " + std::to_string(run.status));
  return elapsed;
}

void Bench::whole_run() {
  const fs::path& dir = workdir();
  const std::string programs[] = {"driftfix", "/bin/true", FLOOR};
  std::map<std::string, std::vector<double>> times;
  for (int n = 0; n < options_.runs; ++n) {  // interleaved: drift of the host hits all alike
    for (const std::string& program : programs)
      times[program].push_back(timed_run(program, kDriftfixAnswers, dir).count());
  }
  const double driftfix = median(times["driftfix"]), truth = median(times["/bin/true"]);
  const double ratio = driftfix / truth;
  add({"scripted driftfix run vs /bin/true",
       format("%.2fx (%.3f ms vs %.3f ms, %d runs)", ratio, driftfix * 1e3, truth * 1e3,
              options_.runs),
       "<= 3x", format("%.2fx (floor)", median(times[FLOOR]) / truth), ratio <= 3});
}

// ---- Memory -------------------------------------------------------------------------------

using suite_testing::Fd;
using suite_testing::make_pipe;

// A pipe already holding `bytes` (which must fit its buffer), its write end closed.
Fd pipe_holding(const std::string& bytes) {
  suite_testing::Pipe pipe = make_pipe();
  if (::write(pipe.write.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("the keys do not fit a pipe");
  return std::move(pipe.read);
}

// Starts `program` with its standard input and output on the given descriptors and its error
// output discarded.
std::unique_ptr<suite_testing::ChildProcess> start_on(const std::string& program,
                                                      const fs::path& dir, int in_fd, int out_fd) {
  const Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const int null_fd = null.get();
  return std::make_unique<suite_testing::ChildProcess>(std::vector<std::string>{program}, dir,
                                                       suite_testing::environment_with({}), [=] {
                                                         ::dup2(in_fd, STDIN_FILENO);
                                                         ::dup2(out_fd, STDOUT_FILENO);
                                                         ::dup2(null_fd, STDERR_FILENO);
                                                       });
}

struct WholeRun {
  long peak_kib = 0;
  int status = -1;
  std::string output;
};

// VmHWM of a whole scripted run. The kernel forgets a process's memory figures when it ends, so
// the run is held in its own writes: its standard output is a one-page pipe filled before it
// starts, read only while the program sits blocked writing (in write(), or in the poll that
// waits for a full output to take bytes again). The last of those samples is taken in its final
// write, after all its work.
WholeRun peak_of_whole_run(const std::string& program, const std::string& keys,
                           const fs::path& dir) {
  Fd in = pipe_holding(keys);
  suite_testing::Pipe out = make_pipe();
  const int page = ::fcntl(out.write.get(), F_SETPIPE_SZ, 4096);
  const std::string filler(static_cast<std::size_t>(page), '\0');
  if (::write(out.write.get(), filler.data(), filler.size()) != page)
    throw std::runtime_error("cannot fill the output pipe");
  const auto child = start_on(program, dir, in.get(), out.write.get());
  out.write.reset();
  WholeRun run;
  std::string buffer(static_cast<std::size_t>(page), '\0');
  const auto deadline = Clock::now() + 10s;
  while (!child->try_reap() && Clock::now() < deadline) {
    if (const std::string call = suite_testing::blocked_in(child->pid());
        call == "write" || call == "poll" || call == "ppoll") {
      run.peak_kib = std::max(run.peak_kib, suite_testing::status_kib(child->pid(), "VmHWM"));
      const ssize_t got = ::read(out.read.get(), buffer.data(), buffer.size());
      if (got > 0) run.output.append(buffer.data(), static_cast<std::size_t>(got));
    } else {
      std::this_thread::sleep_for(500us);
    }
  }
  if (!child->ended()) child->kill_and_reap();
  for (ssize_t got; (got = ::read(out.read.get(), buffer.data(), buffer.size())) > 0;)
    run.output.append(buffer.data(), static_cast<std::size_t>(got));
  run.output.erase(0, filler.size());
  run.status = child->status();
  return run;
}

// A program whose standard input is written piece by piece and whose output is read in the
// background of those writes, so it can be sampled while it waits for more input. Counts the
// times `marker` appears in the output.
class FedRun {
 public:
  FedRun(const std::string& program, const fs::path& dir, std::string marker = "")
      : marker_(std::move(marker)) {
    suite_testing::Pipe in = make_pipe(), out = make_pipe();
    child_ = start_on(program, dir, in.read.get(), out.write.get());
    stdin_ = std::move(in.write);
    stdout_ = std::move(out.read);
    // Neither end may block us: a program that stops reading must not stop our reading.
    suite_testing::set_nonblocking(stdin_.get());
    suite_testing::set_nonblocking(stdout_.get());
  }

  pid_t pid() const { return child_->pid(); }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = ::write(stdin_.get(), bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(put));
      } else {
        drain();
      }
    }
  }

  // Reads until `count` markers have been seen and the program waits for input.
  void wait_for_markers(long count) {
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline) {
      // A program blocked on its input has written out all it had to say.
      const std::string call = suite_testing::blocked_in(pid());
      if (seen_ >= count && (call == "poll" || call == "ppoll" || call == "read")) return;
      if (!drain()) std::this_thread::sleep_for(200us);
    }
    throw std::runtime_error("saw " + std::to_string(seen_) + " of " + std::to_string(count) +
                             " markers");
  }

  int finish(std::string_view last_keys = "") {
    send(last_keys);
    stdin_.reset();
    while (!child_->try_reap()) {
      if (!drain()) std::this_thread::sleep_for(200us);
    }
    return child_->status();
  }

 private:
  bool drain() {
    char chunk[65536];
    const ssize_t got = ::read(stdout_.get(), chunk, sizeof chunk);
    if (got <= 0) return false;
    std::string text = tail_ + std::string(chunk, static_cast<std::size_t>(got));
    for (std::size_t at = text.find(marker_); !marker_.empty() && at != std::string::npos;
         at = text.find(marker_, at + marker_.size()))
      ++seen_;
    // Keep enough to find a marker split across two reads, but not one already counted.
    const std::size_t keep = marker_.empty() ? 0 : marker_.size() - 1;
    tail_ = text.ends_with(marker_) ? "" : text.substr(text.size() - std::min(keep, text.size()));
    return true;
  }

  std::string marker_;
  std::unique_ptr<suite_testing::ChildProcess> child_;
  Fd stdin_, stdout_;
  std::string tail_;
  long seen_ = 0;
};

// VmHWM (KiB) of the floor program waiting for input on a pipe.
long Bench::memory_floor() {
  FedRun floor(FLOOR, workdir());
  floor.wait_for_markers(0);
  const long peak = suite_testing::status_kib(floor.pid(), "VmHWM");
  floor.finish();
  return peak;
}

// Keys for a whole scripted run of each program, and the status it ends with.
struct ScriptedRun {
  std::string keys;
  int status;
};
const std::map<std::string, ScriptedRun> kScriptedRuns = {
    {"evtcast", {"x1\r2000\r", 0}},       {"solocast", {"x" + kSolocastPass + "PQ", 0}},
    {"timekit", {"C\r2.5\rMG\rMQ\r", 0}}, {"stampcnv", {"1\r100,12,30\ry2\r1A2B3C\ry3\r", 0}},
    {"feedz", {"1\r1\r0.1\rx", 1}},  // no exit of its own: it ends at the end of input
    {"driftfix", {kDriftfixAnswers, 0}},
};

void Bench::peaks() {
  const std::vector<std::string> programs = suite_testing::suite_programs();
  if (programs.empty()) throw std::runtime_error("the build lists no programs (SUITE_PROGRAMS)");
  const std::string floor = format("%.2f MiB (floor)", memory_floor() / 1024.0);
  for (const std::string& program : programs) {
    const std::string measure = "peak resident, " + program;
    const auto script = kScriptedRuns.find(program);
    if (script == kScriptedRuns.end()) {
      add({measure, "no scripted run in the benchmark", "<= 4 MiB", floor, false});
      continue;
    }
    const WholeRun run = peak_of_whole_run(program, script->second.keys, workdir());
    if (run.status != script->second.status) {
      throw std::runtime_error(
          program + " ended with status " + std::to_string(run.status) + ": " +
          run.output.substr(run.output.size() - std::min<std::size_t>(300, run.output.size())));
    }
    long peak = run.peak_kib;
    std::string where = format("scripted %ld KiB", run.peak_kib);
    if (const auto terminal = terminal_peaks_.find(program); terminal != terminal_peaks_.end()) {
      where += format(", terminal %ld KiB", terminal->second);
      peak = std::max(peak, terminal->second);
    }
    // No sample at all is a failed measurement, not a small figure.
    add({measure, format("%.2f MiB (%s)", peak / 1024.0, where.c_str()), "<= 4 MiB", floor,
         run.peak_kib > 0 && peak <= 4096});
  }
}

// Memory after `passes` solocast passes against after 10, the keys of the later passes either
// written all at once (a script) or each after the pass before has ended (a user typing).
void Bench::growth(bool one_pass_at_a_time) {
  const int passes = options_.passes;
  FedRun run("solocast", workdir(), kSolocastMenu);
  std::string first = "x" + kSolocastPass;
  for (int n = 1; n < 10; ++n) first += "R" + kSolocastPass;
  run.send(first);
  run.wait_for_markers(10);
  const long early_hwm = suite_testing::status_kib(run.pid(), "VmHWM");
  const long early_rss = suite_testing::status_kib(run.pid(), "VmRSS");
  if (one_pass_at_a_time) {
    for (int done = 11; done <= passes; ++done) {
      run.send("R" + kSolocastPass);
      run.wait_for_markers(done);
    }
  } else {
    std::string rest;
    for (int n = 10; n < passes; ++n) rest += "R" + kSolocastPass;
    run.send(rest);
    run.wait_for_markers(passes);
  }
  const long late_hwm = suite_testing::status_kib(run.pid(), "VmHWM");
  const long late_rss = suite_testing::status_kib(run.pid(), "VmRSS");
  if (const int status = run.finish("Q"); status != 0)
    throw std::runtime_error("solocast ended with status " + std::to_string(status));
  const long growth = late_hwm - early_hwm;
  add({format("solocast growth, %d passes vs 10, %s", passes,
              one_pass_at_a_time ? "one pass at a time" : "script written at once"),
       format("%+ld KiB (VmHWM %ld -> %ld KiB, VmRSS %ld -> %ld KiB)", growth, early_hwm, late_hwm,
              early_rss, late_rss),
       "<= 4 KiB", "0", growth <= 4});
}

// ---- The browser edition ------------------------------------------------------------------

// ---- lptpdf --------------------------------------------------------------------------------

// A printer file of at least `size` bytes: evtcast's print-out of one orbit over and over.
std::string evtcast_print_outs(const fs::path& dir, std::size_t size) {
  const auto run = suite_testing::run_program("evtcast", " 1\r2000\r", dir);
  if (run.status != 0)
    throw std::runtime_error("evtcast ended with status " + std::to_string(run.status));
  std::ifstream in(dir / "LPT1", std::ios::binary);
  const std::string print_out{std::istreambuf_iterator<char>(in), {}};
  if (print_out.empty()) throw std::runtime_error("evtcast printed nothing");
  std::string bytes;
  bytes.reserve(size + print_out.size());
  while (bytes.size() < size) bytes += print_out;
  return bytes;
}

// The same text without its double-width commands, which a plain-text converter would print.
std::string without_double_width(std::string bytes) {
  for (const std::string& command : {std::string("\x1bW\x01"), std::string("\x1bW\x00", 3)}) {
    for (std::size_t at; (at = bytes.find(command)) != std::string::npos;) bytes.erase(at, 3);
  }
  return bytes;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Seconds timed_command(const std::vector<std::string>& argv, const fs::path& dir) {
  const auto start = Clock::now();
  const auto run = suite_testing::run_command(argv, "", dir, 120s);
  const Seconds elapsed = Clock::now() - start;
  if (run.status != 0)
    throw std::runtime_error(argv[0] + " ended with status " + std::to_string(run.status) + ": " +
                             run.err.substr(0, 60));
  return elapsed;
}

std::string spread(const std::vector<double>& seconds) {
  const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
  return format("%.2f s (%.2f-%.2f)", median(seconds), *low, *high);
}

// The pages pdfinfo counts in `pdf`, or -1 without pdfinfo.
long pages_of(const fs::path& pdf) {
  const auto run =
      suite_testing::run_command({"/bin/sh", "-c", "pdfinfo \"$0\"", pdf}, "", pdf.parent_path());
  const std::size_t at = run.out.find("Pages:");
  return run.status == 0 && at != std::string::npos ? std::stol(run.out.substr(at + 6)) : -1;
}

constexpr const char* kTexttopdf = "/usr/lib/cups/filter/texttopdf";
// 80 columns and 66 lines inside a quarter-inch margin of Letter paper, lptpdf's page.
constexpr const char* kTexttopdfPage =
    "page-left=18 page-right=18 page-top=18 page-bottom=18 cpi=10 lpi=6.2858";

// A 24 MB LPT1 of evtcast print-outs, timed side by side (interleaved) against the least
// the same pages cost through cairo, and, where cups-filters is installed, the same text
// without double width against texttopdf on the same pages; then lptpdf's write calls.
void Bench::lptpdf() {
  const fs::path& dir = workdir();
  const std::string printed = evtcast_print_outs(dir, 24'000'000);
  write_bytes(dir / "LPT1", printed);
  write_bytes(dir / "plain.txt", without_double_width(printed));
  const std::string lptpdf = suite_testing::program_path("lptpdf");
  const bool texttopdf = ::access(kTexttopdf, X_OK) == 0;
  std::map<std::string, std::vector<std::string>> commands = {
      {"lptpdf", {lptpdf, "-o", "lptpdf.pdf", "LPT1"}},
      {"floor", {CAIRO_FLOOR, "LPT1", "floor.pdf"}},
  };
  if (texttopdf) {
    commands["lptpdf, plain"] = {lptpdf, "--paper", "letter", "-o", "plain.pdf", "plain.txt"};
    commands["texttopdf"] = {"/bin/sh", "-c",
                             "exec \"$0\" 1 bench LPT1 1 \"$1\" plain.txt >texttopdf.pdf",
                             kTexttopdf, kTexttopdfPage};
  }
  std::map<std::string, std::vector<double>> times;
  for (int n = 0; n < options_.conversions; ++n) {  // interleaved: drift of the host hits all alike
    for (const auto& [name, argv] : commands)
      times[name].push_back(timed_command(argv, dir).count());
  }
  const double floor_ratio = median(times["lptpdf"]) / median(times["floor"]);
  add({"lptpdf, 24 MB LPT1, vs cairo's floor",
       format("%.2fx (%s vs %s, %d runs)", floor_ratio, spread(times["lptpdf"]).c_str(),
              spread(times["floor"]).c_str(), options_.conversions),
       "<= 1.15x", "1x (bench/cairo_floor.cpp)", floor_ratio <= 1.15});
  if (texttopdf) {
    const long pages = pages_of(dir / "plain.pdf");
    const bool same_pages = pages > 0 && pages == pages_of(dir / "texttopdf.pdf");
    const double ratio = median(times["lptpdf, plain"]) / median(times["texttopdf"]);
    add({"lptpdf vs texttopdf, the same pages",
         format("%.2fx (%s vs %s, %ld pages%s)", ratio, spread(times["lptpdf, plain"]).c_str(),
                spread(times["texttopdf"]).c_str(), pages, same_pages ? "" : ", NOT the same"),
         "<= 1x", "", same_pages && ratio <= 1});
  } else {
    add({"lptpdf vs texttopdf: not measured", "scripts/install-deps --bench installs cups-filters",
         "", "", false});
  }
  const auto calls = suite_testing::run_command(
      {"/bin/sh", "-c", "\"$0\" -o calls.pdf LPT1 && grep syscw /proc/$$/io", lptpdf}, "", dir,
      120s);
  const long writes = std::stol(calls.out.substr(calls.out.find(':') + 1));
  const auto size = static_cast<long>(fs::file_size(dir / "calls.pdf"));
  add({"lptpdf write calls, 24 MB LPT1", format("%ld for %.1f MB of PDF", writes, size / 1e6),
       format("<= %ld (size / 4096 + 200)", size / 4096 + 200), "", writes <= size / 4096 + 200});
}

// The figures scripts/web --bench wrote, one "name value" a line.
std::map<std::string, double> read_figures(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("no browser figures in " + path);
  std::map<std::string, double> figures;
  std::string name, value;  // strtod reads "Infinity" too
  while (in >> name >> value) figures[name] = std::stod(value);
  return figures;
}

// The first prompt painted against a painted blank page (a fresh profile for
// each round, nothing injected during the load), and what a first visit fetches.
// A ratio is the median of the rounds' own ratios, so it need not equal the
// quotient of the two medians shown beside it.
void Bench::browser() {
  if (options_.web_figures.empty()) {
    add({"browser: not measured", "bench/run measures it where scripts/web can build", "", "",
         false});
    return;
  }
  const auto figures = read_figures(options_.web_figures);
  const auto figure = [&](const std::string& name) {
    const auto found = figures.find(name);
    if (found == figures.end()) throw std::runtime_error("no figure " + name);
    return found->second;
  };
  add({"browser: first prompt painted, cold",
       format("%.2fx a blank page (round median; medians %.0f / %.0f ms)", figure("coldRatio"),
              figure("promptMs"), figure("blankMs")),
       "<= 2x", "1x", figure("coldRatio") <= 2});
  add({"browser: first prompt painted, repeat load",
       format("%.2fx a blank page (round median; medians %.0f / %.0f ms)", figure("againRatio"),
              figure("promptAgainMs"), figure("blankAgainMs")),
       "<= 1.5x", "1x", figure("againRatio") <= 1.5});
  add({"browser: program live, cold / repeat",
       format("%.0f / %.0f ms", figure("liveMs"), figure("liveAgainMs")), "", "", true});
  add({"browser: site size", format("%.0f KB gzip (%.0f KB)", figure("gzipKB"), figure("totalKB")),
       "<= 600 KB gzip", "", figure("gzipKB") <= 600});
  add({"browser: files fetched twice on a first visit", format("%.0f", figure("fetchedTwice")), "0",
       "0", figure("fetchedTwice") == 0});
}

void Bench::run_all() {
  const std::pair<const char*, std::function<void()>> groups[] = {
      {"idle CPU", [this] { idle_cpu(); }},   {"typing", [this] { typing(); }},
      {"scrolling", [this] { scrolling(); }}, {"whole run", [this] { whole_run(); }},
      {"peak memory", [this] { peaks(); }},   {"growth", [this] { growth(false); }},
      {"growth", [this] { growth(true); }},   {"lptpdf", [this] { lptpdf(); }},
      {"browser", [this] { browser(); }},
  };
  for (const auto& [name, measure] : groups) {
    try {
      measure();
    } catch (const std::exception& failure) {
      // A program that misbehaves costs its own rows, not the whole table.
      add({std::string(name) + ": could not measure", std::string(failure.what()).substr(0, 100),
           "", "", false});
    }
  }
}

// ---- The table ----------------------------------------------------------------------------

std::string table(const std::vector<Row>& rows) {
  std::vector<std::vector<std::string>> lines{{"measure", "figure", "target", "limit", "met"}};
  for (const Row& row : rows) {
    lines.push_back({row.measure, row.figure, row.target, row.limit, row.met ? "yes" : "NO"});
  }
  // Widths in characters, not bytes: a figure may hold a multi-byte character.
  const auto width = [](const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
  };
  std::vector<std::size_t> widths(5, 0);
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < 5; ++i) widths[i] = std::max(widths[i], width(line[i]));
  }
  std::string out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    out += "|";
    for (std::size_t i = 0; i < 5; ++i)
      out += " " + lines[n][i] + std::string(widths[i] - width(lines[n][i]), ' ') + " |";
    out += "\n";
    if (n == 0) {
      out += "|";
      for (std::size_t i = 0; i < 5; ++i) out += std::string(widths[i] + 2, '-') + "|";
      out += "\n";
    }
  }
  return out;
}

constexpr const char* kUsage =
    "usage: measure [--idle-seconds S] [--keys N] [--runs N] [--passes N] [--conversions N]\n"
    "               [--web-figures FILE]\n"
    "  --idle-seconds  how long each wait is watched (10)\n"
    "  --keys          keys timed for the echo (200)\n"
    "  --runs          runs of each whole-run timing (200)\n"
    "  --passes        solocast passes for the growth (10000)\n"
    "  --conversions   runs of each lptpdf timing (5)\n"
    "  --web-figures   the browser edition's figures, as scripts/web --bench writes them\n";

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--web-figures") {
      options.web_figures = argv[i + 1];
      continue;
    }
    const double value = std::stod(argv[i + 1]);
    if (name == "--idle-seconds") {
      options.idle_seconds = value;
    } else if (name == "--keys") {
      options.keys = static_cast<int>(value);
    } else if (name == "--runs") {
      options.runs = static_cast<int>(value);
    } else if (name == "--passes") {
      options.passes = static_cast<int>(value);
    } else if (name == "--conversions") {
      options.conversions = static_cast<int>(value);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  std::optional<bench::Options> options;
  try {
    options = bench::parse(argc, argv);
  } catch (const std::exception&) {
  }
  if (!options) {
    std::cerr << bench::kUsage;
    return 2;
  }
  bench::Bench bench(*options);
  bench.run_all();
  std::cout << bench::table(bench.rows());
  const auto& rows = bench.rows();
  return std::any_of(rows.begin(), rows.end(), [](const bench::Row& row) { return !row.met; }) ? 1
                                                                                               : 0;
}
