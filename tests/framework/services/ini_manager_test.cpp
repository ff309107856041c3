/*
 * Tests IniManager against a real file in a temporary directory of its own for each test, checking
 * single values, comma-split fields, lists and the sector list. A list is stored as a count entry
 * plus numbered row entries named "<name>_1", "<name>_2" and so on, each row holding its fields
 * joined by commas. Sectors stay in memory (SECTORS) until Release writes them under
 * "__Dont_Touch_Me__". Every test calls Initialise before any other call and Release at the end.
 * rt::getIniValue and fileText read the file apart from the manager, so they show what actually
 * reached disk.
 */
#include "framework/services/ini_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/fixed_text.h"
#include "runtime/settings/ini_file.h"

namespace {

// A saved-query list: a name and a value per row, as query by example keeps it.
rt::RecordDescription queryRows() {
  // A 520-byte record of NAME (20 bytes at offset 0) and VALUE (500 bytes at offset 20), so 20 +
  // 500 fills the size exactly; the round-trip test relies on 19-character names and 499-character
  // values fitting.
  rt::RecordDescription d;
  d.name = "Rows";
  d.size = 520;
  d.fields = {{"NAME", "", rt::FieldType::CString, 0, 20, ""},
              {"VALUE", "", rt::FieldType::CString, 20, 500, ""}};
  return d;
}

class IniManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the random seed and the test name gives each test its own directory, and remove_all
    // first clears anything a crashed earlier run left there.
    dir_ = std::filesystem::temp_directory_path() /
           ("tarsk-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "tarsk.INI").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Reads the whole file as raw text so tests can look for exact lines such as "Sectors=2\n" that
  // no lookup would show.
  std::string fileText() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Each pair is put into the queue's field buffers and then appended by add, so the buffers end
  // up holding the last row.
  void fill(rt::Queue& q, std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (auto [name, value] : rows) {
      q.field(0).set(name);
      q.field(1).set(value);
      q.add();
    }
  }

  // Binary mode keeps "\n" exactly as written, and the temporary stream closes, flushing the text,
  // before the next statement runs.
  void write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  // The rows of a list as read back, each field as text.
  std::vector<std::vector<std::string>> rowsOf(rt::Queue& q) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i <= q.count(); ++i) {
      q.get(i);
      std::vector<std::string> row;
      for (std::size_t f = 0; f < q.description().fields.size(); ++f)
        row.push_back(std::string(rt::rtrim(q.field(static_cast<int>(f)).get().toText())));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(IniManagerTest, MissingValuesReadAsUnknownAndFieldsSplitAtCommas) {
  IniManager ini;
  ini.Initialise(file_);
  // A missing entry reads as the "---Unknown---" marker rather than as an empty string.
  EXPECT_EQ(ini.FetchValue("Query", "nothing"), "---Unknown---");

  ini.PutValue("S", "three", "a,b,c");
  ini.PutValue("S", "one", "alone");
  // A value without commas answers every field number with the whole value, so "one" field 2 is
  // still "alone".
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
  // SectorName joins the three parts with '$' and adds a second '$' before the last part: "F",
  // "q1", "Query" gives "F$q1$$Query".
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

  // Rewriting with one row sets the count to 1 but leaves "_3" in the file, and FetchList stops at
  // the count, so that stale row is never read.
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
    // AddSector compares whole names: this repeat is dropped, while "F$q1$$Other" counts as new,
    // so five calls leave 4 sectors.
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
  // An empty criterion matches anything, so "F", "", "Query" picks F$q1 and F$q2 but not G$q1 or
  // F$q1$$Other; each result row holds the three parts, with the middle one in field 1.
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
  // Deleting the first of the three renumbers the rest from 1, so after Release "Sectors_1" holds
  // the former second sector.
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

TEST_F(IniManagerTest, ACountIsBelievedOnlyAsFarAsItsRowsExistAndNothingIsInventedOnRelease) {
  // Counts a user or another program may leave in the file, over two rows.
  for (const char* count : {"3", "5", "20000", "2000000000"}) {
    SCOPED_TRACE(count);
    write(std::string("[__Dont_Touch_Me__]\nSectors=") + count +
          "\nSectors_1=F,q1,Query\nSectors_2=F,q2,Query\n\n[Query]\nF$q1$$Query=" + count +
          "\nF$q1$$Query_1=ITM:NAME,a\nF$q1$$Query_2=ITM:NUM,>2\nF$q1$$Query_4=ITM:GONE,x\n");
    IniManager ini;
    ini.Initialise(file_);
    EXPECT_EQ(rowsOf(*ini.SECTORS), (std::vector<std::vector<std::string>>{{"F", "q1", "Query"}, {"F", "q2", "Query"}}));
    rt::Queue rows(queryRows());
    ini.FetchList("Query", "F$q1$$Query", rows, rows.field(0), rows.field(1));
    EXPECT_EQ(rowsOf(rows), (std::vector<std::vector<std::string>>{{"ITM:NAME", "a"}, {"ITM:NUM", ">2"}}))
        << "a row after a missing one is not reached";
    ini.Release();
    const std::string text = fileText();
    // On Release the count is written from the rows actually loaded, and no row is filled in with
    // the Unknown marker.
    EXPECT_NE(text.find("Sectors=2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sectors_3"), std::string::npos) << text;
    EXPECT_EQ(text.find(IniManager::Unknown), std::string::npos) << text;
  }
}

TEST_F(IniManagerTest, AnyFieldComesBackAsStoredCommasAndBackslashesIncluded) {
  IniManager ini;
  ini.Initialise(file_);
  // Commas and backslashes in every position, a leading blank, and 499-character runs that fill
  // VALUE must all survive writing and reading.
  const std::string values[] = {"plain",  "Smith, John", ",",     ",,a,,", "a\\b",    "a\\",
                                "\\,",   "x\\\\y",      "\\\\,",  " lead", std::string(499, ','),
                                std::string(499, '\\')};
  rt::Queue rows(queryRows());
  for (const std::string& value : values) {
    // Prefixing "n" keeps a value's leading blank away from the start of the row, and "n" plus 18
    // characters fits NAME's 20 bytes.
    rows.field(0).set("n" + value.substr(0, 18));  // a row's first blanks are the file's
    rows.field(1).set(value);
    rows.add();
  }
  ini.UpdateList("Query", "F$q$$Query", rows, rows.field(0), rows.field(1));
  rt::Queue back(queryRows());
  ini.FetchList("Query", "F$q$$Query", back, back.field(0), back.field(1));
  EXPECT_EQ(rowsOf(back), rowsOf(rows));

  // Three fields a row, as the sector list has them.
  rt::Queue sectors(IniManager::SectorDescription());
  sectors.field(0).set("a,b");
  sectors.field(1).set("c\\");
  sectors.field(2).set(",");
  sectors.add();
  // The same call takes a third field, and each of the three fields is encoded on its own.
  ini.UpdateList("S", "Three", sectors, sectors.field(0), sectors.field(1), sectors.field(2));
  rt::Queue threeBack(IniManager::SectorDescription());
  ini.FetchList("S", "Three", threeBack, threeBack.field(0), threeBack.field(1), threeBack.field(2));
  EXPECT_EQ(rowsOf(threeBack), (std::vector<std::vector<std::string>>{{"a,b", "c\\", ","}}));
  // FetchField on the raw row entry decodes fields the same way FetchList does, so field n equals
  // the n-th field as written.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ini.FetchField("S", "Three_1", n), rowsOf(sectors)[0][n - 1]);
  ini.Release();
}

TEST_F(IniManagerTest, RowsWrittenBeforeFieldsWereEscapedReadAsTheyAlwaysDid) {
  // Hand-written rows with bare backslashes and extra commas: the first comma splits the fields
  // and any later comma ends the second one.
  write("[Query]\nF$q$$Query=5\nF$q$$Query_1=ITM:NAME,C:\\data\\x\nF$q$$Query_2=ITM:NAME,cut,here\n"
        "F$q$$Query_3=alone\nF$q$$Query_4=ITM:NAME,ends\\\nF$q$$Query_5=ITM:NAME,\n");
  IniManager ini;
  ini.Initialise(file_);
  rt::Queue back(queryRows());
  ini.FetchList("Query", "F$q$$Query", back, back.field(0), back.field(1));
  // "cut,here" loses "here" at its second comma, "alone" fills both fields as FetchField does, and
  // a trailing backslash or an empty second field is kept as is.
  EXPECT_EQ(rowsOf(back), (std::vector<std::vector<std::string>>{{"ITM:NAME", "C:\\data\\x"},
                                                                 {"ITM:NAME", "cut"},
                                                                 {"alone", "alone"},
                                                                 {"ITM:NAME", "ends\\"},
                                                                 {"ITM:NAME", ""}}));
  ini.Release();
}

}  // namespace
