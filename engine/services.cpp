// The system clock and date formatting in the platform's pattern letters.
#include "engine/services.h"

#include <cctype>
#include <chrono>
#include <ctime>

namespace duetto::engine {

TLocalDateTime LocalDateTimeOf(const std::tm& fields) {
  TLocalDateTime moment;
  moment.Year = fields.tm_year + 1900;
  moment.Month = fields.tm_mon + 1;
  moment.Day = fields.tm_mday;
  moment.Hour = fields.tm_hour;
  moment.Minute = fields.tm_min;
  moment.Second = fields.tm_sec;
  moment.DayOfWeek = fields.tm_wday;
  return moment;
}

std::optional<TLocalDateTime> LocalDateTimeOf(std::time_t seconds) {
  // tzset refreshes the zone data that localtime_r and the `timezone` global read below.
  tzset();
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  TLocalDateTime moment = LocalDateTimeOf(local);
  // `timezone` is the standard zone's offset west of UTC in seconds: UTC = local + bias.
  moment.BiasMinutes = static_cast<int>(timezone / 60);
  return moment;
}

TLocalDateTime TSystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // If the conversion fails, the moment is the TLocalDateTime default, 2000-01-01 00:00:00, with
  // only the millisecond set.
  TLocalDateTime moment = LocalDateTimeOf(seconds).value_or(TLocalDateTime{});
  moment.Millisecond = static_cast<int>(millis);
  return moment;
}

namespace {

// Zeros go after the sign: -5 with minDigits 2 gives "-05". More digits than minDigits are kept
// whole, so 2024 with 2 gives "2024".
void AppendNumber(std::u16string& out, int value, int minDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += u'-';
  for (int i = static_cast<int>(digits.size()); i < minDigits; ++i) out += u'0';
  for (char c : digits) out += static_cast<char16_t>(c);
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Counts the letters from i that equal f[i], ignoring case, so in "dDd" the run at 0 is 3.
std::size_t RunLength(std::u16string_view f, std::size_t i) {
  std::size_t n = 1;
  while (i + n < f.size() && Lower(f[i + n]) == Lower(f[i])) ++n;
  return n;
}

// `word` must be lowercase, because only the format side is lowered.
bool StartsWithNoCase(std::u16string_view f, std::size_t i, std::u16string_view word) {
  if (f.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Lower(f[i + k]) != word[k]) return false;
  }
  return true;
}

void Format(std::u16string& out, std::u16string_view f, const TLocalDateTime& m, const TFormatSettings& s,
            int depth) {
  // The whole format, quoted text included, is scanned once. Any am/pm, a/p or ampm in it makes
  // every h use the 12-hour clock.
  const bool twelveHour = [&] {
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (StartsWithNoCase(f, i, u"am/pm") || StartsWithNoCase(f, i, u"a/p") ||
          StartsWithNoCase(f, i, u"ampm")) {
        return true;
      }
    }
    return false;
  }();
  // Only an h sets it, and only the letter cases clear it, so in "hh:mm" the ":" keeps it and mm
  // gives minutes.
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < f.size()) {
    const char16_t c = f[i];
    const char16_t lc = Lower(c);
    // A quote opens literal text up to the next quote of the same kind; without a closing quote,
    // the rest of the format is literal.
    if (c == u'\'' || c == u'"') {
      const std::size_t end = f.find(c, i + 1);
      const std::size_t stop = end == std::u16string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    if (c == u'/') {
      out += s.DateSeparator;
      ++i;
      continue;
    }
    if (c == u':') {
      out += s.TimeSeparator;
      ++i;
      continue;
    }
    // An a that matches none of the three markers falls through to the switch and is copied as
    // plain text.
    if (lc == u'a') {
      const bool pm = m.Hour >= 12;
      if (StartsWithNoCase(f, i, u"am/pm")) {
        out += pm ? u"pm" : u"am";
        i += 5;
        continue;
      }
      if (StartsWithNoCase(f, i, u"a/p")) {
        out += pm ? u'p' : u'a';
        i += 3;
        continue;
      }
      if (StartsWithNoCase(f, i, u"ampm")) {
        out += pm ? s.TimePMString : s.TimeAMString;
        i += 4;
        continue;
      }
    }
    // Each letter case consumes its whole run, so "yyy" is read once, as a four-digit year.
    const std::size_t n = RunLength(f, i);
    switch (lc) {
      case u'y':
        if (n <= 2)
          AppendNumber(out, m.Year % 100, 2);
        else
          AppendNumber(out, m.Year, 4);
        lastWasHour = false;
        break;
      case u'm':
        if (lastWasHour && n <= 2) {
          AppendNumber(out, m.Minute, static_cast<int>(n));
        } else if (n <= 2) {
          AppendNumber(out, m.Month, static_cast<int>(n));
        } else if (n == 3) {
          // (Month + 11) % 12 maps 1..12 to 0..11, so January is index 0.
          out += s.ShortMonthNames[(m.Month + 11) % 12];
        } else {
          out += s.LongMonthNames[(m.Month + 11) % 12];
        }
        lastWasHour = false;
        break;
      case u'd':
        // Five d insert the short date format and six or more the long one. Nested formats expand
        // only down to depth 2; below that, such a run adds nothing.
        if (n <= 2)
          AppendNumber(out, m.Day, static_cast<int>(n));
        else if (n == 3)
          out += s.ShortDayNames[m.DayOfWeek % 7];
        else if (n == 4)
          out += s.LongDayNames[m.DayOfWeek % 7];
        else if (depth < 2)
          Format(out, n == 5 ? s.ShortDateFormat : s.LongDateFormat, m, s, depth + 1);
        lastWasHour = false;
        break;
      case u'h': {
        int hour = m.Hour;
        if (twelveHour) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        // On the 12-hour clock, 0 and 12 both show as 12 and 13 shows as 1. Two or more h pad to
        // two digits.
        AppendNumber(out, hour, n >= 2 ? 2 : 1);
        lastWasHour = true;
        break;
      }
      case u'n':
        AppendNumber(out, m.Minute, n >= 2 ? 2 : 1);
        lastWasHour = false;
        break;
      case u's':
        AppendNumber(out, m.Second, n >= 2 ? 2 : 1);
        lastWasHour = false;
        break;
      case u'z':
        // Three or more z pad to three digits, so 7 ms shows as "007", while a single z gives "7".
        AppendNumber(out, m.Millisecond, n >= 3 ? 3 : 1);
        lastWasHour = false;
        break;
      case u't':
        // One t gives the short time format; two or more give the long one.
        if (depth < 2) Format(out, n == 1 ? s.ShortTimeFormat : s.LongTimeFormat, m, s, depth + 1);
        lastWasHour = false;
        break;
      case u'c':
        if (depth < 2) {
          Format(out, s.ShortDateFormat, m, s, depth + 1);
          out += u' ';
          Format(out, s.LongTimeFormat, m, s, depth + 1);
        }
        lastWasHour = false;
        break;
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
}

}  // namespace

std::u16string FormatDateTime(std::u16string_view format, const TLocalDateTime& moment,
                              const TFormatSettings& settings) {
  std::u16string out;
  Format(out, format, moment, settings, 0);
  return out;
}

}  // namespace duetto::engine
