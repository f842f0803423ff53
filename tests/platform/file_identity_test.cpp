// Tests of the identity of a file by its name, before and after the file exists.
#include "platform/file_identity.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace digipat {
namespace {

// A folder of its own: a file "f", a folder "d", a hard link "h" to f, links
// "lf" to f, "lx" to the missing "x", "ld" to d, "dl" in d to the missing
// "../x", and "loop" to itself.
class FileIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "digipat-identity-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(Path("f")) << "kept\n";
    ASSERT_EQ(mkdir(Path("d").c_str(), 0700), 0);
    ASSERT_EQ(link(Path("f").c_str(), Path("h").c_str()), 0);
    ASSERT_EQ(symlink("f", Path("lf").c_str()), 0);
    ASSERT_EQ(symlink("x", Path("lx").c_str()), 0);
    ASSERT_EQ(symlink("d", Path("ld").c_str()), 0);
    ASSERT_EQ(symlink("../x", Path("d/dl").c_str()), 0);
    ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(FileIdentityTest, NamesOfOneFileAreOneAndOthersAreNot) {
  const struct {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"f", "f", true},      {"f", "./f", true}, {"f", "h", true},  // a hard link
      {"f", "lf", true},                                            // a link
      {"f", "d/../f", true}, {"x", "x", true},                      // not there yet
      {"x", "./x", true},    {"x", "lx", true},  // a link to a file not there yet
      {"x", "d/dl", true},                       // the same, relative to the link's folder
      {"d/y", "ld/y", true},                     // through a link to a folder
      {"x", "y", false},     {"f", "x", false},  {"d/x", "x", false}, {"d", "f", false},
  };
  for (const auto& c : cases) {
    const auto first = IdentityOf(Path(c.first));
    const auto second = IdentityOf(Path(c.second));
    ASSERT_TRUE(first && second) << c.first << " " << c.second;
    EXPECT_EQ(*first == *second, c.same) << c.first << " " << c.second;
  }
  EXPECT_EQ(IdentityOf(Path("x")), IdentityOf(dir_ + "//x"));
}

// Nothing where no file can be opened: opening it says why.
TEST_F(FileIdentityTest, NoIdentityWhereNoFileCanBe) {
  for (const char* name : {"missing/x", "loop", "x/", "f/x"}) {
    EXPECT_FALSE(IdentityOf(Path(name))) << name;
  }
}

}  // namespace
}  // namespace digipat
