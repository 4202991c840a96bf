// Contrast (WCAG 2.1: 4.5:1, 3:1 for large text) of every text the windows show, in the
// default light palette and in a dark one, the colours the program chooses itself included:
// the caption bar of last time's answer, last time's grey answer, the About box's grey texts
// and its link, a hit's caption on the base and on the selection; and the banners' text.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "a11y_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

Q_DECLARE_METATYPE(Window)

namespace {

bool isLarge(const QFont& font) {
  return font.pointSizeF() >= 18 || (font.bold() && font.pointSizeF() >= 14);
}

// The colour `widget` is drawn on: its own filled background, or its nearest ancestor's.
QColor backgroundOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
  }
  return widget->palette().color(QPalette::Window);
}

struct Pair {
  QString what;
  QColor text;
  QColor background;
  bool large = false;
};

// Every text of `window` with the colours it is drawn in (enabled controls: WCAG exempts
// disabled ones).
QList<Pair> textColours(QWidget* window) {
  QList<Pair> pairs;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || widget->window() != window) continue;
    const QPalette& p = widget->palette();
    const QString name =
        QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':') + widget->objectName();
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().trimmed().isEmpty()) {
      pairs.append({name + QStringLiteral(" \"") + label->text().left(30) + QLatin1Char('"'),
                    p.color(label->foregroundRole()), backgroundOf(label), isLarge(label->font())});
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      pairs.append({name, p.color(QPalette::ButtonText), p.color(QPalette::Button), false});
    } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
               qobject_cast<QTextEdit*>(widget) || qobject_cast<QListWidget*>(widget)) {
      pairs.append({name, p.color(QPalette::Text), p.color(QPalette::Base), false});
      pairs.append({name + QStringLiteral(" selected"), p.color(QPalette::HighlightedText),
                    p.color(QPalette::Highlight), false});
      if (auto* line = qobject_cast<QLineEdit*>(widget); line && !line->placeholderText().isEmpty()) {
        pairs.append({name + QStringLiteral(" placeholder"), p.color(QPalette::PlaceholderText),
                      p.color(QPalette::Base), false});
      }
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      for (int row = 0; row < list->count(); ++row) {
        const QVariant colour = list->item(row)->data(Qt::ForegroundRole);
        if (colour.isValid()) {
          pairs.append({name + QStringLiteral(" item ") + list->item(row)->text().left(30),
                        colour.value<QBrush>().color(), p.color(QPalette::Base), false});
        }
      }
    }
  }
  return pairs;
}

}  // namespace

class TestContrast : public QObject {
  Q_OBJECT

 private slots:
  void ratios_data();
  void ratios();
  void readableColourReachesTheRatio();
  void windows_data();
  void windows();
  void hitCaptions_data();
  void hitCaptions();
  void bannerText_data();
  void bannerText();
  void cleanup() { QApplication::setPalette(lightPalette()); }
};

void TestContrast::ratios_data() {
  QTest::addColumn<QColor>("a");
  QTest::addColumn<QColor>("b");
  QTest::addColumn<double>("ratio");
  QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
  QTest::newRow("same colour") << QColor(0x33, 0x66, 0x99) << QColor(0x33, 0x66, 0x99) << 1.0;
  QTest::newRow("#767676 on white: the lightest grey that passes")
      << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
  QTest::newRow("#777777 on white: fails") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
  QTest::newRow("the old medium grey under white text") << QColor(Qt::white) << QColor(128, 128, 128) << 3.95;
  QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25;
}

void TestContrast::ratios() {
  QFETCH(QColor, a);
  QFETCH(QColor, b);
  QFETCH(double, ratio);
  QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
  QCOMPARE(contrastRatio(a, b), contrastRatio(b, a));
}

