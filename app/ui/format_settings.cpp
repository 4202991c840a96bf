// Reading the desktop's date and time formats into the engine's TFormatSettings.
#include "app/ui/format_settings.h"

namespace duetto::ui {
namespace {

std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

// Appends `text` as a literal of the engine's patterns, quoted with whichever quote it lacks.
void appendLiteral(std::u16string& out, const QString& text) {
  if (text.isEmpty()) return;
  const char16_t quote = text.contains(QLatin1Char('"')) ? u'\'' : u'"';
  out += quote;
  out += u16(text);
  out += quote;
}

// Letters of the toolkit's patterns with a meaning; every other letter is literal there.
bool isPatternLetter(QChar c) { return QStringLiteral("dMyhHmszapAPt").contains(c); }

std::u16string repeat(char16_t letter, qsizetype count) {
  return std::u16string(static_cast<std::size_t>(count), letter);
}

// A run of one field letter, as the engine writes it. Runs longer than the field's widest
// form are split as the toolkit reads them (e.g. "ddddd" is "dddd" then "d").
std::u16string field(QChar letter, qsizetype run) {
  auto chunks = [run](char16_t engineLetter, qsizetype widest) {
    std::u16string out;
    for (qsizetype left = run; left > 0; left -= widest) out += repeat(engineLetter, std::min(left, widest));
    return out;
  };
  switch (letter.unicode()) {
    case u'd':
      return chunks(u'd', 4);
    case u'M':
      return chunks(u'm', 4);
    case u'y':
      return run >= 4 ? u"yyyy" : u"yy";
    case u'h':
    case u'H':
      return chunks(u'h', 2);
    case u'm':
      return chunks(u'n', 2);
    case u's':
      return chunks(u's', 2);
    case u'z':
      return run >= 3 ? u"zzz" : u"z";
    default:
      return {};
  }
}

void trimTrailingSpaces(std::u16string& out) {
  while (!out.empty() && out.back() == u' ') out.pop_back();
}

}  // namespace

std::u16string enginePattern(const QString& toolkitPattern) {
  const QString& f = toolkitPattern;
  std::u16string out;
  QString literal;  // pending literal text, written quoted before the next field
  auto flush = [&] {
    appendLiteral(out, literal);
    literal.clear();
  };
  qsizetype i = 0;
  while (i < f.size()) {
    const QChar c = f[i];
    if (c == QLatin1Char('\'')) {
      // Quoted text; two quotes in a row stand for one quote character.
      if (i + 1 < f.size() && f[i + 1] == QLatin1Char('\'')) {
        literal += QLatin1Char('\'');
        i += 2;
        continue;
      }
      qsizetype j = i + 1;
      while (j < f.size()) {
        if (f[j] == QLatin1Char('\'')) {
          if (j + 1 < f.size() && f[j + 1] == QLatin1Char('\'')) {
            literal += QLatin1Char('\'');
            j += 2;
            continue;
          }
          break;
        }
        literal += f[j++];
      }
      i = j + 1;
      continue;
    }
    if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
      flush();
      out += static_cast<char16_t>(c.unicode());
      ++i;
      continue;
    }
    if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
      flush();
      const bool twoLetters = i + 1 < f.size() && f[i + 1].toLower() == QLatin1Char('p');
      // Upper case: the locale's AM/PM texts; lower case: "am"/"pm".
      out += c == QLatin1Char('A') ? u"ampm" : u"am/pm";
      i += twoLetters ? 2 : 1;
      continue;
    }
    if (!isPatternLetter(c) || c == QLatin1Char('p') || c == QLatin1Char('P')) {
      // Spaces, punctuation and letters without meaning are literal. Plain spaces and the
      // usual punctuation are written as they are; they mean nothing to the engine either.
      if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-')) {
        flush();
        out += static_cast<char16_t>(c.unicode());
      } else {
        literal += c;
      }
      ++i;
      continue;
    }
    qsizetype run = 1;
    while (i + run < f.size() && f[i + run] == c) ++run;
    i += run;
    if (c == QLatin1Char('t')) {
      // The zone goes, with the spaces before it and the brackets around it, if any.
      if (literal == QLatin1String("(") && i < f.size() && f[i] == QLatin1Char(')')) {
        literal.clear();
        ++i;
      }
      if (literal.isEmpty()) trimTrailingSpaces(out);
      continue;
    }
    flush();
    out += field(c, run);
  }
  flush();
  trimTrailingSpaces(out);
  return out;
}

engine::TFormatSettings formatSettingsOf(const QLocale& locale) {
  engine::TFormatSettings s;
  s.ShortDateFormat = enginePattern(locale.dateFormat(QLocale::ShortFormat));
  s.LongDateFormat = enginePattern(locale.dateFormat(QLocale::LongFormat));
  s.ShortTimeFormat = enginePattern(locale.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = enginePattern(locale.timeFormat(QLocale::LongFormat));
  s.DateSeparator = u'/';
  s.TimeSeparator = u':';
  s.TimeAMString = u16(locale.amText().toUpper());
  s.TimePMString = u16(locale.pmText().toUpper());
  for (int month = 1; month <= 12; ++month) {
    s.ShortMonthNames[month - 1] = u16(locale.monthName(month, QLocale::ShortFormat));
    s.LongMonthNames[month - 1] = u16(locale.monthName(month, QLocale::LongFormat));
  }
  // The toolkit counts Monday as 1 and Sunday as 7; the engine starts at Sunday.
  for (int day = 0; day < 7; ++day) {
    const int qtDay = day == 0 ? 7 : day;
    s.ShortDayNames[day] = u16(locale.dayName(qtDay, QLocale::ShortFormat));
    s.LongDayNames[day] = u16(locale.dayName(qtDay, QLocale::LongFormat));
  }
  return s;
}

engine::TFormatSettings systemFormatSettings() { return formatSettingsOf(QLocale::system()); }

}  // namespace duetto::ui
