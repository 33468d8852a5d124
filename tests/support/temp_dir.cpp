#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zelca::test {

ScopedTempDir::ScopedTempDir() {
  std::string stem = "zelca";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    stem += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  std::string templ = ::testing::TempDir() + stem + "_XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder " + templ + ": " + std::strerror(errno));
  path_ = templ;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace zelca::test
