// The printer channel: the file LPT1 in the current directory, opened for
// appending on the first byte and kept open to the end of the run.
#pragma once

#include <chrono>

namespace console {

// Closes the printer at the end of the run (nothing happens if never opened).
void release_printer();

// How long a device may take no byte before it is "Device timeout" (5 s).
void set_printer_patience(std::chrono::milliseconds patience);

}  // namespace console
