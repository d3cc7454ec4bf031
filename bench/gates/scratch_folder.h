// A folder of its own for a gate's trace files, removed with them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace grolk::bench {

// A new, empty folder under the system's temporary folder, removed with
// everything in it when this goes.
class ScratchFolder {
 public:
  // Makes the folder; throws std::runtime_error when it cannot.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of a file named `name` in the folder.
  std::string File(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace grolk::bench
