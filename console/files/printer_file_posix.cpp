#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"

namespace console {

const char* const printer_file_name = "LPT1";

// It may be a link to a device or a FIFO a spooler reads, so it is opened
// without blocking.
int open_printer_file() {
  for (;;) {
    int fd =
        ::open(printer_file_name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) raise_run_error(err::device_unavailable);
  }
}

}  // namespace console
