// The History window: list, viewer, search with highlighted hits, reuse and deletion of past
// meetings.
#include "app/ui/history_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/search_fold.h"
#include "app/ui/accessibility.h"
#include "app/ui/dialogs.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {
namespace {

// kFolderRole holds a meeting item's folder name. kHtmlRole holds a hit's marked-up HTML, which
// HighlightDelegate draws instead of the item's plain text.
constexpr int kFolderRole = Qt::UserRole;
constexpr int kHtmlRole = Qt::UserRole + 1;
// The cap on hits asked of the index; reaching it changes the status to "The first N hits".
constexpr std::size_t kHitLimit = 1000;
const QColor kCaptionGrey(0x55, 0x55, 0x55);  // a hit's "meeting · question" caption
const QColor kUnreadableGrey(128, 128, 128);

// Draws an item's text as the rich text of kHtmlRole, so the hits show their words in bold on
// a highlight. The grey of the caption is checked against what it is drawn on, the base or
// the selection's highlight, so it reads in both and in a dark palette.
class HighlightDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 4);  // room for the marked words' bold face
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The style first draws the background, selection and focus with the text cleared; the HTML is
    // then laid over them.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString html = index.data(kHtmlRole).toString();
    item.text.clear();
    item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    // The chosen text colour goes into the paint context's palette, because the document draws
    // unstyled text in the palette's Text colour.
    const QColor text = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(2);
    document.setDefaultStyleSheet(
        QStringLiteral(".where { color: %1 }").arg(hitCaptionColour(item.palette, selected).name()));
    document.setHtml(html);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = item.palette;
    context.palette.setColor(QPalette::Text, text);
    painter->save();
    // Centres the document vertically in the row: a 24-pixel row holding a 20-pixel document is
    // drawn 2 pixels down.
    painter->translate(item.rect.topLeft() +
                       QPoint(0, (item.rect.height() - static_cast<int>(document.size().height())) / 2));
    // In the translated coordinates this clips to the row's width, so a long hit line stops at the
    // right edge, while allowing one row's height above and below.
    painter->setClipRect(
        QRect(QPoint(0, -item.rect.height()), QSize(item.rect.width(), 3 * item.rect.height())));
    document.documentLayout()->draw(painter, context);
    painter->restore();
  }
};

// The UTF-16 position in `text` of a byte offset of its UTF-8 form.
int utf16Offset(const std::string& utf8Text, std::size_t byteOffset) {
  // Decodes the first byteOffset bytes and counts UTF-16 units. In "café x", byte offset 6 (after
  // "café ", where é takes two bytes) gives 5. The offset is expected to fall on a character
  // boundary.
  return static_cast<int>(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(byteOffset)).size());
}

// A hit line as HTML with its matched words marked.
QString hitHtml(const workbook::SearchHit& hit) {
  // The "where" class is coloured by the style sheet the delegate sets, so the caption follows the
  // palette and the selection.
  QString html = QStringLiteral("<span class=\"where\">%1 &middot; Q%2</span>&nbsp; ")
                     .arg(qs(hit.folderName).toHtmlEscaped())
                     .arg(hit.question);
  std::size_t at = 0;
  // Marks are taken in order. A mark that begins before the end of the previous one is skipped,
  // not merged: with [0,3) and [2,5), only the first is marked.
  for (const workbook::TextRange& mark : hit.marks) {
    if (mark.begin < at) continue;
    // Each piece is HTML-escaped separately, so a "<" in an answer shows as typed and cannot open
    // a tag.
    html += qs(hit.lineText.substr(at, mark.begin - at)).toHtmlEscaped();
    html += QStringLiteral("<b style=\"background-color:#ffe680;color:#000\">") +
            qs(hit.lineText.substr(mark.begin, mark.end - mark.begin)).toHtmlEscaped() +
            QStringLiteral("</b>");
    at = mark.end;
  }
  html += qs(hit.lineText.substr(at)).toHtmlEscaped();
  return html;
}

