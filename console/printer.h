// The printer channel: the file LPT1 in the current directory, opened for
// appending on the first byte and kept open to the end of the run.
#pragma once

namespace console {

// Closes the printer at the end of the run (nothing happens if never opened).
void release_printer();

}  // namespace console
