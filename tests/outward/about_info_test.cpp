// The About box's texts with a fixed clock: the legal notice's year range, the version line and
// the build line from a file's modification time, with and without the time of day.
#include "app/core/about_info.h"
#include "config/build_config.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace duetto::workbook {
namespace {

// Only the date and time fields are filled; every other field of TLocalDateTime keeps its default.
engine::TLocalDateTime at(int year, int month, int day, int hour, int minute, int second) {
  engine::TLocalDateTime moment;
  moment.Year = year;
  moment.Month = month;
  moment.Day = day;
  moment.Hour = hour;
  moment.Minute = minute;
  moment.Second = second;
  return moment;
}

TEST(AboutInfo, LegalNoticeShowsTheYearRangeOnlyAfterTheFirstYear) {
  struct Case {
    int currentYear;
    const char* expected;
  };
  // The first year is shown alone when the current year equals it, or is earlier because the clock
  // was set back; any later year gives a range such as 2007-2026.
  const Case cases[] = {
      {2007, "Copyright \u00A9 2007 Velmora. All rights reserved."},
      {2008, "Copyright \u00A9 2007-2008 Velmora. All rights reserved."},
      {2026, "Copyright \u00A9 2007-2026 Velmora. All rights reserved."},
      {2001, "Copyright \u00A9 2007 Velmora. All rights reserved."},  // clock set back
  };
  for (const Case& c : cases) {
    EXPECT_EQ(composeLegalNotice("Velmora", 2007, c.currentYear), c.expected) << c.currentYear;
  }
  // Passing the first year as the current year must give the same text as composing it from the
  // configured maker name and first year.
  EXPECT_EQ(legalNotice(config::kMakerFirstYear),
            composeLegalNotice(config::kMakerName, config::kMakerFirstYear, config::kMakerFirstYear));
}

TEST(AboutInfo, TextsFixedAtCreationComeFromVersionAddressAndClock) {
  // The fixed clock makes 2031 the current year, and the legal notice must show that year.
  const engine::TFixedClock clock(at(2031, 6, 1, 9, 0, 0));
  const AboutTexts texts = aboutTexts("1.2.3.4", "http://www.velmora.example", clock);
  EXPECT_EQ(texts.appName, "Duetto Meetings");
  EXPECT_EQ(texts.version, "Version 1.2.3.4");
  EXPECT_EQ(texts.webAddress, "http://www.velmora.example");
  EXPECT_EQ(texts.legalNotice, composeLegalNotice(config::kMakerName, config::kMakerFirstYear, 2031));
}

TEST(AboutInfo, BuildLineLeavesOutTheTimeOnlyAtMidnight) {
  engine::TFormatSettings british;  // dd/mm/yyyy, hh:nn:ss
  engine::TFormatSettings american;
  american.ShortDateFormat = u"m/d/yyyy";
  american.LongTimeFormat = u"h:nn:ss AMPM";
  struct Case {
    const char* name;
    std::optional<engine::TLocalDateTime> modified;
    const engine::TFormatSettings* formats;
    const char* expected;
  };
  // The time is left out only when hour, minute and second are all zero, as "one second past
  // midnight" shows. The second formats put the month first with a 12-hour time, and no
  // modification time leaves the line ending after "Build: ".
  const Case cases[] = {
      {"afternoon", at(2024, 3, 5, 14, 7, 9), &british, "Build: 05/03/2024 14:07:09"},
      {"midnight", at(2024, 3, 5, 0, 0, 0), &british, "Build: 05/03/2024"},
      {"one second past midnight", at(2024, 3, 5, 0, 0, 1), &british, "Build: 05/03/2024 00:00:01"},
      {"noon", at(2024, 12, 31, 12, 0, 0), &british, "Build: 31/12/2024 12:00:00"},
      {"other formats", at(2024, 3, 5, 14, 7, 9), &american, "Build: 3/5/2024 2:07:09 PM"},
      {"other formats, midnight", at(2024, 3, 5, 0, 0, 0), &american, "Build: 3/5/2024"},
      {"unknown", std::nullopt, &british, "Build: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildLine(c.modified, *c.formats), c.expected) << c.name;
  }
}

class FileTimeTest : public duetto::test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // File times are turned into local time, so TZ is set to UTC and tzset is called, making the
    // expected texts the same on every machine.
    const char* tz = std::getenv("TZ");
    savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    // The earlier TZ is put back, or removed if there was none, and tzset runs again so later
    // tests see the original zone.
    if (savedTz)
      ::setenv("TZ", savedTz->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
    TempFolderTest::TearDown();
  }
  std::optional<std::string> savedTz;
};

TEST_F(FileTimeTest, BuildLineOfAnExecutableFromItsModificationTime) {
  const auto program = dir / "duetto-meetings";
  std::ofstream(program) << "x";
  struct Case {
    std::time_t utcSeconds;
    const char* expected;
  };
  // 1709647629 is 50829 seconds after the midnight of 1709596800, which is 14:07:09, so only the
  // first case shows a time.
  const Case cases[] = {
      {1709647629, "Build: 05/03/2024 14:07:09"},  // 2024-03-05 14:07:09 UTC
      {1709596800, "Build: 05/03/2024"},           // 2024-03-05 00:00:00 UTC
  };
  for (const Case& c : cases) {
    // utimes takes the access time first and the modification time second; only the modification
    // time carries 250000 microseconds, which must not change the line.
    const timeval times[2] = {{c.utcSeconds, 0}, {c.utcSeconds, 250000}};  // a fraction is ignored
    ASSERT_EQ(::utimes(program.c_str(), times), 0);
    EXPECT_EQ(buildLine(fileModificationTime(program), engine::TFormatSettings{}), c.expected);
  }
  // A file that does not exist gives no time at all rather than an error.
  EXPECT_EQ(fileModificationTime(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace duetto::workbook
