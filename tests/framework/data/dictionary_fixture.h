#pragma once
// Tests of the framework over the program's own dictionary, on both
// backends: the two tables whose numbers the server gives, their managers
// and relations set up as at start-up, and message boxes answered on the
// headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../runtime/data/backend_fixture.h"
#include "app/dictionary.h"
#include "runtime/ui/headless/headless_screen.h"

namespace fwtest {

class DictionaryTest : public rt::test::BackendTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "name:number" of every parent, or of every child, by number.
  std::vector<std::string> parentRows();
  std::vector<std::string> childRows();
  // Titles of the message boxes shown since `from`.
  std::vector<std::string> titlesFrom(std::size_t from) const;

  rt::HeadlessScreen screen;
};

}  // namespace fwtest
