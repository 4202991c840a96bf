// The engine's seams to the outside: the clock (date variables, writers' creation dates),
// the launcher that opens a finished file, and the date and time formats of the system.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace duetto::engine {

// A local date and time with the zone's standard bias (minutes; UTC = local + bias; the
// daylight-saving bias is not part of it).
struct TLocalDateTime {
  int Year = 2000;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  int BiasMinutes = 0;
  friend bool operator==(const TLocalDateTime&, const TLocalDateTime&) = default;
};

// `seconds` in the system's time zone, to the whole second; none when the system cannot
// convert it.
std::optional<TLocalDateTime> LocalDateTimeOf(std::time_t seconds);
// The calendar fields of `fields` (as localtime_r or gmtime_r fill them), with no zone bias.
TLocalDateTime LocalDateTimeOf(const std::tm& fields);

class IClock {
 public:
  virtual ~IClock() = default;
  virtual TLocalDateTime Now() const = 0;
};

// The system clock and time zone.
class TSystemClock : public IClock {
 public:
  TLocalDateTime Now() const override;
};

// Always the same moment (tests, byte-stable output).
class TFixedClock : public IClock {
 public:
  explicit TFixedClock(TLocalDateTime moment) : moment_(moment) {}
  TLocalDateTime Now() const override { return moment_; }
  void Set(TLocalDateTime moment) { moment_ = moment; }

 private:
  TLocalDateTime moment_;
};

// Opens a finished document with the desktop's default application.
class ILauncher {
 public:
  virtual ~ILauncher() = default;
  virtual void Open(const std::string& path) = 0;
};

// Date and time formats in the platform's pattern letters: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm, ampm; "/" and ":" are the separators; text in
// '...' or "..." is literal. Defaults are those of a British English system.
struct TFormatSettings {
  std::u16string ShortDateFormat = u"dd/mm/yyyy";
  std::u16string LongDateFormat = u"dd mmmm yyyy";
  std::u16string ShortTimeFormat = u"hh:nn";
  std::u16string LongTimeFormat = u"hh:nn:ss";
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  std::u16string TimeAMString = u"AM";
  std::u16string TimePMString = u"PM";
  std::u16string ShortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::u16string LongMonthNames[12] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
  std::u16string ShortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::u16string LongDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                    u"Thursday", u"Friday", u"Saturday"};
};

std::u16string FormatDateTime(std::u16string_view format, const TLocalDateTime& moment,
                              const TFormatSettings& settings);

}  // namespace duetto::engine