// Whatever the background, the colour reaches the ratio; a colour that reads well already is
// kept as it is, and a fixed one moves no further than it must.
void TestContrast::readableColourReachesTheRatio() {
  const QList<QColor> colours{QColor(128, 128, 128),    QColor(0, 0, 128), QColor(0x55, 0x55, 0x55),
                              QColor(0x3d, 0xae, 0xe9), QColor(Qt::white), QColor(Qt::black)};
  for (int grey = 0; grey <= 255; grey += 15) {
    for (const QColor& hue : {QColor(grey, grey, grey), QColor(grey, 255 - grey, 128)}) {
      for (const QColor& wanted : colours) {
        for (const double ratio : {kLargeTextContrast, kNormalTextContrast}) {
          const QColor got = readableColour(wanted, hue, ratio);
          const QString what =
              wanted.name() + QStringLiteral(" on ") + hue.name() + QStringLiteral(" → ") + got.name();
          QVERIFY2(contrastRatio(got, hue) >= ratio ||
                       contrastRatio(got, hue) >=
                           std::max(contrastRatio(Qt::black, hue), contrastRatio(Qt::white, hue)),
                   qPrintable(what));
          if (contrastRatio(wanted, hue) >= ratio)
            QVERIFY2(got == wanted, qPrintable(what));
          else
            QVERIFY2(contrastRatio(got, hue) < ratio + 1.0, qPrintable(what));
        }
      }
    }
  }
}

void TestContrast::windows_data() {
  QTest::addColumn<Window>("window");
  QTest::addColumn<bool>("dark");
  for (const bool dark : {false, true}) {
    for (const Window window : kAllWindows) {
      QTest::addRow("%s, %s", dark ? "dark" : "light", windowName(window)) << window << dark;
    }
  }
}

void TestContrast::windows() {
  QFETCH(Window, window);
  QFETCH(bool, dark);
  useDesktopPalette(dark ? darkPalette() : lightPalette());
  ProgramWindows windows;
  QVERIFY(windows.main());
  QWidget* shown = windows.open(window);
  QStringList failures;
  const QList<Pair> pairs = textColours(shown);
  QVERIFY(pairs.size() >= 2);
  for (const Pair& pair : pairs) {
    const double ratio = contrastRatio(pair.text, pair.background);
    const double needed = pair.large ? kLargeTextContrast : kNormalTextContrast;
    if (ratio < needed) {
      failures << QStringLiteral("%1: %2 on %3 = %4")
                      .arg(pair.what, pair.text.name(), pair.background.name())
                      .arg(ratio, 0, 'f', 2);
    }
  }
  QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TestContrast::hitCaptions_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

// A hit's grey "meeting · question" caption, drawn on the base and on the selection.
void TestContrast::hitCaptions() {
  QFETCH(bool, dark);
  useDesktopPalette(dark ? darkPalette() : lightPalette());
  ProgramWindows windows;
  QVERIFY(windows.main());
  auto* history = static_cast<HistoryWindow*>(windows.open(Window::kPastMeetingHits));
  QVERIFY(history->hitList()->count() > 0);
  const QPalette p = history->hitList()->palette();
  for (const bool selected : {false, true}) {
    const QColor background = p.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor caption = hitCaptionColour(p, selected);
    QVERIFY2(contrastRatio(caption, background) >= kNormalTextContrast,
             qPrintable(caption.name() + QStringLiteral(" on ") + background.name()));
  }
}

void TestContrast::bannerText_data() {
  QTest::addColumn<QString>("file");
  for (const char* name :
       {"banner-main.jpg", "banner-main@2x.jpg", "banner-dialog.jpg", "banner-dialog@2x.jpg"}) {
    QTest::newRow(name) << QStringLiteral(DUETTO_RESOURCES "/") + QLatin1String(name);
  }
}

// The banners' text is light on the band's blue: every column where the text is drawn (light
// pixels to the right of the rings) against the band's colour at the top of that column, where
// nothing is drawn. The text's darker colour (the subtitle's #dce9f5) must reach 4.5:1.
void TestContrast::bannerText() {
  QFETCH(QString, file);
  const QImage banner(file);
  QVERIFY(!banner.isNull());
  const int h = banner.height();
  const QColor darkerText(0xdc, 0xe9, 0xf5);
  int textColumns = 0;
  double worst = 21;
  for (int x = h * 135 / 100; x < banner.width() * 6 / 10; ++x) {
    const QColor band = banner.pixelColor(x, 1);
    bool text = false;
    for (int y = h / 5; y < h - 2 && !text; ++y) {
      text = relativeLuminance(banner.pixelColor(x, y)) > relativeLuminance(band) + 0.35;
    }
    if (!text) continue;
    ++textColumns;
    worst = std::min(worst, contrastRatio(darkerText, band));
  }
  QVERIFY(textColumns > h);  // the text was found
  QVERIFY2(worst >= kNormalTextContrast, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