// The date comes first, then three spaces before the first words. DeleteMeeting cuts the caption
// at those three spaces to name the meeting in its question.
QString meetingCaption(const workbook::HistoryEntry& entry) {
  if (!entry.readable) {
    return qs(entry.folderName) + QStringLiteral("  \u2014 unreadable (") + qs(entry.problem) +
           QStringLiteral(")");
  }
  QString date = qs(entry.date.text());
  // A second meeting on the same date shows as "date (2)"; the first has no number.
  if (entry.sequence > 1) date += QStringLiteral(" (%1)").arg(entry.sequence);
  return entry.firstWords.empty() ? date : date + QStringLiteral("   ") + qs(entry.firstWords);
}

}  // namespace

// Each colour is passed through readableColour together with the background it will be drawn on:
// the highlight when selected, otherwise the base.
QColor hitCaptionColour(const QPalette& palette, bool selected) {
  if (selected)
    return readableColour(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight));
  return readableColour(kCaptionGrey, palette.color(QPalette::Base));
}

HistoryWindow::HistoryWindow(const workbook::HistoryStore& history, const workbook::SettingsFile& settings,
                             Dialogs& dialogs, MoveToTrash moveToTrash, QWidget* parent)
    : QDialog(parent),
      history_(history),
      settings_(settings),
      dialogs_(dialogs),
      moveToTrash_(std::move(moveToTrash)) {
  // Without an injected function, QFile::moveToTrash is used.
  if (!moveToTrash_) moveToTrash_ = [](const QString& path) { return QFile::moveToTrash(path); };
  setObjectName(QStringLiteral("frmHistory"));
  setWindowTitle(QStringLiteral("Past Meetings"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(QStringLiteral("Words from any answer of any past meeting"));
  search_->setClearButtonEnabled(true);
  setAccessible(search_, QStringLiteral("Search past answers"), search_->placeholderText());
  // The clear button is the QToolButton child that setClearButtonEnabled adds; it gets its own
  // name for screen readers.
  for (QToolButton* clear : search_->findChildren<QToolButton*>())
    setAccessible(clear, QStringLiteral("Clear search"));
  searchLabel->setBuddy(search_);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(search_, 1);
  layout->addLayout(searchRow);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  listLabel_ = new QLabel(QStringLiteral("&Meetings:"), left);
  lists_ = new QStackedWidget(left);
  meetings_ = new QListWidget(lists_);
  meetings_->setObjectName(QStringLiteral("meetings"));
  hits_ = new QListWidget(lists_);
  hits_->setObjectName(QStringLiteral("hits"));
  hits_->setItemDelegate(new HighlightDelegate(hits_));
  setAccessible(meetings_, QStringLiteral("Past meetings"),
                QStringLiteral("Newest first; Delete moves one to the trash"));
  setAccessible(hits_, QStringLiteral("Search hits"), QStringLiteral("Enter shows the hit in its meeting"));
  lists_->addWidget(meetings_);
  lists_->addWidget(hits_);
  listLabel_->setBuddy(meetings_);
  leftLayout->addWidget(listLabel_);
  leftLayout->addWidget(lists_, 1);
  viewer_ = new QPlainTextEdit(splitter);
  viewer_->setObjectName(QStringLiteral("viewer"));
  viewer_->setReadOnly(true);
  // Read-only but selectable by keyboard and mouse, so the cursor can move through the text;
  // UseAnswer and the Use button depend on where that cursor is.
  viewer_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  viewer_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setAccessible(viewer_, QStringLiteral("Questions and answers of the meeting"));
  splitter->addWidget(left);
  splitter->addWidget(viewer_);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({330, 430});
  layout->addWidget(splitter, 1);

  auto* buttonRow = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  useAnswer_ = new QPushButton(QStringLiteral("&Use This Answer"), this);
  useAnswer_->setObjectName(QStringLiteral("useAnswer"));
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setObjectName(QStringLiteral("close"));
  // Neither button is a default, so Enter typed in the search field or in a list reaches the event
  // filter instead of clicking a button.
  for (QPushButton* button : {useAnswer_, close_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  buttonRow->addWidget(status_, 1);
  buttonRow->addWidget(useAnswer_);
  buttonRow->addWidget(close_);
  layout->addLayout(buttonRow);

  setTabOrder(search_, meetings_);
  setTabOrder(meetings_, hits_);
  setTabOrder(hits_, viewer_);
  setTabOrder(viewer_, useAnswer_);
  setTabOrder(useAnswer_, close_);

  // The event filter handles Down and Enter in the search field, Enter in both lists and Delete in
  // the meeting list.
  for (QWidget* watched :
       {static_cast<QWidget*>(search_), static_cast<QWidget*>(meetings_), static_cast<QWidget*>(hits_)}) {
    watched->installEventFilter(this);
  }
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { runGuarded(dialogs_, [this, &text] { Search(text); }); });
  connect(meetings_, &QListWidget::currentRowChanged, this, [this](int row) {
    runGuarded(dialogs_, [this, row] {
      // Row -1 arrives when the list is cleared or emptied.
      if (row < 0) return;
      // A newly chosen meeting opens at the preferred question's heading (line -1).
      ShowMeeting(meetings_->item(row)->data(kFolderRole).toString(), preferredQuestion_, -1);
    });
  });
  connect(hits_, &QListWidget::currentRowChanged, this,
          [this](int row) { runGuarded(dialogs_, [this, row] { JumpToHit(row); }); });
  connect(viewer_, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateUseButton(); });
  connect(useAnswer_, &QPushButton::clicked, this, [this] { runGuarded(dialogs_, [this] { UseAnswer(); }); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  // These are the defaults if ReadHistoryWindowSize fails or leaves the values unchanged.
  int width = 760;
  int height = 520;
  try {
    settings_.ReadHistoryWindowSize(width, height);
  } catch (...) {
    // An unreadable settings file leaves the window at its usual size.
  }
  resize(width, height);
}

void HistoryWindow::Reload(int question) {
  // Zero or a negative question becomes question 1.
  preferredQuestion_ = question > 0 ? question : 1;
  chosenAnswer_.clear();
  // Dropping the index makes the next search build it again from the history as it is now.
  index_.reset();
  hitData_.clear();
  hits_->clear();
  // Blocked so that clearing the field does not run Search; the blocker lasts until Reload
  // returns.
  const QSignalBlocker blockSearch(search_);
  search_->clear();
  words_.clear();
  lists_->setCurrentWidget(meetings_);
  listLabel_->setText(QStringLiteral("&Meetings:"));
  listLabel_->setBuddy(meetings_);

  // With the list's signals blocked, setCurrentRow below emits nothing, which is why ShowMeeting
  // is called explicitly after it.
  const QSignalBlocker blockList(meetings_);
  meetings_->clear();
  int firstReadable = -1;
  int readable = 0;
  int unreadable = 0;
  for (const workbook::HistoryEntry& entry : history_.List()) {
    ++(entry.readable ? readable : unreadable);
    auto* item = new QListWidgetItem(meetingCaption(entry), meetings_);
    item->setData(kFolderRole, qs(entry.folderName));
    if (!entry.readable) {
      // Unreadable entries get no flags: they cannot be selected, and DeleteMeeting ignores them.
      item->setFlags(Qt::NoItemFlags);
      item->setForeground(readableColour(kUnreadableGrey, meetings_->palette().color(QPalette::Base)));
    } else if (firstReadable < 0) {
      // The first readable entry in the order List() returns is the one shown.
      firstReadable = meetings_->count() - 1;
    }
  }
  // For example, 3 readable and 1 unreadable folder give "3 past meetings, 1 unreadable folder
  // skipped".
  meetingCountText_ =
      readable == 1 ? QStringLiteral("1 past meeting") : QStringLiteral("%1 past meetings").arg(readable);
  if (unreadable > 0)
    meetingCountText_ +=
        QStringLiteral(", %1 unreadable folder%2 skipped").arg(unreadable).arg(unreadable == 1 ? "" : "s");
  viewer_->clear();
  shown_.clear();
  // Clearing the folder name forces ShowMeeting to load again, even for the folder shown before.
  shownFolder_.clear();
  if (firstReadable >= 0) {
    meetings_->setCurrentRow(firstReadable);
    ShowMeeting(meetings_->item(firstReadable)->data(kFolderRole).toString(), preferredQuestion_, -1);
    ShowStatus(meetingCountText_);
  } else {
    ShowStatus(QStringLiteral("No past meetings yet: File, New keeps each meeting here."));
  }
  UpdateUseButton();
  search_->setFocus();
}

void HistoryWindow::ShowMeeting(const QString& folderName, int question, int line) {
  // The meeting is loaded only when the folder changes. Stepping between hits in one meeting keeps
  // the text and only moves the cursor.
  if (folderName != shownFolder_) {
    shown_.clear();
    shownFolder_ = folderName;
    setAccessible(viewer_, QStringLiteral("Questions and answers of the meeting"), folderName);
    workbook::PastMeeting meeting;
    try {
      meeting = history_.Load(utf8(folderName));
    } catch (const std::exception& error) {
      viewer_->setPlainText(QString::fromUtf8(error.what()));
      UpdateUseButton();
      return;
    }
    // Questions in bold, each answer's lines below, a blank line between questions.
    viewer_->clear();
    QTextCursor cursor(viewer_->document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    int block = 0;
    // block counts the lines inserted so far, so it always equals the block number of the next
    // line. Every line except the first starts a new block.
    const auto addLine = [&](const QString& text, const QTextCharFormat& format) {
      if (block > 0) cursor.insertBlock();
      cursor.setCharFormat(format);
      cursor.insertText(text, format);
      ++block;
    };
    for (std::size_t i = 0; i < meeting.questions.size(); ++i) {
      ShownAnswer answer;
      answer.headingBlock = block;
      addLine(qs(meeting.questions[i]), bold);
      // A question with no matching answer gets an empty answer.
      answer.text = i < meeting.answers.size() ? qs(meeting.answers[i]) : QString();
      answer.firstBlock = block;
      if (!answer.text.isEmpty()) {
        const QStringList answerLines = answer.text.split(QLatin1Char('\n'));
        // Example: question 1's heading is block 0, answer "a\nb" fills blocks 1 and 2 (firstBlock
        // 1, blockCount 2), the blank line is block 3, and question 2's heading is block 4.
        answer.blockCount = static_cast<int>(answerLines.size());
        for (const QString& line : answerLines) addLine(line, plain);
      }
      // Every question is followed by a blank line. An empty answer's firstBlock points at that
      // blank line, but its blockCount of 0 keeps it from being targeted.
      addLine(QString(), plain);
      shown_.push_back(answer);
    }
    viewer_->document()->setModified(false);
  }
  if (!shown_.empty()) {
    // The question is clamped to the meeting's range: 7 in a meeting of 5 questions becomes 5.
    const int q = std::clamp(question, 1, static_cast<int>(shown_.size()));
    const ShownAnswer& answer = shown_[static_cast<std::size_t>(q - 1)];
    const int block = line >= 0 && line < answer.blockCount ? answer.firstBlock + line : answer.headingBlock;
    QTextCursor cursor(viewer_->document()->findBlockByNumber(block));
    viewer_->setTextCursor(cursor);
    viewer_->centerCursor();
  }
  // Highlighting runs again because the text may have just been replaced.
  Highlight();
  UpdateUseButton();
}

void HistoryWindow::Search(const QString& text) {
  words_ = workbook::searchWords(utf8(text));
  // Text with no search words returns to the meeting list and clears the highlights.
  if (words_.empty()) {
    lists_->setCurrentWidget(meetings_);
    listLabel_->setText(QStringLiteral("&Meetings:"));
    listLabel_->setBuddy(meetings_);
    hits_->clear();
    hitData_.clear();
    ShowStatus(meetingCountText_);
    Highlight();
    return;
  }
  // The index is built at the first search after a Reload, then reused for every later keystroke.
  if (!index_) index_ = workbook::HistoryIndex::Build(history_);
  hitData_ = index_->Search(utf8(text), kHitLimit);
  // With the signals blocked, filling the list emits no row changes; the first hit is then shown
  // directly by JumpToHit(0).
  const QSignalBlocker block(hits_);
  hits_->clear();
  for (const workbook::SearchHit& hit : hitData_) {
    auto* item = new QListWidgetItem(
        qs(hit.folderName + "  Q" + std::to_string(hit.question) + "  " + hit.lineText), hits_);
    item->setData(kHtmlRole, hitHtml(hit));
    item->setToolTip(qs(hit.questionText));
  }
  lists_->setCurrentWidget(hits_);
  listLabel_->setText(QStringLiteral("&Hits:"));
  listLabel_->setBuddy(hits_);
  if (hitData_.empty()) {
    ShowStatus(QStringLiteral("No past answer holds these words."));
    Highlight();
    return;
  }
  // When the index returns as many hits as the limit, the status reads "The first 1000 hits".
  ShowStatus(hitData_.size() >= kHitLimit ? QStringLiteral("The first %1 hits").arg(hitData_.size())
                                          : QStringLiteral("%1 hits").arg(hitData_.size()));
  hits_->setCurrentRow(0);
  JumpToHit(0);
}

// The status line, spoken by a screen reader as it changes ("12 hits").
void HistoryWindow::ShowStatus(const QString& text) { setStatusText(status_, text, text); }

void HistoryWindow::JumpToHit(int row) {
  // Also rejects row -1, which arrives when the hit list is cleared.
  if (row < 0 || static_cast<std::size_t>(row) >= hitData_.size()) return;
  const workbook::SearchHit& hit = hitData_[static_cast<std::size_t>(row)];
  ShowMeeting(qs(hit.folderName), hit.question, hit.line);
}

void HistoryWindow::Highlight() {
  QList<QTextEdit::ExtraSelection> selections;
  if (!words_.empty()) {
    QTextCharFormat mark;
    mark.setBackground(QColor(0xff, 0xe6, 0x80));
    mark.setForeground(Qt::black);
    std::vector<std::uint32_t> origins;
    // Each block is folded the way the search words are. origins maps folded bytes back to
    // original bytes, and those are then turned into UTF-16 positions within the block.
    for (QTextBlock block = viewer_->document()->begin(); block.isValid(); block = block.next()) {
      const std::string text = utf8(block.text());
      const std::string folded = workbook::foldForSearch(text, &origins);
      for (const std::string& word : words_) {
        for (std::size_t at = folded.find(word); at != std::string::npos;
             at = folded.find(word, at + word.size())) {
          const workbook::TextRange range = workbook::originalRange(origins, at, at + word.size());
          QTextEdit::ExtraSelection selection;
          selection.cursor = QTextCursor(block);
          selection.cursor.setPosition(block.position() + utf16Offset(text, range.begin));
          selection.cursor.setPosition(block.position() + utf16Offset(text, range.end),
                                       QTextCursor::KeepAnchor);
          selection.format = mark;
          selections << selection;
        }
      }
    }
  }
  // An empty list removes all highlights.
  viewer_->setExtraSelections(selections);
}

int HistoryWindow::questionAtCursor() const {
  const int block = viewer_->textCursor().blockNumber();
  int question = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    // The answer is the last question whose heading is at or before the cursor. With headings at
    // blocks 0 and 4, a cursor in block 3 gives 1 and one in block 4 gives 2. The result is 0 only
    // when no meeting is shown.
    if (shown_[i].headingBlock <= block) question = static_cast<int>(i + 1);
  }
  return question;
}

void HistoryWindow::UpdateUseButton() {
  const int question = questionAtCursor();
  // The button is enabled only when the answer under the cursor has text.
  useAnswer_->setEnabled(question > 0 && !shown_[static_cast<std::size_t>(question - 1)].text.isEmpty());
  useAnswer_->setToolTip(question > 0 ? QStringLiteral("Puts the answer to question %1 of this meeting into "
                                                       "the answer you are writing")
                                            .arg(question)
                                      : QString());
}

void HistoryWindow::UseAnswer() {
  const int question = questionAtCursor();
  if (question <= 0) return;
  // chosenAnswer_ is read by the caller after exec() returns Accepted.
  chosenAnswer_ = shown_[static_cast<std::size_t>(question - 1)].text;
  if (chosenAnswer_.isEmpty()) return;
  accept();
}

void HistoryWindow::DeleteMeeting() {
  QListWidgetItem* item = meetings_->currentItem();
  // Does nothing when no meeting is current or the current one is unreadable.
  if (item == nullptr || !(item->flags() & Qt::ItemIsSelectable)) return;
  const QString folder = item->data(kFolderRole).toString();
  // Enter chooses No: a meeting goes only on a deliberate Yes.
  if (dialogs_.askYesNo(
          MessageIcon::kWarning, QStringLiteral("Delete Past Meeting"),
          QStringLiteral("Delete the meeting of %1?\r\n\r\nIt goes to the desktop's trash (or, "
                         "where there is none, to the folder history/.deleted), from where it can "
                         "be brought back.")
              .arg(item->text().section(QStringLiteral("   "), 0, 0)),
          Answer::kNo) != Answer::kYes) {
    return;
  }
  const QString path = QString::fromStdString(history_.entryPath(utf8(folder)).string());
  // If the trash is unavailable or the move fails, the store moves the folder to history/.deleted
  // instead.
  if (!moveToTrash_(path)) history_.MoveToDeleted(utf8(folder));
  // The row is read before Reload rebuilds the list. It is then restored, limited to the new last
  // row: deleting row 4 of 5 selects row 3. This setCurrentRow is not blocked, so the row change
  // shows that meeting.
  const int row = meetings_->currentRow();
  const int question = preferredQuestion_;
  Reload(question);
  if (meetings_->count() > 0) {
    meetings_->setCurrentRow(std::min(row, meetings_->count() - 1));
    meetings_->setFocus();
  }
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The list on view is the hit list during a search, otherwise the meeting list.
  QListWidget* list = lists_->currentWidget() == hits_ ? hits_ : meetings_;
  if (watched == search_ &&
      (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    list->setFocus();
    // Moving focus from the search field into a list also selects its first row if none is
    // current.
    if (list->currentRow() < 0 && list->count() > 0) list->setCurrentRow(0);
    return true;
  }
  // Delete is acted on only in the meeting list.
  if (watched == meetings_ && key->key() == Qt::Key_Delete) {
    runGuarded(dialogs_, [this] { DeleteMeeting(); });
    return true;
  }
  if ((watched == meetings_ || watched == hits_) &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    // The viewer's cursor already sits at the chosen answer or hit, so Enter moves focus straight
    // to it.
    viewer_->setFocus();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The window opens ready for typing a search.
void HistoryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is set after the base showEvent so the dialog's own focus handling does not override it.
  search_->setFocus(Qt::OtherFocusReason);
}

void HistoryWindow::done(int result) {
  try {
    // done() runs for Close, Escape and Use This Answer alike, so the size is saved on every way
    // out.
    settings_.SaveHistoryWindowSize(width(), height());
  } catch (...) {
    // Keeping the size is a convenience; a settings file that cannot be written is reported
    // where the user's own data is saved.
  }
  QDialog::done(result);
}

}  // namespace duetto::ui
