#include "framework/services/ini_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/settings/ini_file.h"

namespace {

// A saved-query list: a name and a value per row, as query by example keeps it.
rt::RecordDescription queryRows() {
  rt::RecordDescription d;
  d.name = "Rows";
  d.size = 40;
  d.fields = {{"NAME", "", rt::FieldType::CString, 0, 20, ""},
              {"VALUE", "", rt::FieldType::CString, 20, 20, ""}};
  return d;
}

class IniManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarsk-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "tarsk.INI").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string fileText() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void fill(rt::Queue& q, std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (auto [name, value] : rows) {
      q.field(0).set(name);
      q.field(1).set(value);
      q.add();
    }
  }

  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(IniManagerTest, MissingValuesReadAsUnknownAndFieldsSplitAtCommas) {
  IniManager ini;
  ini.Initialise(file_);
  EXPECT_EQ(ini.FetchValue("Query", "nothing"), "---Unknown---");

  ini.PutValue("S", "three", "a,b,c");
  ini.PutValue("S", "one", "alone");
  struct Case { const char* entry; int n; const char* field; };
  for (const Case& c : {Case{"three", 1, "a"}, Case{"three", 2, "b"}, Case{"three", 3, "c"},
                        Case{"one", 1, "alone"}, Case{"one", 2, "alone"}}) {
    EXPECT_EQ(ini.FetchField("S", c.entry, c.n), c.field) << c.entry << " field " << c.n;
  }
  ini.Release();
}

TEST_F(IniManagerTest, ListsAreStoredAsCountedEntriesAndOldRowsStayBehind) {
  IniManager ini;
  ini.Initialise(file_);
  rt::Queue rows(queryRows());
  fill(rows, {{"FIL:PARNAME", "abc"}, {"FIL:SYSID", "12"}, {"CHI:CHINAME", "x"}});
  const std::string name = IniManager::SectorName("F", "q1", "Query");
  ASSERT_EQ(name, "F$q1$$Query");
  ini.UpdateList("Query", name, rows, rows.field(0), rows.field(1));

  EXPECT_EQ(rt::getIniValue(file_, "Query", "F$q1$$Query", ""), "3");
  EXPECT_EQ(rt::getIniValue(file_, "Query", "F$q1$$Query_1", ""), "FIL:PARNAME,abc");
  EXPECT_EQ(rt::getIniValue(file_, "Query", "F$q1$$Query_3", ""), "CHI:CHINAME,x");

  rt::Queue back(queryRows());
  ini.FetchList("Query", name, back, back.field(0), back.field(1));
  ASSERT_EQ(back.count(), 3u);
  back.get(2);
  EXPECT_EQ(back.field(0).get(), rt::Value("FIL:SYSID"));
  EXPECT_EQ(back.field(1).get(), rt::Value("12"));

  rows.free();
  fill(rows, {{"only", "one"}});
  ini.UpdateList("Query", name, rows, rows.field(0), rows.field(1));
  EXPECT_EQ(rt::getIniValue(file_, "Query", "F$q1$$Query_3", ""), "CHI:CHINAME,x");
  rt::Queue shorter(queryRows());
  ini.FetchList("Query", name, shorter, shorter.field(0), shorter.field(1));
  EXPECT_EQ(shorter.count(), 1u);
  ini.Release();
}

TEST_F(IniManagerTest, SectorsAreKeptOnceAndWrittenBackAtRelease) {
  {
    IniManager ini;
    ini.Initialise(file_);
    ini.AddSector("F$q1$$Query");
    ini.AddSector("F$q2$$Query");
    ini.AddSector("G$q1$$Query");
    ini.AddSector("F$q1$$Query");  // already known
    ini.AddSector("F$q1$$Other");
    EXPECT_EQ(ini.SECTORS->count(), 4u);
    EXPECT_EQ(rt::getIniValue(file_, "__Dont_Touch_Me__", "Sectors", "none"), "none")
        << "sectors reach the file only at release";
    ini.Release();
    EXPECT_EQ(ini.SECTORS, nullptr);
  }
  EXPECT_EQ(rt::getIniValue(file_, "__Dont_Touch_Me__", "Sectors", ""), "4");

  IniManager again;
  again.Initialise(file_);
  rt::Queue found(IniManager::SectorDescription());
  again.GetSectors("F", "", "Query", found);
  ASSERT_EQ(found.count(), 2u);
  found.get(1);
  EXPECT_EQ(found.field(1).get(), rt::Value("q1"));
  found.get(2);
  EXPECT_EQ(found.field(1).get(), rt::Value("q2"));

  again.GetSectors("", "", "", found);
  EXPECT_EQ(found.count(), 4u) << "empty criteria match every sector";
  again.Release();
}

TEST_F(IniManagerTest, DeletedSectorsLeaveTheListAndTheFile) {
  IniManager ini;
  ini.Initialise(file_);
  for (const char* name : {"F$q1$$Query", "F$q2$$Query", "G$q1$$Query"}) ini.AddSector(name);
  ini.DeleteSector("F$q1$$Query");
  ini.DeleteSector("F$nothing$$Query");  // not there: nothing happens
  rt::Queue found(IniManager::SectorDescription());
  ini.GetSectors("", "", "", found);
  ASSERT_EQ(found.count(), 2u);
  found.get(1);
  EXPECT_EQ(found.field(1).get(), rt::Value("q2"));
  found.get(2);
  EXPECT_EQ(found.field(0).get(), rt::Value("G"));
  ini.Release();
  EXPECT_EQ(rt::getIniValue(file_, "__Dont_Touch_Me__", "Sectors", ""), "2");
  EXPECT_EQ(rt::getIniValue(file_, "__Dont_Touch_Me__", "Sectors_1", ""), "F,q2,Query");
}

}  // namespace
