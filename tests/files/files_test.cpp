// Outputs written beside their target and renamed into place, alone or
// several together, and inputs read up to a size limit.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/output_file.h"
#include "platform/read_file.h"
#include "program_run.h"

namespace zelca::platform {
namespace {

using test::ReadFile;
using test::WriteFile;

class OutputFileTest : public test::TempDirTest {
 protected:
  // The names in the test's folder, sorted (temporary files included).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && n != "stdout" && n != "stderr") names.push_back(n);
      }
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string MessageOf(void (*write)(const std::string&), const std::string& path) {
    try {
      write(path);
    } catch (const FatalError& e) {
      EXPECT_EQ(e.exit_code, kExitOutputFailed);
      return e.message;
    }
    return "no error";
  }
};

TEST_F(OutputFileTest, AFileIsReplacedWholeOrLeftAsItWas) {
  write_file_atomic(Path("a.txt"), "first");
  write_file_atomic(Path("a.txt"), "second");
  EXPECT_EQ(ReadFile(Path("a.txt")), "second");
  EXPECT_EQ(MessageOf([](const std::string& p) { write_file_atomic(p, "x"); }, Path("missing/a.txt")),
            "cannot write '" + Path("missing/a.txt") + "': No such file or directory");
  // A device is written in place, and a full one says so.
  EXPECT_EQ(MessageOf([](const std::string& p) { write_file_atomic(p, "x"); }, "/dev/full"),
            "cannot write '/dev/full': No space left on device");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"}) << "no temporary file left";
}

TEST_F(OutputFileTest, FilesWrittenTogetherAllGoIntoPlaceOrNone) {
  WriteFile(Path("a.csv"), "old a");
  WriteFile(Path("index.html"), "old index");
  write_files_atomic({{Path("a.csv"), "new a"}, {Path("index.html"), "new index"}});
  EXPECT_EQ(ReadFile(Path("a.csv")), "new a");
  EXPECT_EQ(ReadFile(Path("index.html")), "new index");

  // The second of three cannot be written: the first is not put in place
  // either, and no temporary file stays.
  const std::string dir = dir_;
  const std::string message = MessageOf(
      [](const std::string& d) {
        write_files_atomic({{d + "/a.csv", "newer a"}, {d + "/missing/b.png", "b"}, {d + "/index.html", "newer"}});
      },
      dir);
  EXPECT_EQ(message, "cannot write '" + Path("missing/b.png") + "': No such file or directory");
  EXPECT_EQ(ReadFile(Path("a.csv")), "new a");
  EXPECT_EQ(ReadFile(Path("index.html")), "new index");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.csv", "index.html"}));
}

TEST_F(OutputFileTest, InputsAreReadWholeUpToTheirLimit) {
  WriteFile(Path("in.txt"), std::string(1000, 'x'));
  std::string text, error;
  EXPECT_EQ(read_file_limited(Path("in.txt"), 1000, &text, &error), ReadStatus::kRead);
  EXPECT_EQ(text, std::string(1000, 'x'));
  EXPECT_EQ(read_file_limited(Path("in.txt"), 999, &text, &error), ReadStatus::kTooLarge);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(read_file_limited(Path("missing.txt"), 1000, &text, &error), ReadStatus::kFailed);
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(read_file_limited(dir_, 1000, &text, &error), ReadStatus::kFailed);  // a folder
  EXPECT_EQ(error, "Is a directory");
  // An endless input stops at the limit.
  EXPECT_EQ(read_file_limited("/dev/zero", 1 << 20, &text, &error), ReadStatus::kTooLarge);
}

}  // namespace
}  // namespace zelca::platform
