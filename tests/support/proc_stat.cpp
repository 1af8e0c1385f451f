/*
 * Samples a Linux process through the text files under /proc, opening them anew for each value, so
 * the parts of one sample are read moments apart. A file that cannot be opened throws
 * std::runtime_error; is_stopped() turns that into false, while the other readers let it reach the
 * caller.
 */
#include "tests/support/proc_stat.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace suite_testing {
namespace {

std::string proc_file(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  if (!in) throw std::runtime_error("no process " + std::to_string(pid));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields of /proc/<pid>/stat from the state on (field 3): the command name before them
// may hold blanks and parentheses, so they start after the last ')'.
std::istringstream stat_fields(pid_t pid) {
  const std::string stat = proc_file(pid, "stat");
  // The 2 skips the parenthesis and the blank after it: "7 (a) b) S 1" leaves "S 1".
  return std::istringstream(stat.substr(stat.rfind(')') + 2));
}

// The number after "name:" in /proc/<pid>/status.
long status_number(pid_t pid, const std::string& name) {
  std::istringstream status(proc_file(pid, "status"));
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a longer name with the same beginning from matching; stol skips the blanks
    // before the number and ignores a unit after it.
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  throw std::runtime_error("no " + name + " in the status of " + std::to_string(pid));
}

}  // namespace

CpuSample cpu_sample(pid_t pid) {
  std::istringstream fields = stat_fields(pid);
  std::string field;
  CpuSample sample;
  // n is the field's number in the whole line, so counting starts at 3, where stat_fields()
  // starts.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14 || n == 15) sample.ticks += std::stol(field);  // utime, stime
  }
  // The first number is the time spent on the CPU in nanoseconds; stoll stops at the blank after
  // it.
  sample.run = std::chrono::nanoseconds(std::stoll(proc_file(pid, "schedstat")));
  sample.switches = status_number(pid, "voluntary_ctxt_switches") +
                    status_number(pid, "nonvoluntary_ctxt_switches");
  return sample;
}

long clock_ticks_per_second() {
  return ::sysconf(_SC_CLK_TCK);
}

long status_kib(pid_t pid, const std::string& field) {
  return status_number(pid, field);
}

bool is_stopped(pid_t pid) {
  try {
    std::string state;
    stat_fields(pid) >> state;
    // A stop by a tracer shows as a lower-case "t" and does not count.
    return state == "T";
  } catch (const std::runtime_error&) {
    return false;
  }
}

std::string blocked_in(pid_t pid) {
  std::string state;
  stat_fields(pid) >> state;
  // Only an interruptible sleep counts as blocked; any other state gives an empty string.
  if (state != "S") return "";
  std::string number;
  std::istringstream(proc_file(pid, "syscall")) >> number;
  // These are x86-64 system call numbers; one not listed is returned as its number.
  static const std::map<std::string, std::string> names = {
      {"0", "read"}, {"1", "write"}, {"7", "poll"}, {"271", "ppoll"}};
  const auto name = names.find(number);
  return name == names.end() ? number : name->second;
}

}  // namespace suite_testing
