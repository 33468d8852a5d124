// Start type names as the batch runner and the explorer module read them.
#include "common/start_type.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using zelca::common::ParseStartName;
using zelca::common::StartName;
using zelca::common::StartType;

// Every name reads back as itself, exact densities with their shortest
// decimal, so the explorer page shows what it was given.
TEST(StartType, NamesReadBackAsThemselves) {
  const char* const names[] = {"mid",    "random1",      "all",       "random",    "alt",         "p=0.01",
                               "p=0.99", "density=0.25", "density=0", "density=1", "density=0.1", "density=0.00001"};
  for (const char* n : names) {
    StartType st;
    std::string error;
    ASSERT_TRUE(ParseStartName(n, &st, &error)) << n << ": " << error;
    EXPECT_EQ(StartName(st), n);
  }
  StartType st;
  std::string error;
  ASSERT_TRUE(ParseStartName("density=.5", &st, &error));
  EXPECT_TRUE(st.exact);
  EXPECT_EQ(st.density, 0.5);
  EXPECT_EQ(StartName(st), "density=0.5");
}

// A pattern file is not a name: ParseStartName leaves it to the caller
// (error empty), ParseStartType takes it as a path.
TEST(StartType, APathIsNoNameButAStartType) {
  StartType st;
  std::string error;
  EXPECT_FALSE(ParseStartName("glider.rle", &st, &error));
  EXPECT_EQ(error, "");
  ASSERT_TRUE(zelca::common::ParseStartType("glider.rle", &st, &error));
  EXPECT_EQ(st.path, "glider.rle");
  EXPECT_FALSE(ParseStartName("density=2", &st, &error));
  EXPECT_NE(error, "");
}

// LayStart with an exact density lays LayDensity's cells for that seed.
TEST(StartType, AnExactDensityLaysFromTheSeed) {
  zelca::DV = 20;
  zelca::DH = 30;
  StartType st;
  std::string error;
  ASSERT_TRUE(ParseStartName("density=0.3", &st, &error));
  static zelca::Gen a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  zelca::common::LayStart(st, 42, &a);
  zelca::LayDensity(0.3, 42, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
