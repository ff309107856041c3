/*
 * Tests the file-level settings calls getIniValue, findIniValue and putIniValue against real files
 * on disk. SetUp makes a fresh private folder for each test with mkdtemp, and TearDown removes it
 * along with everything in it. The path file_ points into that folder, but no file exists there
 * until a test writes one. The write and read helpers work in binary mode, so expected texts
 * compare byte for byte, line endings included. The cases cover a missing file, names matched
 * without case, text kept as written, symlinks and permissions, umask, refused input and writes
 * from several threads.
 */
#include "runtime/settings/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace rt {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must sit in a writable buffer;
    // afterwards it holds the name of the folder that was made.
    std::string pattern = (fs::temp_directory_path() / "tarsk-ini-XXXXXX").string();
    // An assertion failure here ends SetUp before dir_ is set.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = (dir_ / "tarsk.INI").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A temporary ofstream truncates the file and writes the text exactly, so "\r\n" stays two
  // bytes.
  void write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
  // Returns the whole file raw, or an empty string when it cannot be opened.
  std::string read() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> filesInDirectory() const {
    std::vector<std::string> names;
    // Only bare names are collected, so they compare against literals; directory_iterator order is
    // unspecified, which is why the caller sorts them.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(IniFileTest, MissingFileReadsAsDefaultAndIsCreatedOnFirstWrite) {
  // Reading must not create the file; the next check depends on that.
  EXPECT_EQ(getIniValue(file_, "__Dont_Touch_Me__", "Sectors", "---Unknown---"), "---Unknown---");
  EXPECT_FALSE(fs::exists(file_));

  ASSERT_TRUE(putIniValue(file_, "__Dont_Touch_Me__", "Sectors", "0"));
  EXPECT_EQ(read(), "[__Dont_Touch_Me__]\nSectors=0\n");
  // The section and entry are spelled in a different case from the write, yet the value is still
  // found.
  EXPECT_EQ(getIniValue(file_, "__dont_touch_me__", "SECTORS", "---Unknown---"), "0");
}

TEST_F(IniFileTest, AnEmptyValueIsFoundAndAMissingEntryIsNot) {
  // With no file there the result is nullopt, which differs from an entry whose value is empty.
  EXPECT_EQ(findIniValue(file_, "S", "e"), std::nullopt) << "no file";
  write("[S]\ne=\nf = x \n");
  EXPECT_EQ(findIniValue(file_, "S", "e"), std::optional<std::string>(""));
  EXPECT_EQ(findIniValue(file_, "s", "F"), std::optional<std::string>("x"));
  EXPECT_EQ(findIniValue(file_, "S", "g"), std::nullopt);
  EXPECT_EQ(findIniValue(file_, "T", "e"), std::nullopt);
}

TEST_F(IniFileTest, WriteKeepsTheRestOfTheFileAsWritten) {
  // The text has CRLF endings, a comment line, blanks around "=", and a blank line between
  // sections.
  write("; settings\r\n[Query]\r\nF$q1$$Query = 1\r\n\r\n[Other]\r\nkeep=me\r\n");

  // The existing line keeps its own spelling and its spacing around "=", and only its value
  // changes.
  ASSERT_TRUE(putIniValue(file_, "query", "f$q1$$query", "2"));
  // The new entry goes right after the last entry of [Query], ahead of the blank line, and ends in
  // CRLF like the rest of the file.
  ASSERT_TRUE(putIniValue(file_, "Query", "F$q1$$Query_1", "a,b"));
  ASSERT_TRUE(putIniValue(file_, "New", "x", "y"));

  EXPECT_EQ(read(),
            "; settings\r\n[Query]\r\nF$q1$$Query = 2\r\nF$q1$$Query_1=a,b\r\n\r\n[Other]\r\nkeep=me\r\n"
            "\r\n[New]\r\nx=y\r\n");
  EXPECT_EQ(getIniValue(file_, "Query", "F$q1$$Query_1", "---Unknown---"), "a,b");
  // A name that only extends an existing one is not a match.
  EXPECT_EQ(getIniValue(file_, "Query", "F$q1$$Query_2", "---Unknown---"), "---Unknown---");
}

TEST_F(IniFileTest, ReplacesTheFileInPlaceKeepingLinkAndPermissionsAndNoTemporaries) {
  write("[A]\nX=1\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  const std::string link = (dir_ / "link.INI").string();
  fs::create_symlink(file_, link);

  // The write goes through the link, yet the link must stay a link, the target keeps mode 0640,
  // and nothing else is left in the folder.
  ASSERT_TRUE(putIniValue(link, "A", "X", "2"));

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(), "[A]\nX=2\n");
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::vector<std::string> names = filesInDirectory();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.INI", "tarsk.INI"}));
}

// The settings are the user's own: folders and a file the write makes are
// private whatever the umask, while an existing folder keeps its permissions.
TEST_F(IniFileTest, AFolderAndFileTheWriteMakesArePrivateWhateverTheUmask) {
  // The parent gets a known mode so the end of the test can show it was left untouched.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  // 0277 masks owner write and execute, yet the folders made must still come out 0700 and the file
  // 0600.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    const fs::path made = dir_ / ("umask" + std::to_string(mask));
    const std::string file = (made / "inner" / "tarsk.INI").string();
    // umask is process-wide, so it is restored right after the call and before any assertion can
    // return early.
    const mode_t previous = ::umask(mask);
    const bool written = putIniValue(file, "Preferences", "LiveLists", "0");
    ::umask(previous);
    ASSERT_TRUE(written);
    for (const auto& [path, mode] : {std::pair{made.string(), 0700}, {(made / "inner").string(), 0700}, {file, 0600}}) {
      struct stat s {};
      ASSERT_EQ(::stat(path.c_str(), &s), 0) << path;
      EXPECT_EQ(s.st_mode & 07777, static_cast<mode_t>(mode)) << path;
    }
  }
  struct stat s {};
  ASSERT_EQ(::stat(dir_.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0755u) << "a folder that was there is left as it is";
}

TEST_F(IniFileTest, RefusedValueOrUnreadableFileChangesNothing) {
  write("[A]\nX=1\n");
  // A value with a line break is refused and the file stays byte for byte the same.
  EXPECT_FALSE(putIniValue(file_, "A", "X", "two\nlines"));
  EXPECT_EQ(read(), "[A]\nX=1\n");

  // A path that exists but cannot be read as a file must not be taken for
  // an empty file and overwritten.
  const std::string directory = (dir_ / "sub").string();
  fs::create_directory(directory);
  EXPECT_EQ(getIniValue(directory, "A", "X", "dflt"), "dflt");
  EXPECT_FALSE(putIniValue(directory, "A", "X", "2"));
  EXPECT_TRUE(fs::is_directory(directory));
}

// Four threads write 25 distinct entries each, with threads 0 and 2 sharing S0 and threads 1 and 3
// sharing S1; all 100 values must read back afterwards.
TEST_F(IniFileTest, WritesFromSeveralThreadsAreAllKept) {
  constexpr int Threads = 4;
  constexpr int EntriesEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < EntriesEach; ++i) {
        // The return value is ignored here; only the final read-back decides the result.
        putIniValue(file_, "S" + std::to_string(t % 2), "E" + std::to_string(t) + "_" + std::to_string(i),
                    std::to_string(i));
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < Threads; ++t) {
    for (int i = 0; i < EntriesEach; ++i) {
      EXPECT_EQ(getIniValue(file_, "S" + std::to_string(t % 2), "E" + std::to_string(t) + "_" + std::to_string(i),
                            "missing"),
                std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace rt
