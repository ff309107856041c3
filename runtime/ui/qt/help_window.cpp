/*
 * A top-level help window that renders a Markdown file in a text browser, lists the file's
 * headings as topics and offers a search field. showFile reads the file only when its name differs
 * from the last one, then scrolls to the requested heading. Clicking or activating a topic jumps
 * to the heading with that text, and Return in the search field searches with wrap-around.
 * Headings are the rendered text blocks that have a heading level, both when the list is built and
 * during navigation.
 */
#include "runtime/ui/qt/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace rt::qt {
namespace {

bool isHeading(const QTextBlock& block) { return block.blockFormat().headingLevel() > 0; }

}  // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      search_(new QLineEdit(this)),
      topics_(new QListWidget(this)),
      browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("help"));
  setWindowTitle(QStringLiteral("Help"));
  search_->setPlaceholderText(QStringLiteral("Search"));
  search_->setClearButtonEnabled(true);
  browser_->setOpenExternalLinks(false);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(topics_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(splitter);
  resize(720, 520);

  connect(search_, &QLineEdit::returnPressed, this, [this] { find(search_->text()); });
  connect(topics_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { goToHeading(item->text()); });
  connect(topics_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { goToHeading(item->text()); });
}

void HelpWindow::load(const QString& file) {
  // The same path is not read again, even if the file has changed. The name is recorded before
  // opening, so a failed load is not retried until another file is shown.
  if (file == file_) return;
  file_ = file;
  topics_->clear();
  QFile in(file);
  if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
    browser_->setPlainText(QStringLiteral("No help file is installed"));
    return;
  }
  browser_->setMarkdown(QString::fromUtf8(in.readAll()));
  for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next())
    if (isHeading(block)) topics_->addItem(block.text());
}

void HelpWindow::goToHeading(const QString& heading) {
  // Starting from the first block makes an empty or unknown heading land at the beginning; when
  // headings repeat, the first one wins.
  QTextBlock target = browser_->document()->begin();
  for (QTextBlock block = target; block.isValid(); block = block.next()) {
    if (isHeading(block) && block.text() == heading) {
      target = block;
      break;
    }
  }
  browser_->setTextCursor(QTextCursor(target));
  // The heading at the top of the view, not merely somewhere on it.
  auto* layout = browser_->document()->documentLayout();
  browser_->verticalScrollBar()->setValue(static_cast<int>(layout->blockBoundingRect(target).top()));
}

void HelpWindow::showFile(const QString& file, const QString& topic) {
  load(file);
  goToHeading(topic);
  show();
  raise();
  activateWindow();
}

void HelpWindow::startSearch() {
  search_->setFocus();
  search_->selectAll();
}

bool HelpWindow::find(const QString& text) {
  if (text.isEmpty()) return false;
  if (browser_->find(text)) return true;
  // When nothing is found after the cursor, the search starts once more from the top.
  browser_->moveCursor(QTextCursor::Start);
  return browser_->find(text);
}

QString HelpWindow::currentHeading() const {
  // Walks back from the cursor's block, so it returns the nearest heading at or above the cursor,
  // or an empty string before the first heading.
  for (QTextBlock block = browser_->textCursor().block(); block.isValid(); block = block.previous())
    if (isHeading(block)) return block.text();
  return {};
}

}  // namespace rt::qt
