#pragma once
// A folder of a test's own in the system's temporary folder, made with a
// name no other run can have and removed with everything in it when the
// object goes, whether the test passed, failed or stopped at an assertion.
#include <string>

namespace zelca::test {

class ScopedTempDir {
 public:
  // The folder "zelca_<suite>_<test>_XXXXXX" in gtest's temporary folder
  // (TEST_TMPDIR, else /tmp), named after the running test. Throws
  // std::runtime_error when it cannot be made.
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // A file name inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zelca::test
