# cmake -DGROFF=... -DPAGE=page.1 -DTEXT=page.txt -P text_page.cmake: a manual
# page as plain text with Windows line ends (-P-cbou: no overstrikes for bold
# and underline), the Windows edition's text where a page has one (-rwindows=1).
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rwindows=1 ${PAGE} OUTPUT_VARIABLE text
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
