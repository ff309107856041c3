// The whole program on the real Qt screen (offscreen platform) over a fresh
// SQLite database, driven only by mouse clicks and key presses on its
// widgets: insert a parent, add a child on the form's child tab, change the
// parent, delete it; the database is checked afterwards.
#include <QApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QListWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program_icon.h"
#include "app/program.h"
#include "framework/browse/query_window.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/help_window.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProgramOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::registerSqliteBackend();
    rt::registerPostgresBackend();
    rt::registerOdbcBackend();
    dataDir_ = std::filesystem::path(::testing::TempDir()) / ("tarsk-qt-program-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    ::setenv("TARSK_DATA_DIR", dataDir_.c_str(), 1);
    rt::overrideDatabase(rt::DatabaseTarget{"sqlite", (dataDir_ / "SQL7Test.sqlite").string()});
    screen_ = std::make_unique<rt::QtScreen>();
    rt::installScreen(screen_.get());
  }
  void TearDown() override {
    if (program_) program_->end();
    program_.reset();
    rt::installScreen(nullptr);
    screen_.reset();
    rt::closeThreadConnections();
    rt::overrideDatabase(std::nullopt);
    ::unsetenv("TARSK_DATA_DIR");
    std::filesystem::remove_all(dataDir_);
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  rt::qt::WindowView* view(const char* title) {
    rt::qt::WindowView* found = nullptr;
    waitFor([&] { return (found = screen_->controller().viewByTitle(title)) != nullptr; });
    return found;
  }
  bool gone(const char* title) {
    return waitFor([&] { return screen_->controller().viewByTitle(title) == nullptr; });
  }
  template <typename W>
  W* widget(rt::qt::WindowView* v, int control) {
    W* w = nullptr;
    waitFor([&] { return (w = qobject_cast<W*>(v->controlWidget(control))) != nullptr && w->isVisible(); });
    return w;
  }
  void click(rt::qt::WindowView* v, int button) {
    auto* b = widget<QPushButton>(v, button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(waitFor([&] { return b->isEnabled(); })) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void typeInto(rt::qt::WindowView* v, int entry, const char* text) {
    auto* edit = widget<QLineEdit>(v, entry);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Types each character as a key event of its own, as a keyboard of that
  // language sends it (QTest's key clicks carry Latin-1 characters only).
  void typeCharacters(rt::qt::WindowView* v, int entry, const QString& text) {
    auto* edit = widget<QLineEdit>(v, entry);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    for (uint c : text.toUcs4()) {
      const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
      QApplication::sendEvent(edit, &press);
      QApplication::sendEvent(edit, &release);
    }
  }
  void chooseTab(rt::qt::WindowView* v, int sheet, int index) {
    auto* tabs = widget<QTabWidget>(v, sheet);
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  }
  // Clicks the button of the message box that is up with this text.
  bool answerMessageBox(const QString& buttonText) {
    QAbstractButton* button = nullptr;
    waitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
          for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == buttonText) button = b;
      return button != nullptr;
    });
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
  }
  std::vector<std::string> rows(const char* query) {
    std::vector<rt::SqlRow> result;
    auto c = rt::threadConnection(rt::resolveDatabase(""));
    EXPECT_TRUE(c && c->runText(query, &result)) << rt::fileErrorText();
    std::vector<std::string> out;
    for (const auto& row : result) out.push_back(row.empty() ? std::string() : row[0].asText());
    return out;
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<rt::QtScreen> screen_;
  std::unique_ptr<rt::Program> program_;
};

// Maximised, the browse's list fills the window and shows only whole rows;
// restored, it is back at its size.
TEST_F(ProgramOnScreenTest, AMaximisedBrowseGrowsItsListAndCutsNoRow) {
  namespace pb = parent_browse;
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);
  auto* list = widget<rt::qt::ListBox>(browse, pb::List);
  ASSERT_NE(list, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(browse->outerWidget());
  ASSERT_NE(sub, nullptr);
  const QSize before = list->size();
  sub->showMaximized();
  ASSERT_TRUE(waitFor([&] { return list->height() > before.height() + 50 && list->width() > before.width() + 50; }))
      << list->width() << "x" << list->height();
  // The list ends where its margin to the window says, not at its first size.
  const QPoint corner = list->mapTo(browse->client(), QPoint(list->width(), list->height()));
  EXPECT_GT(corner.x(), browse->client()->width() / 2);
  // Every row the model fits into the list is whole inside the table's viewport.
  QTableWidget* table = list->table();
  const int rowsShown = browse->control(pb::List)->rowsShown;
  EXPECT_GT(rowsShown, 13);
  EXPECT_LE(rowsShown * table->verticalHeader()->defaultSectionSize(), table->viewport()->height());
  sub->showNormal();
  EXPECT_TRUE(waitFor([&] { return list->size() == before; })) << list->width() << "x" << list->height();
}

TEST_F(ProgramOnScreenTest, InsertAParentAddAChildChangeAndDeleteByMouseAndKeys) {
  namespace pb = parent_browse;
  namespace pf = parent_form;
  namespace cf = child_form;
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);

  // Insert a parent with the mouse, its name typed.
  click(browse, pb::Insert);
  rt::qt::WindowView* form = view("Adding a FILE_Parent Record");
  ASSERT_NE(form, nullptr);
  typeInto(form, pf::NameEntry, "Ann");
  click(form, pf::Ok);
  ASSERT_TRUE(gone("Adding a FILE_Parent Record"));
  EXPECT_THAT(rows("SELECT \"ParName\" FROM \"Parent\""), ElementsAre("Ann"));
  auto* list = widget<rt::qt::ListBox>(browse, pb::List);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return list->rowCount() == 1 && list->cellText(1, 1) == "Ann"; }));

  // Change it from the keyboard (Ctrl+Enter), add a child on the child tab.
  QTableWidget* table = list->table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualRect(table->model()->index(0, 0)).center());
  QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
  form = view("Changing a FILE_Parent Record");
  ASSERT_NE(form, nullptr);
  chooseTab(form, pf::Sheet, 1);
  click(form, pf::Insert);
  rt::qt::WindowView* childForm = view("Record Will Be Added");
  ASSERT_NE(childForm, nullptr);
  typeInto(childForm, cf::NameEntry, "kid");
  click(childForm, cf::Ok);
  ASSERT_TRUE(gone("Record Will Be Added"));
  auto* children = widget<rt::qt::ListBox>(form, pf::ChildList);
  ASSERT_NE(children, nullptr);
  EXPECT_TRUE(waitFor([&] { return children->rowCount() == 1 && children->cellText(1, 1) == "kid"; }));

  // A new name for the parent, saved with OK.
  chooseTab(form, pf::Sheet, 0);
  typeInto(form, pf::NameEntry, "Anna");
  click(form, pf::Ok);
  ASSERT_TRUE(gone("Changing a FILE_Parent Record"));
  EXPECT_THAT(rows("SELECT \"ParName\" FROM \"Parent\""), ElementsAre("Anna"));
  EXPECT_THAT(rows("SELECT \"ChiName\" FROM \"child\""), ElementsAre("kid"));

  // Delete it with the Delete key, confirmed in the message box: the list
  // that asked for the form is where the keyboard goes again once the form
  // is gone (the offscreen platform activates no window, so the window's
  // focus widget is what shows it).
  ASSERT_TRUE(waitFor([&] { return table->window()->focusWidget() == table; }));
  QTest::keyClick(table, Qt::Key_Delete);
  ASSERT_TRUE(answerMessageBox("Yes"));
  EXPECT_TRUE(waitFor([&] { return rows("SELECT \"ParName\" FROM \"Parent\"").empty(); }));
  EXPECT_TRUE(waitFor([&] { return list->rowCount() == 0; }));
}

