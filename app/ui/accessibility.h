// What the windows do for assistive technology and for people who read with a dark palette or
// large text: accessible names and descriptions, decorative pictures hidden from screen
// readers, status texts announced when they change, and text colours checked against the
// background they are drawn on (WCAG 2.1 contrast).
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace duetto::ui {

// WCAG 2.1 minimum contrast ratios: normal text, and large text (18 pt, or 14 pt bold).
inline constexpr double kNormalTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

// Relative luminance of an sRGB colour (0 black … 1 white) and the contrast ratio of two
// colours (1 … 21), as WCAG 2.1 defines them.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// `wanted` when it reaches `minRatio` against `background`; otherwise the nearest colour on
// the way from `wanted` towards black or white (whichever contrasts more with the background)
// that does. A designer's grey stays that grey where it reads well, and darkens on white or
// lightens on a dark palette where it would not.
QColor readableColour(const QColor& wanted, const QColor& background, double minRatio = kNormalTextContrast);

// The palette with the few roles the desktop's palette may leave unreadable made readable:
// the selection's highlight (darkened or lightened until its text reaches 4.5:1), the
// placeholder text and the link colour on the base. Active and inactive groups; disabled
// controls are exempt. Every other colour stays the desktop's.
QPalette readablePalette(const QPalette& palette);

// Makes the application's palette readable (above); again after each change of the desktop's
// palette (DuettoApplication does that), and in tests after setting a palette.
void applyReadablePalette();

// Sets the name a screen reader speaks for `widget` and, when given, the longer description.
void setAccessible(QWidget* widget, const QString& name, const QString& description = {});

// Sets a status text and its spoken form: assistive technology is told that the status
// changed (a name change event), so the reader announces "Question 3 of 10" or "Modified".
void setStatusText(QLabel* label, const QString& shown, const QString& spoken);

// Tab in these editors inserts a tab character; Ctrl+Tab and Ctrl+Shift+Tab move the focus
// to the next or previous control instead, so the keyboard never gets stuck in them.
void letCtrlTabLeave(QPlainTextEdit* editor);

// A picture that is decoration only (the banners, the About box's artwork): hidden from
// assistive technology, as the window's title already says what the banner shows. It shows
// the sharpest of its pictures for the screen's device pixel ratio.
class DecorativePicture final : public QLabel {
  Q_OBJECT

 public:
  // Makes the pixmap for a device pixel ratio (1 on a classic screen, 2 at twice the scale)
  // and the label's height.
  using Source = std::function<QPixmap(qreal devicePixelRatio, int height)>;
  DecorativePicture(Source source, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdatePixmap();
  Source source_;
  qreal shownRatio_ = 0;
  int shownHeight_ = -1;
};

}  // namespace duetto::ui
