// The embedded database the program makes is private to its user, whatever
// the umask: its folder 0700, the file and its journal files 0600. A file
// that was there keeps its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "tests/runtime/data/backend_fixture.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat s {};
  EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

TEST(PrivateFiles, TheEmbeddedDatabaseAndItsFolderArePrivateWhateverTheUmask) {
  char pattern[] = "/tmp/tarsk-private-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    const fs::path folder = top / ("umask" + std::to_string(mask)) / "tarsk";
    const mode_t previous = ::umask(mask);
    auto c = threadConnection({"sqlite", (folder / "SQL7Test.sqlite").string()});
    ::umask(previous);
    ASSERT_TRUE(c) << fileErrorText();
    ASSERT_TRUE(c->runText("INSERT INTO \"Parent\" (\"ParName\") VALUES ('x')", nullptr)) << fileErrorText();
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* file : {"SQL7Test.sqlite", "SQL7Test.sqlite-wal", "SQL7Test.sqlite-shm"})
      EXPECT_EQ(modeOf(folder / file), 0600u) << file;
    closeThreadConnections();
  }
  // What was there before stays as it was.
  const fs::path existing = top / "existing.sqlite";
  { auto c = threadConnection({"sqlite", existing.string()}); ASSERT_TRUE(c) << fileErrorText(); }
  closeThreadConnections();
  ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
  ASSERT_TRUE(threadConnection({"sqlite", existing.string()})) << fileErrorText();
  closeThreadConnections();
  EXPECT_EQ(modeOf(existing), 0640u);
  EXPECT_EQ(modeOf(top), 0755u);
  fs::remove_all(top);
}

}  // namespace
}  // namespace rt