// A name in other scripts, typed key by key, is stored byte for byte and
// shown as typed; the entry takes no more than the name's ten characters.
TEST_F(ProgramOnScreenTest, ANameInAnyScriptTypedIsStoredByteForByte) {
  namespace pb = parent_browse;
  namespace pf = parent_form;
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);
  click(browse, pb::Insert);
  rt::qt::WindowView* form = view("Adding a FILE_Parent Record");
  ASSERT_NE(form, nullptr);
  const QString name = QString::fromUtf8("Łódź 東京€ßΩ");
  typeCharacters(form, pf::NameEntry, name + QString::fromUtf8("й"));
  EXPECT_EQ(widget<QLineEdit>(form, pf::NameEntry)->text(), name);
  click(form, pf::Ok);
  ASSERT_TRUE(gone("Adding a FILE_Parent Record"));
  EXPECT_THAT(rows("SELECT \"ParName\" FROM \"Parent\""), ElementsAre("Łódź 東京€ßΩ"));
  auto* list = widget<rt::qt::ListBox>(browse, pb::List);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(waitFor([&] { return list->rowCount() == 1 && list->cellText(1, 1) == name; }));
}

}  // namespace

namespace {

// The browse's Query button opens the query window on the screen; a prefix
// typed there and applied leaves the list with the matching parents and
// shows the query under it.
TEST_F(ProgramOnScreenTest, TheBrowsesQueryButtonFindsParentsByAPrefix) {
  namespace pb = parent_browse;
  namespace pf = parent_form;
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);
  for (const char* name : {"Smith", "Jones", "Smyth"}) {
    click(browse, pb::Insert);
    rt::qt::WindowView* form = view("Adding a FILE_Parent Record");
    ASSERT_NE(form, nullptr);
    typeInto(form, pf::NameEntry, name);
    click(form, pf::Ok);
    ASSERT_TRUE(gone("Adding a FILE_Parent Record"));
  }
  auto* list = widget<rt::qt::ListBox>(browse, pb::List);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return list->rowCount() == 3; }));
  click(browse, pb::Query);
  rt::qt::WindowView* query = view(QueryWindow::Title);
  ASSERT_NE(query, nullptr);
  typeInto(query, QueryWindow::ValueEntry(1), "Sm*");
  click(query, QueryWindow::ApplyButton);
  ASSERT_TRUE(gone(QueryWindow::Title));
  EXPECT_TRUE(waitFor([&] {
    return list->rowCount() == 2 && list->cellText(1, 1) == "Smith" && list->cellText(2, 1) == "Smyth";
  }));
  auto* shown = widget<QLabel>(browse, pb::QueryResult);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(waitFor([&] { return shown->text() == "SUB(FIL:PARNAME,1,2) = 'Sm'"; })) << shown->text().toStdString();
}

