// What a process of the suite sets up first on a POSIX host, shared by the
// programs' host and lptpdf: standard descriptors that cannot be taken by a
// file it opens, and the signals that would end it without a word.
#pragma once

namespace console {

// Opens /dev/null on any of the standard descriptors 0, 1 and 2 that is
// closed, so no descriptor the process opens later takes its place (a closed
// standard input is then an input that has ended).
void open_closed_standard_streams();

// Installs `handler` on every signal whose default action ends the process
// (but SIGINT, which each caller takes its own way, and SIGKILL, which cannot
// be caught), so the handler can clean up before the ending; SIGPIPE and
// SIGXFSZ are ignored instead, so that the write fails and says why.
void handle_ending_signals(void (*handler)(int));

}  // namespace console
