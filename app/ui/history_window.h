// HistoryWindow: the past meetings (File, "Past &Meetings..."). The meetings newest first,
// the chosen one's questions and answers read-only, a search across all of them as you type
// with the hits listed and highlighted, and "Use This Answer", which hands the answer under the
// cursor back to the main window. Delete in the list sets a meeting aside after asking: into
// the desktop's trash where there is one, otherwise into history/.deleted. Everything works
// from the keyboard; the window keeps its size in userSettings.ini.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/history_search.h"
#include "app/core/history_store.h"
#include "app/core/user_settings.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace duetto::ui {

class Dialogs;

// The colour of a hit's grey "meeting · question" caption: grey on the base, the selection's
// text colour on the highlight, each as readable as the palette allows (WCAG 2.1, 4.5:1).
QColor hitCaptionColour(const QPalette& palette, bool selected);

// Moves a file or folder to the desktop's trash; false where there is none or it failed.
using MoveToTrash = std::function<bool(const QString& path)>;

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  // An empty `moveToTrash` takes QFile::moveToTrash.
  HistoryWindow(const workbook::HistoryStore& history, const workbook::SettingsFile& settings,
                Dialogs& dialogs, MoveToTrash moveToTrash = {}, QWidget* parent = nullptr);

  // Reads the history afresh (list now, search index at the first search) and shows the
  // newest meeting with the answer to `question` under the cursor.
  void Reload(int question);

  // After exec() returned Accepted: the answer "Use This Answer" chose.
  const QString& chosenAnswer() const { return chosenAnswer_; }

  QLineEdit* searchField() const { return search_; }
  QListWidget* meetingList() const { return meetings_; }
  QListWidget* hitList() const { return hits_; }
  QPlainTextEdit* viewer() const { return viewer_; }
  QPushButton* useButton() const { return useAnswer_; }
  // The question whose answer is under the viewer's cursor (1-based; 0: none).
  int questionAtCursor() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowMeeting(const QString& folderName, int question, int line);
  void Search(const QString& text);
  void JumpToHit(int row);
  void UseAnswer();
  void DeleteMeeting();
  void Highlight();
  void UpdateUseButton();
  void ShowStatus(const QString& text);

  const workbook::HistoryStore& history_;
  const workbook::SettingsFile& settings_;
  Dialogs& dialogs_;
  MoveToTrash moveToTrash_;
  std::optional<workbook::HistoryIndex> index_;
  std::vector<workbook::SearchHit> hitData_;
  std::vector<std::string> words_;  // of the current search, folded

  // The meeting on view: for each question, where its answer is in the viewer's text.
  struct ShownAnswer {
    int headingBlock = 0;
    int firstBlock = 0;  // first block of the answer
    int blockCount = 0;  // blocks of the answer (0 when empty)
    QString text;
  };
  QString shownFolder_;
  std::vector<ShownAnswer> shown_;
  int preferredQuestion_ = 1;
  QString chosenAnswer_;
  QString meetingCountText_;

  QLineEdit* search_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  QListWidget* meetings_ = nullptr;
  QListWidget* hits_ = nullptr;
  QLabel* listLabel_ = nullptr;
  QLabel* status_ = nullptr;
  QPlainTextEdit* viewer_ = nullptr;
  QPushButton* useAnswer_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace duetto::ui