// F1 and the Help buttons show the manual at the window's topic, the Help
// menu's search puts the keyboard in the help's search field, which finds.
TEST_F(ProgramOnScreenTest, HelpShowsTheManualAtTheTopicOfTheWindowAndSearchesIt) {
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);
  auto* list = widget<rt::qt::ListBox>(browse, parent_browse::List);
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_F1);
  rt::qt::HelpWindow* help = nullptr;
  ASSERT_TRUE(waitFor([&] { return (help = screen_->controller().helpWindow()) && help->isVisible(); }));
  EXPECT_EQ(help->currentHeading().toStdString(), help_topic::ParentBrowse);
  EXPECT_GT(help->topics()->count(), 5);
  EXPECT_TRUE(help->browser()->toPlainText().contains("What the messages mean"));

  click(browse, parent_browse::Insert);
  rt::qt::WindowView* form = view("Adding a FILE_Parent Record");
  ASSERT_NE(form, nullptr);
  click(form, parent_form::Help);
  EXPECT_TRUE(waitFor([&] { return help->currentHeading() == help_topic::ParentForm; }))
      << help->currentHeading().toStdString();
  click(form, parent_form::Cancel);
  ASSERT_TRUE(gone("Adding a FILE_Parent Record"));

  QAction* search = view("Application")->controlAction(ItemHelpSearch);
  ASSERT_NE(search, nullptr);
  search->trigger();
  ASSERT_TRUE(waitFor([&] { return help->searchField()->hasFocus() || QApplication::focusWidget() == help->searchField(); }));
  QTest::keyClicks(help->searchField(), "Confirm Delete");
  QTest::keyClick(help->searchField(), Qt::Key_Return);
  EXPECT_EQ(help->browser()->textCursor().selectedText().toStdString(), "Confirm Delete");
  EXPECT_EQ(help->currentHeading().toStdString(), "Deleting a record");
}

// Every window shows the program's icon (not the toolkit's), in each of
// the sizes drawn for it.
TEST_F(ProgramOnScreenTest, EveryWindowShowsTheProgramsIcon) {
  const std::vector<std::string> images = ProgramIconFiles(TARSK_SOURCE_DIR "/desktop/icons");
  screen_->setProgramIcon(images, DesktopEntryName);
  program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
  program_->start();
  rt::qt::WindowView* browse = view("Browse the FILE_Parent File");
  ASSERT_NE(browse, nullptr);
  click(browse, parent_browse::Insert);
  rt::qt::WindowView* form = view("Adding a FILE_Parent Record");
  ASSERT_NE(form, nullptr);
  for (rt::qt::WindowView* v : {view("Application"), browse, form}) {
    SCOPED_TRACE(v->outerWidget()->windowTitle().toStdString());
    QList<QSize> sizes = v->outerWidget()->windowIcon().availableSizes();
    EXPECT_EQ(sizes.size(), static_cast<qsizetype>(images.size()));
    for (int side : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  }
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), DesktopEntryName);
  click(form, parent_form::Cancel);
}

}  // namespace
