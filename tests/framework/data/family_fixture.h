#pragma once
// Tests of the data framework on both backends. Besides the program's own
// tables (from the runtime's backend fixture) it makes a family of three
// tables of its own, parent -> child -> grandchild, whose links are plain
// numbers that can be changed, with managers and relations set up per test.
// Message boxes are answered on the headless screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../runtime/data/backend_fixture.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/any_ref.h"
#include "runtime/ui/headless/headless_screen.h"

namespace fwtest {

// Family tables. Parent: PCODE (the link to children, may repeat), PNAME,
// PID (numbered by the database). Child: CPARENT, CCODE, CNAME, CID; keys
// PK (CID), K_parent (CPARENT), K_group (CPARENT, CCODE) unique, K_name
// (CPARENT, CNAME) unique. Grandchild: GCHILD (a child's CID), GNAME, GID.
rt::RecordDescription familyParentRecord();
rt::RecordDescription familyChildRecord();
rt::RecordDescription familyGrandRecord();
rt::TableDescription familyParentTable();
rt::TableDescription familyChildTable();
rt::TableDescription familyGrandTable();

enum ChildKey { ChildPK = 0, ChildByParent = 1, ChildGroup = 2, ChildName = 3 };

// The three files with their managers and relations.
struct Family {
  Family(ErrorManager& errors, std::uint8_t childUpdate, std::uint8_t childDelete, std::uint8_t grandUpdate,
         std::uint8_t grandDelete);
  ~Family();

  rt::Record parentRecord{familyParentRecord()};
  rt::Record childRecord{familyChildRecord()};
  rt::Record grandRecord{familyGrandRecord()};
  rt::File parentFile{familyParentTable(), parentRecord};
  rt::File childFile{familyChildTable(), childRecord};
  rt::File grandFile{familyGrandTable(), grandRecord};
  FileManager parent, child, grand;
  RelationManager parentRelations, childRelations, grandRelations;
};

// A field of the calling thread's buffer.
rt::AnyRef field(rt::Record& record, const char* label);

class DataTest : public rt::test::BackendTest {
 protected:
  void SetUp() override;
  void TearDown() override;


  std::int32_t addFamilyParent(std::int32_t code, const std::string& name);
  std::int32_t addFamilyChild(std::int32_t parentCode, std::int32_t code, const std::string& name);
  std::int32_t addFamilyGrand(std::int32_t childId, const std::string& name);

  // Titles of the message boxes shown so far.
  std::vector<std::string> titles() const;

  rt::HeadlessScreen screen;
  ErrorManager errors;
};

}  // namespace fwtest
