#pragma once
// The whole program on the headless screen, on each backend's fresh tables
// (the backend fixture), with a data folder of its own for the settings
// file; a test starts it when its data is in place and it is ended with the
// test.
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/program.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"
#include "tests/runtime/data/backend_fixture.h"

class ProgramTest : public rt::test::BackendTest {
 protected:
  static constexpr const char* BrowseTitle = "Browse the FILE_Parent File";

  void SetUp() override;
  void TearDown() override;

  // Starts the program and waits until it shows its parent browse.
  void start();
  // The parent browse's window.
  int browse();
  std::vector<std::string> listColumn(int window, int list, std::size_t column = 0);
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // Runs another station, a program of its own, to its end, over the test
  // database (its backend and location come before `arguments`); its exit
  // code, -1 when it could not run.
  static int runOtherStation(const std::string& program, const std::vector<std::string>& arguments);

  rt::HeadlessScreen screen;
  rt::Program program_{[] { return ProgramEntry(BuiltProgramParts()); }};

 private:
  std::filesystem::path dataDir_;
  bool started_ = false;
};
