// Large text and high resolution: with the desktop's font at 16 pt no text of any window is
// clipped, and at a scale factor of 2 (this program runs a second time under
// QT_SCALE_FACTOR=2) the pictures are drawn at twice the resolution rather than enlarged.
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "a11y_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

Q_DECLARE_METATYPE(Window)

namespace {

// Texts of `window` that do not get the room they need.
QStringList clippedTexts(QWidget* window) {
  QStringList clipped;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->window() != window) continue;
    const QString name = widget->objectName();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const QSize hint = button->sizeHint();
      if (button->width() < hint.width() || button->height() < hint.height())
        clipped << QStringLiteral("button %1 \"%2\": %3x%4 < %5x%6")
                       .arg(name, button->text())
                       .arg(button->width())
                       .arg(button->height())
                       .arg(hint.width())
                       .arg(hint.height());
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      // A label in a scrolling panel may be taller than the panel: it scrolls, nothing is lost.
      const bool scrolls = qobject_cast<QAbstractScrollArea*>(
          label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr);
      const int height =
          label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
      const bool tooNarrow = !label->wordWrap() && label->width() < label->minimumSizeHint().width();
      if (tooNarrow || (!scrolls && label->height() < height))
        clipped << QStringLiteral("label %1 \"%2\": %3x%4, needs %5 high")
                       .arg(name, label->text().left(40))
                       .arg(label->width())
                       .arg(label->height())
                       .arg(height);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      if (field->height() < field->sizeHint().height())
        clipped << QStringLiteral("field %1: %2 high < %3")
                       .arg(name)
                       .arg(field->height())
                       .arg(field->sizeHint().height());
    }
  }
  return clipped;
}

}  // namespace

class TestLargeText : public QObject {
  Q_OBJECT

 private slots:
  void nothingIsClipped_data();
  void nothingIsClipped();
  void picturesAreSharp();
};

void TestLargeText::nothingIsClipped_data() {
  QTest::addColumn<Window>("window");
  QTest::addColumn<double>("points");
  for (const double points : {0.0, 16.0}) {
    for (const Window window : kAllWindows) {
      QTest::addRow("%s, %s", points > 0 ? "16 pt" : "desktop font", windowName(window)) << window << points;
    }
  }
}

void TestLargeText::nothingIsClipped() {
  QFETCH(Window, window);
  QFETCH(double, points);
  const QFont desktop = QApplication::font();
  if (points > 0) {
    QFont large = desktop;
    large.setPointSizeF(points);
    QApplication::setFont(large);
  }
  QStringList clipped;
  {
    ProgramWindows windows;
    QVERIFY(windows.main());
    QWidget* shown = windows.open(window);
    clipped = clippedTexts(shown);
  }
  QApplication::setFont(desktop);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// Each banner and the About box's picture at the screen's device pixel ratio: at a scale of 2
// a picture of twice the pixels, not the single one enlarged.
void TestLargeText::picturesAreSharp() {
  ProgramWindows windows;
  QVERIFY(windows.main());
  const qreal ratio = windows.main()->devicePixelRatioF();
  for (const Window window : {Window::kMain, Window::kUserDetails, Window::kAbout}) {
    QWidget* shown = windows.open(window);
    QApplication::processEvents();
    const QList<QLabel*> pictures = shown->findChildren<QLabel*>(QStringLiteral("banner")) +
                                    shown->findChildren<QLabel*>(QStringLiteral("picture"));
    QVERIFY(!pictures.isEmpty());
    for (QLabel* picture : pictures) {
      const QPixmap pixmap = picture->pixmap();
      QVERIFY2(!pixmap.isNull(), windowName(window));
      QCOMPARE(pixmap.devicePixelRatio(), ratio);
      // As many device pixels as the picture shows logical ones times the ratio.
      QVERIFY2(pixmap.height() >= qRound(picture->height() * ratio) || pixmap.height() >= 57 * ratio,
               windowName(window));
    }
  }
}

QTEST_MAIN(TestLargeText)
#include "tst_large_text.moc"
