#include "console/io/fd_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A watch over one descriptor whose input ends the write.
class EndOnInput : public WriteWatch {
 public:
  explicit EndOnInput(int fd) : fd_(fd) {}
  std::array<int, 2> watched() override { return {fd_, -1}; }
  int check_within_ms() override { return -1; }
  void check() override {
    pollfd entry{fd_, POLLIN, 0};
    char byte;
    if (::poll(&entry, 1, 0) == 1 && ::read(fd_, &byte, 1) == 1) throw std::runtime_error("ended");
  }

 private:
  int fd_;
};

// A printer FIFO that takes nothing: the write waits up to its patience,
// unless the watch ends it first.
TEST(WriteWatch, EndsAWaitForAReaderThatTakesNothing) {
  suite_testing::TempDir dir;
  const std::string fifo = dir.file("LPT1").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  EndOnInput watch(keys[0]);
  const std::string page(1 << 20, 'x');  // more than the FIFO holds
  std::thread typist([&] {
    std::this_thread::sleep_for(50ms);
    [[maybe_unused]] const ssize_t n = ::write(keys[1], "\x03", 1);
  });
  const auto start = Clock::now();
  EXPECT_THROW(write_fully(writer, page, 5s, &watch), std::runtime_error);
  EXPECT_LT(Clock::now() - start, 1s);
  typist.join();
  EXPECT_EQ(write_fully(writer, page, 50ms).error, ETIMEDOUT) << "no watch: the patience holds";
  for (int fd : {reader, writer, keys[0], keys[1]}) ::close(fd);
}

}  // namespace
}  // namespace console
