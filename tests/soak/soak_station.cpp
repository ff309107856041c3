// One station of the soak tests: a process of its own, with its own
// connection, that uses the program's tables through the framework's file
// and relation managers on the headless screen. The coordinator
// (the soak tests) starts many of these, kills some, and checks the database.
//
//   tarsk_soak_station save <backend> <location> <station> <rounds> <seed> <log> <p|c>:<id>...
//     Each round reads one of the records with WATCH, writes the next link of
//     its chain into the name ("<sequence>.<station>") and saves it. The log
//     gets one line per save: "ok <p|c>:<id> <value read> <value written>",
//     "conflict <p|c>:<id>" (the user saw "Record Was Not Updated") or
//     "failed <p|c>:<id> <title>: <text>" (any other message the user saw).
//   tarsk_soak_station cascade <backend> <location> <update|delete> <parent code> <new code>
//     On the family tables of the framework's tests (parent -> child ->
//     grandchild, cascading on change and on delete): changes the parent's
//     linking code to the new one, or deletes the parent; prints "ready"
//     before and "done" after a save the user saw no message for.
//   tarsk_soak_station hold <backend> <location> <seconds>
//     Holds a write transaction on the database for that long ("ready" once
//     it has it), as another program that keeps the file locked.
//   tarsk_soak_station try <backend> <location> <parent id> <as nobody: 0|1> <file size limit, bytes; 0: none>
//     Reads the parent and saves it as "save<n>", n = 1 to 200, until a save
//     fails, as a user who cannot write the file, or whose writes cannot
//     grow it, would; prints "read <name>" (or "read failed"), "saved <the
//     last n that saved>" and "message <title>: <text>" for the message the
//     user saw, if any.
//
// Exit code 0 when the run went as described (whatever messages its user
// saw), 1 when the headless screen itself failed, 2 for wrong arguments.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/dictionary.h"
#include "app/globals.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/any_ref.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/framework/data/family_fixture.h"

namespace {

constexpr FileKey ParentByCode = 1;  // PAR:K_CODE

// The program's data dictionary: its two tables with the managers and
// relations the program uses.
struct Dictionary {
  Dictionary() {
    GlobalErrors.Initialise();
    DictionaryInit();
  }
  ~Dictionary() {
    for (FileManager* m : {FileParentManager, ChildManager})
      while (m && m->SelectThread().OPENED) m->Close();
    DictionaryKill();
    GlobalErrors.Release();
  }

  static rt::AnyRef parentId() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"); }
  static rt::AnyRef parentName() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME"); }
  static rt::AnyRef childId() { return rt::AnyRef::field(child_Record, "CHI:SYSID"); }
  static rt::AnyRef childName() { return rt::AnyRef::field(child_Record, "CHI:CHINAME"); }
};

// The screen of a station nobody sits at: every message is answered with
// its default button and kept; anything else the screen finds wrong counts.
class UnattendedScreen {
 public:
  UnattendedScreen() {
    screen.setFailureReporter([this](const std::string& what) {
      if (what.rfind("unexpected message box", 0) == 0) return;  // kept in messages()
      std::fprintf(stderr, "station: %s\n", what.c_str());
      ++failures;
    });
  }
  // The message shown since `from`, as "title: text", or "" when none.
  std::string messageSince(std::size_t from) const {
    const auto all = screen.messages();
    return all.size() > from ? all.back().title + ": " + all.back().text : std::string();
  }

  rt::HeadlessScreen screen;
  int failures = 0;
};

void useDatabase(const char* backend, const char* location) {
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::overrideDatabase(rt::DatabaseTarget{backend, location});
}

int save(int argc, char** argv) {
  if (argc < 9) return 2;
  const int station = std::atoi(argv[4]), rounds = std::atoi(argv[5]);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10)));
  std::ofstream log(argv[7]);
  std::vector<std::string> records(argv + 8, argv + argc);

  UnattendedScreen unattended;
  {
    Dictionary dictionary;
    for (int round = 0; round < rounds; ++round) {
      const std::string& record = records[random() % records.size()];
      const bool isParent = record[0] == 'p';
      const int id = std::atoi(record.c_str() + 2);
      FileManager& manager = isParent ? *FileParentManager : *ChildManager;
      RelationManager& relations = isParent ? *FileParentRelations : *ChildRelations;
      rt::AnyRef name = isParent ? Dictionary::parentName() : Dictionary::childName();
      const std::size_t before = unattended.screen.messages().size();
      if (relations.Open() != LevelSilent) {
        log << "failed " << record << " " << unattended.messageSince(before) << "\n";
        continue;
      }
      (isParent ? Dictionary::parentId() : Dictionary::childId()).set(id);
      manager.FILE->watch();
      if (manager.Fetch(isParent ? FIL_PK_PARENT : CHI_PK_CHILD) != LevelSilent) {
        log << "failed " << record << " read: " << rt::errorCode() << " " << rt::fileErrorText() << "\n";
        relations.Close();
        continue;
      }
      const std::string read = name.get().toText();
      const long sequence = std::strtol(read.c_str(), nullptr, 10);
      char written[16];
      std::snprintf(written, sizeof written, "%05d.%02d", static_cast<int>(sequence + 1) % 100000, station % 100);
      name.set(std::string(written));
      // Another station gets a chance to save in between, as a user types.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
      const ErrorLevel level = relations.Update(false);
      relations.Close();
      const std::string shown = unattended.messageSince(before);
      if (level == LevelSilent && shown.empty()) log << "ok " << record << " " << read << " " << written << "\n";
      else if (shown.rfind("Record Was Not Updated:", 0) == 0) log << "conflict " << record << "\n";
      else log << "failed " << record << " " << (shown.empty() ? "(no message)" : shown) << "\n";
      log.flush();
    }
  }
  rt::closeThreadConnections();
  return unattended.failures == 0 ? 0 : 1;
}

