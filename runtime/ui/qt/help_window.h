#pragma once
// The program's help as the Qt screen shows it: one window with the help
// file (Markdown), its topics (the file's headings) in a list beside it and a
// search field over it. It opens at a topic, at the beginning, or with the
// search field ready, as the model's help request asks.
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace rt::qt {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `file` (read again when it is another file than before) at the
  // heading `topic`; an empty topic or one the file lacks: its beginning.
  void showFile(const QString& file, const QString& topic);
  // Puts the keyboard in the search field.
  void startSearch();
  // Finds `text` after the current place, wrapping around at the end; false
  // when the file does not hold it.
  bool find(const QString& text);

  QString currentHeading() const;
  QTextBrowser* browser() const { return browser_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* topics() const { return topics_; }

 private:
  void load(const QString& file);
  void goToHeading(const QString& heading);

  QString file_;
  QLineEdit* search_;
  QListWidget* topics_;
  QTextBrowser* browser_;
};

}  // namespace rt::qt
