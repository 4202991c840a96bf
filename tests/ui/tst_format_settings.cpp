// The system's date and time formats as the engine's patterns: each toolkit pattern maps to
// the engine's letters, and a pattern formats a moment as the toolkit itself would.
#include <QDateTime>
#include <QLocale>
#include <QtTest>

#include "app/ui/format_settings.h"

using namespace duetto;
using namespace duetto::ui;

namespace {

// The engine returns its text as std::u16string; its UTF-16 units and length are handed to QString
// as they are.
QString fromU16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies a QDateTime into the engine's broken-down local time, field by field.
engine::TLocalDateTime moment(const QDateTime& when) {
  engine::TLocalDateTime m;
  m.Year = when.date().year();
  m.Month = when.date().month();
  m.Day = when.date().day();
  m.Hour = when.time().hour();
  m.Minute = when.time().minute();
  m.Second = when.time().second();
  m.Millisecond = when.time().msec();
  // Qt counts Monday as 1 through Sunday as 7; the remainder turns Sunday into 0 and leaves Monday
  // to Saturday as 1 to 6.
  m.DayOfWeek = when.date().dayOfWeek() % 7;
  return m;
}

}  // namespace

class TestFormatSettings : public QObject {
  Q_OBJECT

 private slots:
  // Toolkit patterns against the engine's: month MM becomes mm, minutes mm become nn, H and HH
  // become h and hh, single-quoted text becomes double-quoted, and the zone letter t is dropped
  // with its space or brackets.
  void patternMapping_data() {
    QTest::addColumn<QString>("toolkit");
    QTest::addColumn<QString>("engine");
    QTest::newRow("British short date") << "dd/MM/yyyy"
                                        << "dd/mm/yyyy";
    QTest::newRow("American short date") << "M/d/yy"
                                         << "m/d/yy";
    QTest::newRow("German short date") << "dd.MM.yy"
                                       << "dd.mm.yy";
    QTest::newRow("ISO date") << "yyyy-MM-dd"
                              << "yyyy-mm-dd";
    QTest::newRow("long date with names") << "dddd, d MMMM yyyy"
                                          << "dddd, d mmmm yyyy";
    QTest::newRow("quoted words") << "d 'de' MMMM 'de' yyyy"
                                  << "d \"de\" mmmm \"de\" yyyy";
    // Two single quotes inside quoted text stand for one quote, so 'o''clock' becomes "o'clock".
    QTest::newRow("two quotes are one") << "h 'o''clock'"
                                        << "h \"o'clock\"";
    // Characters that are not pattern letters are each put in double quotes.
    QTest::newRow("letters without meaning") << "yyyy年M月d日"
                                             << "yyyy\"年\"m\"月\"d\"日\"";
    QTest::newRow("24-hour long time, zone dropped") << "HH:mm:ss t"
                                                     << "hh:nn:ss";
    QTest::newRow("12-hour with AP and zone") << "h:mm:ss AP t"
                                              << "h:nn:ss ampm";
    QTest::newRow("zone in brackets") << "H:mm:ss (t)"
                                      << "h:nn:ss";
    // Only the zone and its leading space are dropped; quoted text after it stays.
    QTest::newRow("text after the zone kept") << "H'h'mm t'!'"
                                              << "h\"h\"nn\"!\"";
    // Lower-case ap maps to am/pm, while AP and a single A map to ampm.
    QTest::newRow("lower-case ap") << "h:mm ap"
                                   << "h:nn am/pm";
    QTest::newRow("single A") << "h:mm A"
                              << "h:nn ampm";
    QTest::newRow("milliseconds") << "HH:mm:ss.zzz"
                                  << "hh:nn:ss.zzz";
    QTest::newRow("long field runs split") << "ddddd"
                                           << "ddddd";
    QTest::newRow("literal h in a time") << "HH 'h' mm"
                                         << "hh \"h\" nn";
  }
  void patternMapping() {
    QFETCH(QString, toolkit);
    QFETCH(QString, engine);
    QCOMPARE(fromU16(enginePattern(toolkit)), engine);
  }

  // For real locales, the engine's rendering of the mapped formats equals the toolkit's own
  // (the time zone aside, which the engine does not write).
  void formatsAgreeWithTheToolkit_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_GB", "en_US", "de_DE", "fr_FR", "ja_JP", "es_ES"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  // Each locale's mapped formats are rendered by the engine and compared with QLocale's own output
  // for the same moment.
  void formatsAgreeWithTheToolkit() {
    QFETCH(QString, locale);
    const QLocale l(locale);
    const engine::TFormatSettings s = formatSettingsOf(l);
    for (const QDateTime& when :
         {QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))}) {
      const engine::TLocalDateTime m = moment(when);
      QCOMPARE(fromU16(engine::FormatDateTime(s.ShortDateFormat, m, s)),
               l.toString(when.date(), QLocale::ShortFormat));
      QCOMPARE(fromU16(engine::FormatDateTime(s.LongDateFormat, m, s)),
               l.toString(when.date(), QLocale::LongFormat));
      QString longTime = l.timeFormat(QLocale::LongFormat);
      // Strips optional spaces, an optional bracket, a run of t and a closing bracket, so
      // "HH:mm:ss t" becomes "HH:mm:ss" and "H:mm:ss (t)" becomes "H:mm:ss", matching the engine's
      // output without a zone.
      longTime.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
      QCOMPARE(fromU16(engine::FormatDateTime(s.LongTimeFormat, m, s)), l.toString(when.time(), longTime));
    }
  }
};

QTEST_MAIN(TestFormatSettings)
#include "tst_format_settings.moc"