int cascade(char** argv) {
  const bool remove = std::string(argv[4]) == "delete";
  const int code = std::atoi(argv[5]), newCode = std::atoi(argv[6]);
  UnattendedScreen unattended;
  ErrorManager errors;
  errors.Initialise();
  bool saved = false;
  std::string failure;
  {
    using Mode = RelationManager::Mode;
    fwtest::Family family(errors, Mode::ModeCascade, Mode::ModeCascade, Mode::ModeCascade, Mode::ModeCascade);
    if (family.parentRelations.Open() == LevelSilent) {
      fwtest::field(family.parentRecord, "PAR:CODE").set(code);
      if (family.parent.Fetch(ParentByCode) != LevelSilent) {
        failure = "parent " + std::to_string(code) + " not read: " + std::to_string(rt::errorCode()) + " " +
                  rt::fileErrorText();
      } else {
        family.parentRelations.SaveLinkingFields();  // as a form does after reading the record
        std::printf("ready\n");
        std::fflush(stdout);
        ErrorLevel level;
        if (remove) {
          level = family.parentRelations.Delete(false);
        } else {
          fwtest::field(family.parentRecord, "PAR:CODE").set(newCode);
          level = family.parentRelations.Update(false);
        }
        saved = level == LevelSilent && unattended.screen.messages().empty();
      }
      family.parentRelations.Close();
    }
  }
  if (saved) std::printf("done\n");
  else std::printf("not saved: %s%s\n", failure.c_str(), unattended.messageSince(0).c_str());
  std::fflush(stdout);
  errors.Release();
  rt::closeThreadConnections();
  return unattended.failures == 0 ? 0 : 1;
}

int hold(char** argv) {
  auto connection = rt::threadConnection(rt::resolveDatabase(""));
  if (!connection || !connection->begin(1) ||
      !connection->runText("UPDATE \"dummy\" SET \"dummy_col\" = \"dummy_col\" + 1", nullptr)) {
    std::printf("not held: %s\n", rt::fileErrorText().c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[4])));
  connection->rollback();
  return 0;
}

int tryToSave(char** argv) {
  const int id = std::atoi(argv[4]);
  if (std::atoi(argv[5]) != 0 && ::getuid() == 0) {
    // Root writes any file whatever its mode: the user here is not root.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
  }
  if (const long limit = std::atol(argv[6]); limit > 0) {
    // Past the limit a write fails as on a full disk, instead of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
  }
  UnattendedScreen unattended;
  int saved = 0;
  {
    Dictionary dictionary;
    for (int i = 1; i <= 200; ++i) {
      if (FileParentRelations->Open() != LevelSilent) break;
      Dictionary::parentId().set(id);
      const bool read = FileParentManager->Fetch(FIL_PK_PARENT) == LevelSilent;
      if (i == 1) std::printf("read %s\n", read ? Dictionary::parentName().get().toText().c_str() : "failed");
      if (!read) break;
      Dictionary::parentName().set("save" + std::to_string(i));
      const ErrorLevel level = FileParentRelations->Update(false);
      FileParentRelations->Close();
      if (level != LevelSilent) break;
      saved = i;
    }
  }
  std::printf("saved %d\n", saved);
  if (!unattended.screen.messages().empty()) std::printf("message %s\n", unattended.messageSince(0).c_str());
  std::fflush(stdout);
  rt::closeThreadConnections();
  return unattended.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: tarsk_soak_station <save|cascade|hold|try> <sqlite|postgresql> <location> ...\n");
    return 2;
  }
  const std::string mode = argv[1];
  useDatabase(argv[2], argv[3]);
  if (mode == "save") return save(argc, argv);
  if (mode == "cascade" && argc == 7) return cascade(argv);
  if (mode == "hold") return hold(argv);
  if (mode == "try" && argc == 7) return tryToSave(argv);
  return 2;
}
