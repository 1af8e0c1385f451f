# The test support's sources, named once for the main build's suite_testing and
# for web_rows, which builds the same library in a project of its own.
set(suite_testing_sources
  child_process.cpp document_blocks.cpp emulated_screen.cpp key_scripts.cpp proc_stat.cpp
  pty_session.cpp scratch_mount.cpp screen_bytes.cpp scripted_run.cpp source_folder.cpp
  temp_dir.cpp transcript_text.cpp)
list(TRANSFORM suite_testing_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
