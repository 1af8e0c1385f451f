// The fault seam for tests: while a CountedFileCalls lives, the file calls of
// the data files and the replacing file are counted, and the Nth one (of all,
// or of one kind) fails with an errno, or meets a step of the test first (a
// kill, a signal, a pause).
//
//   for (int n = 1;; ++n) {
//     CountedFileCalls calls({.n = n, .error = EIO});
//     const int error = save();
//     if (!calls.reached()) break;  // the save made fewer calls: it succeeded
//     ...                           // calls.met() names the call that failed
//   }
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "console/files/file_calls.h"

namespace console {

struct AtNthCall {
  int n = 0;
  int error = 0;               // the errno the call fails with; 0: it is made as usual
  void (*then)() = nullptr;    // what the test does first, at that call
  const char* only = nullptr;  // the kind of call counted ("ftruncate"); null: every one
};

namespace counted_calls {

struct Count {
  AtNthCall at;
  int calls = 0;
  const char* met = "";
  bool committed = false;  // a rename onto the target (not a copy of the old text) succeeded
};
inline Count count;

template <class Result>
Result failure_of_call() {
  if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    return Result(-1);
  }
}

template <auto entry, const char* name, class Signature>
struct Counted;

template <auto entry, const char* name, class Result, class... Args>
struct Counted<entry, name, Result (*)(Args...)> {
  static Result call(Args... args) {
    const bool counted = !count.at.only || std::string_view(count.at.only) == name;
    if (counted && ++count.calls == count.at.n) {
      count.met = name;
      if (count.at.then) count.at.then();
      if (count.at.error != 0) return fail(args...);
    }
    const Result result = (system_file_calls.*entry)(args...);
    if constexpr (std::string_view(name) == "rename") {
      if (result == 0 && !std::strstr(std::get<1>(std::tuple(args...)), ".bak-"))
        count.committed = true;
    }
    return result;
  }

  static Result fail(Args... args) {
    // A descriptor is gone even when closing it fails.
    if constexpr (std::string_view(name) == "close") (system_file_calls.*entry)(args...);
    errno = count.at.error;
    if constexpr (std::string_view(name) == "write") {
      return count.at.error;
    } else {
      return failure_of_call<Result>();
    }
  }
};

#define SUITE_COUNTED(entry)                                                                   \
  [] {                                                                                         \
    static constexpr char name[] = #entry;                                                     \
    return &counted_calls::Counted<&FileCalls::entry, name, decltype(FileCalls::entry)>::call; \
  }()

}  // namespace counted_calls

class CountedFileCalls {
 public:
  explicit CountedFileCalls(AtNthCall at) {
    counted_calls::count = {at};
    file_calls = FileCalls{
        .open = SUITE_COUNTED(open),
        .mkostemp = SUITE_COUNTED(mkostemp),
        .close = SUITE_COUNTED(close),
        .read = SUITE_COUNTED(read),
        .pread = SUITE_COUNTED(pread),
        .write = SUITE_COUNTED(write),
        .lseek = SUITE_COUNTED(lseek),
        .ftruncate = SUITE_COUNTED(ftruncate),
        .fsync = SUITE_COUNTED(fsync),
        .fstat = SUITE_COUNTED(fstat),
        .stat = SUITE_COUNTED(stat),
        .lstat = SUITE_COUNTED(lstat),
        .readlink = SUITE_COUNTED(readlink),
        .faccessat = SUITE_COUNTED(faccessat),
        .fchown = SUITE_COUNTED(fchown),
        .fchmod = SUITE_COUNTED(fchmod),
        .flock = SUITE_COUNTED(flock),
        .dup = SUITE_COUNTED(dup),
        .rename = SUITE_COUNTED(rename),
        .unlink = SUITE_COUNTED(unlink),
        .opendir = SUITE_COUNTED(opendir),
        .listxattr = SUITE_COUNTED(listxattr),
        .getxattr = SUITE_COUNTED(getxattr),
        .fsetxattr = SUITE_COUNTED(fsetxattr),
    };
  }
  ~CountedFileCalls() { file_calls = system_file_calls; }
  CountedFileCalls(const CountedFileCalls&) = delete;
  CountedFileCalls& operator=(const CountedFileCalls&) = delete;

  // Whether the run came as far as the Nth call.
  bool reached() const { return counted_calls::count.calls >= counted_calls::count.at.n; }
  // The kind of the Nth call.
  const char* met() const { return counted_calls::count.met; }
  // Whether the new text had taken the target's name by then.
  bool committed() const { return counted_calls::count.committed; }
};

#undef SUITE_COUNTED

}  // namespace console
