// Small pieces the program's windows share: the banner picture, the thin separating line,
// the fonts by name and size, and the conversions between the core's UTF-8 and QString.
#pragma once

#include <QFont>
#include <QScrollArea>
#include <QString>

#include <string>
#include <string_view>

class QFrame;
class QPlainTextEdit;
class QLabel;
class QWidget;

namespace duetto::ui {

// Banner pictures compiled into the program (see resources/).
inline constexpr const char* kMainBanner = ":/banner-main.jpg";
inline constexpr const char* kDialogBanner = ":/banner-dialog.jpg";

// A label `height` pixels high showing `picture` at its left, white beyond it.
QLabel* makeBanner(QWidget* parent, const char* picture, int height);

// A thin horizontal line.
QFrame* makeLine(QWidget* parent);

// A font by family and point size; a family the machine lacks falls back through fontconfig.
QFont makeFont(const char* family, int pointSize, bool bold = false);

// Makes `widget` paint a white background.
void makeWhite(QWidget* widget);

// A word-wrapped label in a borderless panel that is at least `minHeight` pixels high and
// grows with the text up to `maxLines` lines of the label's font; a longer text scrolls.
class TTextPanel final : public QScrollArea {
 public:
  TTextPanel(QLabel* label, int minHeight, int maxLines, QWidget* parent);
  // Fits the height to the label's text at the current width; call after changing the text.
  void FitText();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_;
  int minHeight_;
  int maxLines_;
};

// Moves the keyboard focus to `widget` with the focus frame drawn, as after Tab. The style
// draws that frame only in a window whose focus has moved by keyboard; a focus the program
// moves unseen would send the user's next keys somewhere he does not expect.
void giveVisibleFocus(QWidget* widget);

// The editor's text exactly as typed, line breaks as "\n" (QPlainTextEdit::toPlainText would
// also turn no-break spaces into plain ones, which would change the stored bytes).
QString editorText(const QPlainTextEdit* editor);

inline QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace duetto::ui
