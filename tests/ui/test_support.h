// Shared pieces of the window tests: a scripted dialogs seam, a temporary program directory
// with file helpers, and a way to act on a modal dialog while it runs.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"

namespace duetto::ui::test {

// Answers Yes/No questions from a queue (an empty queue answers No and counts as unexpected)
// and records everything the windows said.
class ScriptedDialogs final : public Dialogs {
 public:
  struct Question {
    MessageIcon icon;
    QString title;
    QString text;
    Answer defaultAnswer;
  };
  // One scripted answer: true for Yes, false for No, or an Answer (Answer::kStay: the box was
  // closed with Escape or its close box).
  struct Reply {
    Reply(bool yes) : answer(yes ? Answer::kYes : Answer::kNo) {}  // NOLINT: implicit on purpose
    Reply(Answer a) : answer(a) {}                               // NOLINT
    Answer answer;
  };

  std::deque<Reply> answers;
  QList<Question> questions;
  QStringList errors;
  QStringList warnings;
  int unexpectedQuestions = 0;
  QString saveFileName;             // the save dialog's answer; empty: cancelled
  QList<QStringList> saveRequests;  // proposed name, default extension, filter of each call

  Answer askYesNo(MessageIcon icon, const QString& title, const QString& text,
                  Answer defaultAnswer) override {
    questions.append({icon, title, text, defaultAnswer});
    if (answers.empty()) {
      ++unexpectedQuestions;
      return Answer::kNo;
    }
    const Answer answer = answers.front().answer;
    answers.pop_front();
    return answer;
  }
  QStringList errorDetails;  // the details of each error, in the same order
  void showError(const QString& text, const QString& details = QString()) override {
    errors.append(text);
    errorDetails.append(details);
  }
  QStringList warningDetails;  // the details of each warning, in the same order
  void showWarning(const QString& text, const QString& details = QString()) override {
    warnings.append(text);
    warningDetails.append(details);
  }
  QString chooseSaveFileName(const QString& proposedName, const QString& defaultSuffix,
                             const QString& filter) override {
    saveRequests.append({proposedName, defaultSuffix, filter});
    return saveFileName;
  }
};

// A temporary program directory.
class ProgramDir {
 public:
  ProgramDir() { QVERIFY(dir_.isValid()); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }

  QByteArray read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  bool exists(const QString& name) const { return QFile::exists(file(name)); }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
  }
  void remove(const QString& name) const { QFile::remove(file(name)); }
  // A non-empty folder in place of a data file: it can be neither deleted nor replaced by a
  // file, which makes the program's writes and deletes of that name fail (even for root).
  void blockWithFolder(const QString& name) const {
    QVERIFY(QDir(dir_.path()).mkpath(name + QStringLiteral("/keep")));
  }

 private:
  QTemporaryDir dir_;
};

// Runs `action` on the modal dialog of type T as soon as it is showing; `fired` tells
// afterwards whether it ran.
template <class T>
std::shared_ptr<bool> whenModal(std::function<void(T*)> action) {
  auto fired = std::make_shared<bool>(false);
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fired, action] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        dialog != nullptr && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      *fired = true;
      action(dialog);
    }
  });
  timer->start();
  // A dialog that never shows must not leave the timer to act on a later test's dialog.
  QTimer::singleShot(5000, timer, [timer] { timer->deleteLater(); });
  return fired;
}

// Whether `label` draws its text as plain text: the same pixels as a plain-text label with the
// same text, font, colours, wrapping and size. A text such as "<b>x</b>" fails it when the
// label reads it as markup.
inline bool drawsAsPlainText(const QLabel* label) {
  QLabel plain;
  plain.setTextFormat(Qt::PlainText);
  plain.setText(label->text());
  plain.setFont(label->font());
  QPalette colours = label->palette();  // every colour as the label has it, inherited ones too
  colours.setResolveMask(~QPalette::ResolveMask(0));
  plain.setPalette(colours);
  plain.setBackgroundRole(label->backgroundRole());  // the roles too: a label may draw on Base
  plain.setForegroundRole(label->foregroundRole());
  plain.setAutoFillBackground(label->autoFillBackground());
  plain.setAlignment(label->alignment());
  plain.setWordWrap(label->wordWrap());
  plain.setMargin(label->margin());
  plain.setIndent(label->indent());
  plain.setTextInteractionFlags(label->textInteractionFlags());
  plain.setContentsMargins(label->contentsMargins());
  plain.resize(label->size());
  const auto pixels = [](QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  return pixels(plain) == pixels(*const_cast<QLabel*>(label));
}

// Records what the windows hand to the desktop instead of opening it.
class RecordingLauncher final : public engine::ILauncher {
 public:
  QStringList opened;
  void Open(const std::string& target) override { opened.append(QString::fromStdString(target)); }
};

// A main window on `dir`, shown and active, so that its session has started.
inline std::unique_ptr<TfrmMain> startWindow(const ProgramDir& dir, Dialogs& dialogs,
                                             OutwardServices services = {}) {
  auto window = std::make_unique<TfrmMain>(dir.path(), dialogs, std::move(services));
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

}  // namespace duetto::ui::test
