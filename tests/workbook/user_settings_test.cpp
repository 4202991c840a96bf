// userSettings.ini: default file, loading with partial failure, saving the details and the
// option, and the window placement record.

#include "app/core/user_settings.h"

#include <gtest/gtest.h>

#include "app/core/errors.h"
#include "cipher/blowfish.h"
#include "fileio/file_error.h"
#include "test_support.h"
#include "tests/support/text_samples.h"

namespace duetto::workbook {
namespace {

namespace fs = std::filesystem;

// The four details CreateDefaultSettings stores, in the order userName, jobTitle, companyName,
// lineManager. Tests compare loaded details with these after a first start.
const UserDetailsValues kPlaceholders{"Demo User", "Your Job Title Here", "Your Company Name Here",
                                      "Your Line Manager Here"};

// Splits text at each CR LF pair and returns the pieces without separators. Text after the last
// pair is not returned, and the check below fails the test if any is left, so every line must end
// in CR LF.
std::vector<std::string> splitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // start moves two past each pair found. For a CR LF b CR LF the pieces are a and b, and start
  // ends at 6, the text's size.
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
  return lines;
}

// Each test gets its own folder, so settings() points at a userSettings.ini inside it that starts
// out absent.
class SettingsFileTest : public test::TempFolderTest {
 protected:
  SettingsFile settings() const { return SettingsFile(dir); }
  // Loads into a default-constructed UserSettings; any exception from LoadUserSettings reaches the
  // test.
  UserSettings load() const {
    UserSettings loaded;
    settings().LoadUserSettings(loaded);
    return loaded;
  }
};

// A settings file that gives no details keeps the fixed text and says which file and why: its
// folder cannot be looked into, or a value is damaged.
TEST_F(SettingsFileTest, FailuresNameTheFileAndTheCause) {
  // Turns a load into one comparable string: the exception's message, a bar, then the file error
  // details, or loaded when nothing was thrown.
  const auto failure = [](const SettingsFile& file) {
    UserSettings loaded;
    try {
      file.LoadUserSettings(loaded);
    } catch (const std::exception& error) {
      return std::string(error.what()) + " | " + fileio::errorDetails(error);
    }
    return std::string("loaded");
  };
  const std::string path = file("userSettings.ini").string();

  // A plain file stands where the settings folder should be, so opening the settings file inside
  // it fails with the not-a-directory reason and no extra details.
  write("not a folder", "");
  const std::string inFile = (file("not a folder") / "userSettings.ini").string();
  EXPECT_EQ(failure(SettingsFile(file("not a folder"))),
            "Cannot open file \"" + inFile + "\". Not a directory | ");

  settings().CreateDefaultSettings();
  const std::string defaults = read("userSettings.ini");
  // Adding 9 skips the nine characters of jobTitle= to reach the stored value. The replacement
  // runs up to the CR ending that line, so every other line stays as written.
  const size_t value = defaults.find("jobTitle=") + 9;
  write("userSettings.ini",
        defaults.substr(0, value) + "AAAAAAAAAAAAAAAA" + defaults.substr(defaults.find('\r', value)));
  // A value that does not decipher reports the general format error, while the details name the
  // file, the key and the section.
  EXPECT_EQ(failure(settings()), "Invalid file format | \"" + path +
                                     "\": the value of jobTitle in section User cannot be deciphered");
}

TEST_F(SettingsFileTest, FirstStartWritesTheSevenDefaultLinesEnciphered) {
  settings().CreateDefaultSettings();
  const std::string text = read("userSettings.ini");
  // The whole enciphered file must match the golden copy byte for byte, so the stored form of the
  // placeholders may not change between runs.
  test::expectMatchesGolden("userSettings.ini", text);

  const std::vector<std::string> lines = splitCrLf(text);
  // Seven lines: the User header, four enciphered details, the Settings header and the option.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "[User]");
  EXPECT_EQ(lines[5], "[Settings]");
  EXPECT_EQ(lines[6], "confirmSave=yes");
  const char* keys[] = {"userName=", "jobTitle=", "companyName=", "lineManager="};
  for (int i = 0; i < 4; ++i) {
    // rfind from position 0 only tests whether the line starts with the key.
    ASSERT_EQ(lines[1 + i].rfind(keys[i], 0), 0u) << lines[1 + i];
    const std::string value = lines[1 + i].substr(std::string(keys[i]).size());
    // Each stored value must use only the Base64 alphabet and have a length that is a multiple of
    // four, as padded Base64 does.
    EXPECT_EQ(value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos)
        << value;
    EXPECT_EQ(value.size() % 4, 0u);
  }

  const UserSettings loaded = load();
  EXPECT_EQ(loaded.details, kPlaceholders);
  EXPECT_EQ(loaded.confirmSave, "yes");
  EXPECT_TRUE(confirmSaveChecked(loaded));
}

TEST_F(SettingsFileTest, AnExistingFileIsNeverTouchedHoweverIncomplete) {
  // A file with no details and no line endings still counts as existing: defaults are written only
  // when no file is there.
  write("userSettings.ini", "[Settings]\nconfirmSave=no");
  settings().CreateDefaultSettings();
  EXPECT_EQ(read("userSettings.ini"), "[Settings]\nconfirmSave=no");
}

TEST_F(SettingsFileTest, ConfirmSaveIsCheckedOnlyByExactlyLowerCaseYes) {
  // Section and key names match regardless of case, but the value must be exactly lower-case yes.
  // A file with no confirmSave key at all counts as checked.
  const std::pair<std::string, bool> cases[] = {
      {"[Settings]\r\nconfirmSave=yes\r\n", true},  {"[Settings]\r\nconfirmSave=Yes\r\n", false},
      {"[Settings]\r\nconfirmSave=YES\r\n", false}, {"[Settings]\r\nconfirmSave=no\r\n", false},
      {"[SETTINGS]\r\nCONFIRMSAVE=yes\r\n", true},  {"[Other]\r\n", true},  // missing reads as "yes"
  };
  for (const auto& [text, checked] : cases) {
    write("userSettings.ini", text);
    UserSettings loaded;
    EXPECT_NO_THROW(settings().LoadUserSettings(loaded));  // no User section: empty details
    EXPECT_EQ(confirmSaveChecked(loaded), checked) << text;
  }
}

// A missing User section, a missing key or an empty value is an empty detail, whether the
// file was hand-edited, prepared by a script or left by a first start that could not write
// the defaults and then saved only the window placement. Nothing repairs the file; saving the
// details writes four values.
TEST_F(SettingsFileTest, MissingOrEmptyDetailsAreEmptyWithoutError) {
  settings().CreateDefaultSettings();
  const std::string defaults = read("userSettings.ini");
  // Cuts out the whole userName line of the defaults, CR LF included, so it can go into a
  // hand-made User section that still deciphers to Demo User.
  const std::string userName =
      defaults.substr(defaults.find("userName="), defaults.find("jobTitle=") - defaults.find("userName="));
  // First the defaults without their User section, then a file holding only the window section,
  // then a User section with one detail, two empty values and lineManager absent.
  const std::pair<std::string, UserDetailsValues> cases[] = {
      {defaults.substr(defaults.find("[Settings]")), {}},
      {"[TMainForm]\r\nFlags=0\r\nShowCmd=1\r\nNormalPos=1,2,3,4\r\n", {}},
      {"[User]\r\n" + userName + "jobTitle=\r\ncompanyName=\r\n", {"Demo User", "", "", ""}},
  };
  for (const auto& [text, expected] : cases) {
    write("userSettings.ini", text);
    UserSettings loaded;
    // Filled beforehand to show that loading replaces every detail, even with empty text, instead
    // of keeping older values.
    loaded.details = {"from before", "from before", "from before", "from before"};
    EXPECT_NO_THROW(settings().LoadUserSettings(loaded)) << text;
    EXPECT_EQ(loaded.details, expected) << text;
    EXPECT_EQ(loaded.confirmSave, "yes");
    settings().CreateDefaultSettings();  // the next start does not repair it
    EXPECT_EQ(read("userSettings.ini"), text);
  }

  // A file with only the Settings section. Saving the details adds the User section after it,
  // giving seven lines with the User header third.
  write("userSettings.ini", "[Settings]\r\nconfirmSave=yes\r\n");
  const UserDetailsValues typed{"  Ann Smith ", "Engineer", "Velmora", "Bob"};
  settings().SaveUserDetails(typed);
  const std::vector<std::string> lines = splitCrLf(read("userSettings.ini"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "[User]");
  EXPECT_EQ(lines[3].rfind("userName=", 0), 0u);
  EXPECT_EQ(lines[6].rfind("lineManager=", 0), 0u);
  EXPECT_EQ(load().details, typed);  // spaces kept as typed
}

// Cipher texts that do not decipher: too short for a block, a character outside Base64's
// range, a count byte above 8 in the last block.
const std::pair<std::string, std::string> kDamagedValues[] = {
    {"AAAA", "Invalid file format"},
    {"Zm9v!mFy", "Invalid Base64 Character"},
    {"//////////8=", "Invalid file format"},
};

TEST_F(SettingsFileTest, DetailsBeforeTheFailingOneAreDecipheredTheRestKeepTheirStoredText) {
  settings().CreateDefaultSettings();
  std::string text = read("userSettings.ini");
  const size_t job = text.find("jobTitle=") + 9;
  text.replace(job, text.find("\r\n", job) - job, "AAAA");  // damaged value
  write("userSettings.ini", text);
  // The companyName value as stored, still enciphered; 12 is the length of companyName=.
  const std::string storedCompany =
      text.substr(text.find("companyName=") + 12,
                  text.find("\r\n", text.find("companyName=")) - text.find("companyName=") - 12);

  UserSettings loaded;
  loaded.details.jobTitle = "from before";
  // Loading stops at the damaged jobTitle with the cipher's exception. userName before it is
  // already deciphered, jobTitle gets its stored text, and the later companyName holds its raw
  // stored value.
  EXPECT_THROW(settings().LoadUserSettings(loaded), cipher::ECipherException);
  EXPECT_EQ(loaded.details.userName, "Demo User");
  EXPECT_EQ(loaded.details.jobTitle, "AAAA");
  EXPECT_EQ(loaded.details.companyName, storedCompany);
}

// For the User Details dialog: one damaged detail does not hold back the others; it is empty
// and flagged, with the failure's text.
TEST_F(SettingsFileTest, EachDetailIsLoadedOnItsOwn) {
  settings().CreateDefaultSettings();
  const std::string defaults = read("userSettings.ini");
  // Each listed detail is damaged in turn with each value from kDamagedValues; jobTitle is not
  // among them.
  for (const std::string key : {"userName=", "companyName=", "lineManager="}) {
    for (const auto& [damaged, error] : kDamagedValues) {
      std::string text = defaults;
      const size_t at = text.find(key) + key.size();
      text.replace(at, text.find("\r\n", at) - at, damaged);
      write("userSettings.ini", text);

      UserSettings loaded;
      // LoadEachUserDetail does not throw. It flags the damaged detail, records the failure's
      // message, empties that detail and still deciphers the other three.
      const DetailsReading reading = settings().LoadEachUserDetail(loaded);
      // DetailFlags follows the order userName, jobTitle, companyName, lineManager, so jobTitle's
      // flag is false in every case here.
      const DetailFlags expected{key == "userName=", false, key == "companyName=", key == "lineManager="};
      EXPECT_EQ(reading.damaged, expected) << key << damaged;
      EXPECT_TRUE(reading.anyDamaged());
      EXPECT_EQ(reading.error, error) << key << damaged;
      UserDetailsValues shown = kPlaceholders;
      if (key == "userName=") shown.userName.clear();
      if (key == "companyName=") shown.companyName.clear();
      if (key == "lineManager=") shown.lineManager.clear();
      EXPECT_EQ(loaded.details, shown) << key << damaged;
    }
  }
  write("userSettings.ini", defaults);
  UserSettings loaded;
  EXPECT_FALSE(settings().LoadEachUserDetail(loaded).anyDamaged());
  EXPECT_EQ(loaded.details, kPlaceholders);
}

// A damaged detail the user did not type again keeps its stored text byte for byte (or stays
// absent); the others are written.
TEST_F(SettingsFileTest, SavingCanKeepStoredDetails) {
  // userName holds a value that cannot be deciphered and lineManager is absent. The flags passed
  // below mark exactly these two to be kept as stored.
  write("userSettings.ini", "[User]\r\nuserName=AAAA\r\ncompanyName=x\r\n[Settings]\r\nconfirmSave=no\r\n");
  const UserDetailsValues typed{"", "Engineer", "Velmora", ""};
  // Flags are set for the first and last detail, so their typed values are ignored. userName is
  // written back as the same stored text and lineManager stays absent, while jobTitle and
  // companyName are written as typed.
  settings().SaveUserDetails(typed, {true, false, false, true});
  const std::string after = read("userSettings.ini");
  EXPECT_EQ(after.rfind("[User]\r\nuserName=AAAA\r\ncompanyName=", 0), 0u) << after;
  EXPECT_EQ(after.find("lineManager="), std::string::npos) << after;
  UserSettings loaded;
  const DetailsReading reading = settings().LoadEachUserDetail(loaded);
  // The kept userName still fails to decipher, so reloading flags it again and shows it empty.
  // That is why the typed empty text compares equal.
  EXPECT_EQ(reading.damaged, (DetailFlags{true, false, false, false}));
  EXPECT_EQ(loaded.details, typed);
}

TEST_F(SettingsFileTest, SavingDetailsAndOptionChangesOnlyTheirLines) {
  settings().CreateDefaultSettings();
  // A window section is added first, so the test can check that later saves of the details and the
  // option leave it untouched.
  settings().SaveWindowPlacement({});
  const std::string placementBefore =
      read("userSettings.ini").substr(read("userSettings.ini").find("[TMainForm]"));

  // UTF-8 text with accented letters, a euro sign and a check mark; jobTitle is empty.
  const UserDetailsValues typed{"Zo\xc3\xab \xe2\x82\xac", "", "Caf\xc3\xa9 Ltd", "\xe2\x9c\x93 Boss"};
  settings().SaveUserDetails(typed);
  settings().WriteConfirmSave(false);

  const std::string after = read("userSettings.ini");
  EXPECT_NE(after.find("[Settings]\r\nconfirmSave=no\r\n"), std::string::npos);
  EXPECT_EQ(after.substr(after.find("[TMainForm]")), placementBefore);
  const UserSettings loaded = load();
  EXPECT_EQ(loaded.details.userName, typed.userName);  // Windows-1252 characters survive
  EXPECT_EQ(loaded.details.jobTitle, "");
  EXPECT_EQ(loaded.details.companyName, typed.companyName);
  EXPECT_EQ(loaded.details.lineManager, typed.lineManager);  // and so does the check mark
  EXPECT_FALSE(confirmSaveChecked(loaded));

  settings().WriteConfirmSave(true);
  EXPECT_TRUE(confirmSaveChecked(load()));
}

// A detail Windows-1252 holds is enciphered from its Windows-1252 bytes, as always; any other
// from the byte-order mark and UTF-8. The stored texts come from the independent cipher check.
TEST_F(SettingsFileTest, DetailsInEveryScriptAreStoredInTheirFormAndReadBackExactly) {
  settings().CreateDefaultSettings();
  // Each sample's stored userName line must equal the enciphered text given with the sample, and
  // reading it back must return the typed UTF-8.
  for (const duetto::test::TextSample& sample : duetto::test::textSamples()) {
    SCOPED_TRACE(sample.name);
    const UserDetailsValues typed{sample.utf8, "Engineer", sample.utf8 + " Ltd", "Bob"};
    settings().SaveUserDetails(typed);
    const std::vector<std::string> lines = splitCrLf(read("userSettings.ini"));
    // lines[1] is the userName line because CreateDefaultSettings put the User section first.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "userName=" + std::string(sample.enciphered));
    EXPECT_EQ(load().details, typed);
  }
}

TEST_F(SettingsFileTest, PlacementIsWrittenAsTheFiveKeysInOrder) {
  settings().CreateDefaultSettings();
  const std::string defaults = read("userSettings.ini");
  // Fields not set here keep their defaults, which the expected text shows as Flags=0,
  // PixelsPerInch=96 and Color=16777215.
  WindowPlacement placement;
  placement.showState = ShowState::kMaximized;
  placement.normalRect = {100, 50, 700, 500};
  settings().SaveWindowPlacement(placement);
  // The window section is appended after the defaults with its five keys in a fixed order. ShowCmd
  // is 3 for maximized, and NormalPos lists the rectangle's four values.
  EXPECT_EQ(read("userSettings.ini"),
            defaults +
                "[TMainForm]\r\nFlags=0\r\nShowCmd=3\r\nNormalPos=100,50,700,500\r\n"
                "PixelsPerInch=96\r\nColor=16777215\r\n");

  placement.showState = ShowState::kMinimized;
  placement.normalRect = {-8, -8, 1288, 1000};
  // A second save rewrites the same section instead of adding another; minimized is stored as 2,
  // and negative coordinates keep their signs.
  settings().SaveWindowPlacement(placement);  // replaced in place
  EXPECT_EQ(read("userSettings.ini"),
            defaults +
                "[TMainForm]\r\nFlags=0\r\nShowCmd=2\r\nNormalPos=-8,-8,1288,1000\r\n"
                "PixelsPerInch=96\r\nColor=16777215\r\n");
}

TEST_F(SettingsFileTest, PlacementWrittenAt96IsIgnoredAt120AndRestoredAt96) {
  WindowPlacement placement;
  placement.normalRect = {100, 50, 700, 500};
  // Saved into a folder with no settings file yet; the default showState reads back as normal.
  settings().SaveWindowPlacement(placement);

  CurrentWindow at120;
  at120.pixelsPerInch = 120;
  // A stored PixelsPerInch that differs from the current one makes the whole placement ignored.
  EXPECT_FALSE(settings().RestoreWindowPlacement(at120).restore);

  // At 96 the stored rectangle is used as it stands: width 700 - 100 = 600, height 500 - 50 = 450.
  const PlacementRestore plan = settings().RestoreWindowPlacement(CurrentWindow{});
  EXPECT_TRUE(plan.restore);
  EXPECT_TRUE(plan.stopCentring);
  ASSERT_TRUE(plan.applyRect);
  EXPECT_EQ(plan.normalRect, (PlacementRect{100, 50, 700, 500}));
  EXPECT_EQ(plan.normalRect.width(), 600);
  EXPECT_EQ(plan.normalRect.height(), 450);
  EXPECT_EQ(plan.showState, ShowState::kNormal);
}

// One row of the parameterised test: the text placed under the window section header, whether the
// current window can be resized, and the expected plan.
struct RestoreCase {
  const char* name;
  std::string section;  // body of [TMainForm]
  bool resizable;
  PlacementRestore expected;
};

// Test listings show the case's name instead of the struct's raw bytes.
void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class PlacementRestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(PlacementRestoreTest, FollowsTheStoredValues) {
  const IniFile ini = IniFile::FromText("[TMainForm]\r\n" + GetParam().section);
  // The current window is 800 by 600 at left 10, top 20, so its corners are 10,20 and 810,620, and
  // 96 pixels per inch matches the stored default.
  CurrentWindow current{10, 20, 800, 600, 96, 0, GetParam().resizable};
  const PlacementRestore plan = planPlacementRestore(ini, current);
  const PlacementRestore& want = GetParam().expected;
  EXPECT_EQ(plan.restore, want.restore);
  EXPECT_EQ(plan.stopCentring, want.stopCentring);
  EXPECT_EQ(plan.applyRect, want.applyRect);
  // The rectangle is compared only when it is to be applied; otherwise its value does not matter.
  if (want.applyRect) {
    EXPECT_EQ(plan.normalRect, want.normalRect);
  }
  EXPECT_EQ(plan.flags, want.flags);
  EXPECT_EQ(plan.showState, want.showState);
}

// Short names keep each row below on one line.
constexpr auto kNormal = ShowState::kNormal;
constexpr auto kMin = ShowState::kMinimized;
constexpr auto kMax = ShowState::kMaximized;

// Rows read as restore, stopCentring, applyRect, rectangle, flags, show state; an empty plan means
// nothing is restored. With abc,5 only top 5 is read, so left, right and bottom come from the
// current 10, 810 and 620. A fixed-size window keeps 800 by 600 from the stored corner: 100 + 800
// = 900, 50 + 600 = 650. At int's largest left, or with zero width, the rectangle is not applied,
// yet the show state still is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementRestoreTest,
    ::testing::Values(
        RestoreCase{"NoNormalPosRestoresNothing", "ShowCmd=3\r\nPixelsPerInch=96\r\n", true, {}},
        RestoreCase{"EmptyNormalPosRestoresNothing", "NormalPos=\r\nShowCmd=3\r\n", true, {}},
        RestoreCase{"OtherDpiRestoresNothing", "NormalPos=1,2,3,4\r\nPixelsPerInch=144\r\n", true, {}},
        RestoreCase{"MissingDpiMeansCurrent",
                    "NormalPos=1,2,300,400\r\nShowCmd=1\r\n",
                    true,
                    {true, true, true, {1, 2, 300, 400}, 0, kNormal}},
        RestoreCase{"RunsOfCommasAreOneSeparator",
                    "NormalPos=,,100,,,50,700,,500,\r\n",
                    true,
                    {true, true, true, {100, 50, 700, 500}, 0, kNormal}},
        RestoreCase{"BadOrMissingFieldsFallBackToCurrent",
                    "NormalPos=abc,5\r\n",
                    true,
                    {true, true, true, {10, 5, 810, 620}, 0, kNormal}},
        RestoreCase{"FixedSizeWindowKeepsItsSize",
                    "NormalPos=100,50,700,500\r\n",
                    false,
                    {true, true, true, {100, 50, 900, 650}, 0, kNormal}},
        RestoreCase{"FixedSizeWindowAtTheLargestLeftIsNotApplied",
                    "NormalPos=2147483647,2147483647,0,0\r\n",
                    false,
                    {true, true, false, {}, 0, kNormal}},
        RestoreCase{"EmptyRectangleIsNotApplied",
                    "NormalPos=500,0,500,300\r\nShowCmd=3\r\n",
                    true,
                    {true, true, false, {}, 0, kMax}},
        RestoreCase{"FlagsReadWhenNumeric",
                    "Flags=2\r\nNormalPos=0,0,10,10\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 2, kNormal}},
        RestoreCase{"FlagsKeptWhenNotNumeric",
                    "Flags=x\r\nNormalPos=0,0,10,10\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 0, kNormal}},
        RestoreCase{"ShowCmd2Minimises",
                    "NormalPos=0,0,10,10\r\nShowCmd=2\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 0, kMin}},
        RestoreCase{"ShowCmd6Minimises",
                    "NormalPos=0,0,10,10\r\nShowCmd=6\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 0, kMin}},
        RestoreCase{"ShowCmd3Maximises",
                    "NormalPos=0,0,10,10\r\nShowCmd=3\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 0, kMax}},
        RestoreCase{"OtherShowCmdIsNormal",
                    "NormalPos=0,0,10,10\r\nShowCmd=junk\r\n",
                    true,
                    {true, true, true, {0, 0, 10, 10}, 0, kNormal}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duetto::workbook

namespace duetto::workbook {
namespace {

// width and height are right minus left and bottom minus top, held at int's limits. For example,
// 2000000000 - (-2000000000) would be 4000000000, above int's maximum, so it becomes the maximum;
// the reversed corners give the minimum.
TEST(PlacementRect, SizeOfExtremeCornersIsClampedNotOverflowed) {
  struct Case {
    PlacementRect rect;
    int width;
    int height;
  };
  const Case cases[] = {
      {{100, 50, 700, 500}, 600, 450},
      {{-2000000000, 0, 2000000000, 10}, std::numeric_limits<int>::max(), 10},
      {{2000000000, 10, -2000000000, 0}, std::numeric_limits<int>::min(), -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rect.width(), c.width);
    EXPECT_EQ(c.rect.height(), c.height);
  }
}

}  // namespace
}  // namespace duetto::workbook
