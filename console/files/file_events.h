// What the files tell whoever runs them: the session passes these on to its
// host, which may keep a copy of a file or name a missing one after the end.
#pragma once

#include <string>

namespace console {

class FileEvents {
 public:
  virtual ~FileEvents() = default;
  // A data file or the printer file now holds complete new content.
  virtual void file_committed(const std::string& /*name*/) {}
  // An open for input found no file of that name; the run ends with "File
  // not found" right after.
  virtual void data_file_missing(const std::string& /*name*/) {}
};

}  // namespace console
