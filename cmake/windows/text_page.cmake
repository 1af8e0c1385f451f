# cmake -DGROFF=... -DPAGE=page.1 -DNAME=evtcast -DVERSION=1.0.0 -DTEXT=page.txt
#       -P text_page.cmake
#
# A manual page as the Windows edition's text page: the passages of the
# manual that hold only on Unix told the Windows way (the passages below, each
# the manual's text and the Windows text that replaces it), then rendered as
# ASCII (-Tascii; -P-cbou: no overstrikes for bold and underline; -rwindows=1
# for a page that tells the Windows edition itself, as lptpdf's does) with
# Windows line ends. A Unix passage left in a page (the manual changed, a
# passage below no longer matches) fails the build, naming it.

file(READ ${PAGE} page)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")

# Replaces each passage of the manual with its Windows text, where the page
# has it.
function(windows_passage unix windows)
  string(REPLACE "${unix}" "${windows}" replaced "${page}")
  set(page "${replaced}" PARENT_SCOPE)
endfunction()

windows_passage([==[
.RB [ \-\-help | \-\-version ]
]==] [==[
.RB [ \-\-help | /? | \-\-version ]
]==])
windows_passage([==[
.B \-\-help
Print]==] [==[
.BR \-\-help ", " /?
Print]==])

windows_passage([==[
The program needs a terminal of at least 80 columns and 24 rows; in a smaller
window it asks for a larger one.
With its standard input not a terminal it reads the keys from it, and with
its standard output not a terminal it writes the screen as plain text, one
line per screen row and a form feed for each cleared screen.
To keep that text of a run typed at the terminal, send it to a file or
through
.BR tee (1);
not to a pager such as
.BR less (1),
which reads the same terminal for its own keys, so the two would share the
keystrokes and could leave the terminal in the other's modes.
]==] [==[
The program needs a console window of at least 80 columns and 24 rows; in a
smaller window it asks for a larger one.
With its standard input not the console (a file or a pipe) it reads the keys
from it, and with its standard output not the console it writes the screen as
plain text, one line per screen row and a form feed for each cleared screen.
To keep that text of a run, send the screen to a file
.RB ( "@name@ > \\%session.txt" ):
the keys are still typed in the window, which shows nothing meanwhile.
.PP
Started on its own, from Explorer or the Start menu, the program has a
console window of its own, which waits for a key before it closes once the
program has ended.
]==])

windows_passage([==[
A sample is installed as
.IR @SUITE_DATA_DIR@/]==] [==[
A sample is in the folder of the programs,
.IR ]==])
windows_passage([==[
.I @SUITE_DATA_DIR@/KITGUIDE.TXT
The guide]==] [==[
.B KITGUIDE.TXT
In the folder of the programs: the guide]==])

windows_passage("\n.B LPT1\nThe printer" "\n.B PRINTER.TXT\nThe printer")
windows_passage("The printer is the file\n.B LPT1\n" "The printer is the file\n.B PRINTER.TXT\n")
windows_passage([==[
To print on paper, make
.B LPT1
a link to the printer device,
.RS
.PP
.EX
ln \-sf /dev/usb/lp0 LPT1
.EE
.RE
.PP
or a named pipe (FIFO) that a print spooler reads, or turn the file into a PDF
with
.BR lptpdf (1)
and print that; with
.B \-\-tear\-off
it empties
.B LPT1
once the PDF is complete, so the next PDF holds only the print-outs that
follow:
.RS
.PP
.EX
lp "$(lptpdf \-\-tear\-off)"
.EE
.RE
]==] [==[
To print on paper, turn the file into a PDF with
.BR lptpdf (1)
and print that; with
.B \-\-tear\-off
it empties
.B PRINTER.TXT
once the PDF is complete, so the next PDF holds only the print-outs that
follow, and shows the PDF's name:
.RS
.PP
.EX
lptpdf \-\-tear\-off
start PRINTER.pdf
.EE
.RE
]==])
windows_passage("(for example a FIFO that nobody reads)" "(in a folder the user may not write in)")
windows_passage("\n.BR LPT1 ,\n" "\n.BR PRINTER.TXT ,\n")
windows_passage(" (a device or a FIFO keeps what it took)" "")
# No signal ends a program on Windows.
windows_passage("an error, the break or a signal that ends the program\n(SIGTERM, SIGHUP) is"
                "an error or the break is")

windows_passage("On a terminal the program then waits" "In a console window the program then waits")
windows_passage("(Ctrl\\-C) or SIGINT" "(Ctrl\\-C or Ctrl\\-Break)")
windows_passage("current directory" "current folder")

# The other programs are named by name, their pages are text pages beside
# this one.
string(FIND "${page}" "\n.SH SEE ALSO\n" see_also)
string(SUBSTRING "${page}" 0 ${see_also} body)
string(SUBSTRING "${page}" ${see_also} -1 pages)
string(REGEX REPLACE "\n\\.BR ([a-z]+) \\(1\\)" "\n.BR \\1 " body "${body}")
string(REGEX REPLACE "\n\\.BR ([a-z]+) \\(1\\)" "\n.BR \\1.txt " pages "${pages}")
set(page "${body}${pages}")
string(REPLACE "@name@" "${NAME}" page "${page}")

set(page_source ${TEXT}.1)
file(WRITE ${page_source} "${page}")
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rwindows=1 ${page_source}
                OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()

# What only the Unix edition has: its printer file, devices and links,
# signals, terminals and directories, other manual pages ("tee(1)").
foreach(unix_only "LPT1[ ,.]" "/dev/" "ln -" "SIG[A-Z]" "[a-z]\\(1\\)" "terminal" "directory"
        "SUITE_DATA_DIR")
  if(text MATCHES "[^\n]*${unix_only}[^\n]*")
    message(FATAL_ERROR "${PAGE}: the Windows page still says \"${CMAKE_MATCH_0}\": "
                        "cmake/windows/text_page.cmake tells it no longer")
  endif()
endforeach()
if(NOT text MATCHES "^[\t\n\r -~]*$")
  message(FATAL_ERROR "${PAGE}: the Windows page is not all ASCII")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
