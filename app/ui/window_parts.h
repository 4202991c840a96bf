// Small pieces the program's windows share: the banner picture, the thin separating line,
// the fonts by name and size (grown with a large desktop font), buttons that grow with their
// caption, and the conversions between the core's UTF-8 and QString.
#pragma once

#include <QFont>
#include <QScrollArea>
#include <QString>

#include <string>
#include <string_view>

class QDialog;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QWidget;

namespace duetto::ui {

// Banner pictures compiled into the program (see resources/), each with a twice-as-large
// "@2x" version beside it for screens at a scale of 2.
inline constexpr const char* kMainBanner = ":/banner-main.jpg";
inline constexpr const char* kDialogBanner = ":/banner-dialog.jpg";

// A decorative picture `height` pixels high showing `picture` at its left, white beyond it
// (the artwork fades to white), hidden from screen readers.
QLabel* makeBanner(QWidget* parent, const char* picture, int height);

// A thin horizontal line.
QFrame* makeLine(QWidget* parent);

// A font by family and point size; a family the machine lacks falls back through fontconfig.
// The sizes are those of a desktop font of 10 pt or less; a larger desktop font (for reading
// with large text) enlarges them in proportion.
QFont makeFont(const char* family, double pointSize, bool bold = false);

// Makes `widget` paint the palette's base colour as its background: white in the default
// palette, the desktop's own dark base in a dark one (the texts on it follow the palette too).
void makeWhite(QWidget* widget);

// Gives `button` the design size (75 x 25 for most), or the size its caption needs where that
// is larger (a larger font), as its least size: the text is never clipped. Call after setting
// the caption.
void fitButton(QPushButton* button, int width = 75, int height = 25);

// Fixes a dialog that is not resizable at its design size, or at the size its contents need
// where that is larger (a large desktop font), so no text is cut off.
void fixDialogSize(QDialog* dialog, QSize designSize);

// A word-wrapped label in a borderless panel that is at least `minHeight` pixels high and
// grows with the text up to `maxLines` lines of the label's font; a longer text scrolls.
class TextPanel final : public QScrollArea {
 public:
  TextPanel(QLabel* label, int minHeight, int maxLines, QWidget* parent);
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
