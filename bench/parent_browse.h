#pragma once
// The browse the benchmark times: the program's parent table in a 20-row
// list, in SysId order with a letter locator on it and the thumb placed by
// the parent's number as the program's own browse places it, run as a
// procedure on a 4GL thread of its own and driven through the headless screen. Nothing
// else is on the window but a Close button, so that what is timed is the
// list's own paging. With a query, the window has a Query button too,
// which opens the query window on the Name and System Id columns as a
// user's would.
#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "framework/browse/browse_class.h"
#include "framework/browse/browse_steps.h"
#include "framework/browse/letter_locator.h"
#include "framework/browse/query_by_example.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_manager.h"
#include "framework/window/window_manager.h"
#include "runtime/core/queue.h"
#include "runtime/core/record.h"
#include "runtime/data/file.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace bench {

inline constexpr int ParentRows = 20;
inline constexpr int ParentList = 1, ParentClose = 2, ParentQuery = 3, ParentQueryResult = 4;

// The parent table's file with its file and relation managers. The file
// stays bound to the database it was first opened on, on every thread that
// opens it, so one set serves one table size.
struct ParentFiles {
  explicit ParentFiles(ErrorManager& errors);
  ~ParentFiles();
  ParentFiles(const ParentFiles&) = delete;
  ParentFiles& operator=(const ParentFiles&) = delete;

  rt::Record record{parentRecord()};
  rt::File file{parentTable(), record};
  FileManager manager;
  RelationManager relations;
};

class ParentBrowse : public WindowManager {
 public:
  ParentBrowse(ParentFiles& files, ErrorManager& errors, std::string title, bool withQuery = false);
  ~ParentBrowse() override;

  ErrorLevel Init() override;
  ErrorLevel Kill() override;

  // The queue row: name, SysId, view position.
  static rt::RecordDescription rowRecord();

 private:
  NumberStep step_;  // before the browse, which holds it to its end

 public:
  BrowseClass browse;
  LetterLocator locator;

 private:
  rt::WindowDefinition definition();

  ParentFiles& files_;
  ErrorManager& errors_;
  std::string title_;
  bool withQuery_;
  QueryByExample query_;
  rt::Queue queue_{rowRecord()};
  std::unique_ptr<rt::View> view_;
  std::unique_ptr<rt::Window> window_;
  bool filesOpened_ = false;
};

}  // namespace bench
