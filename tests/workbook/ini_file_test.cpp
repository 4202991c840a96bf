// IniFile: reading with case-insensitive names, and writes that change only what they must.

#include "app/core/ini_file.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace duetto::workbook {
namespace {

// One write case: the text before, the single write to make, and the exact text expected after;
// `name` becomes the test's own name through the lambda at the instantiation.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Working from text alone keeps the disk out of it, and comparing Text() byte for byte proves that
// every line the write did not touch keeps its breaks, spacing and comments.
TEST_P(IniWriteTest, ChangesOnlyWhatItMust) {
  IniFile ini = IniFile::FromText(GetParam().before);
  ini.WriteString(GetParam().section, GetParam().key, GetParam().value);
  EXPECT_EQ(ini.Text(), GetParam().after);
}

// As the expected texts show, a replaced value keeps the key's spelling and the blanks before "=",
// but the new value follows "=" directly. A new key goes after the last entry of the first
// matching section, ahead of any blank line. A missing final break is added first, and lines the
// writer adds end in "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplaceInPlaceMatchingAnyCase", "[Settings]\r\nConfirmSave = yes\r\nother=1\r\n",
                  "settings", "confirmSave", "no", "[Settings]\r\nConfirmSave =no\r\nother=1\r\n"},
        WriteCase{"AppendKeyAtEndOfItsSection", "[User]\r\na=1\r\n\r\n[Settings]\r\nb=2\r\n", "User", "c",
                  "3", "[User]\r\na=1\r\nc=3\r\n\r\n[Settings]\r\nb=2\r\n"},
        WriteCase{"AppendKeyToLastSectionWithoutFinalBreak", "[Settings]\r\nb=2", "Settings", "c", "3",
                  "[Settings]\r\nb=2\r\nc=3\r\n"},
        WriteCase{"AppendKeyToEmptySectionHeaderOnly", "[TMainForm]", "TMainForm", "Flags", "0",
                  "[TMainForm]\r\nFlags=0\r\n"},
        WriteCase{"AppendSectionToEmptyFile", "", "TMainForm", "Flags", "0", "[TMainForm]\r\nFlags=0\r\n"},
        WriteCase{"AppendSectionAfterMissingFinalBreak", "[User]\r\na=1", "Settings", "confirmSave", "yes",
                  "[User]\r\na=1\r\n[Settings]\r\nconfirmSave=yes\r\n"},
        WriteCase{"OtherLinesKeepTheirOwnBreaksAndComments", "; note\n[User]\na=1\r\n# hash\rb=2\n", "user",
                  "B", "x", "; note\n[User]\na=1\r\n# hash\rb=x\n"},
        WriteCase{"FirstOfDuplicateSectionsAndKeys", "[S]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n", "S", "k", "9",
                  "[S]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[S]\r\n;k=1\r\n", "S", "k", "2", "[S]\r\n;k=1\r\nk=2\r\n"},
        WriteCase{"EmptyValue", "[S]\r\nk=1\r\n", "S", "k", "", "[S]\r\nk=\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Section and key names are trimmed and matched in any case. A value loses only the blanks around
// it, so "  abc= \t" reads "abc=". Only the first matching section is searched and the first
// matching key wins. The comment line before any section is not read as a key of the section named
// "".
TEST(IniReadTest, NamesMatchInAnyCaseAndBlanksAroundAreIgnored) {
  const IniFile ini = IniFile::FromText(
      "; comment=1\r\n[ User ]\r\n  UserName =  abc= \t\r\nempty=\r\nnot an entry\r\n"
      "[settings]\nconfirmSave=Yes\nconfirmSave=no\n[User]\nlineManager=second section\n");
  EXPECT_TRUE(ini.SectionExists("user"));
  EXPECT_FALSE(ini.SectionExists("TMainForm"));
  EXPECT_EQ(ini.ReadString("USER", "username", "d"), "abc=");
  EXPECT_TRUE(ini.ValueExists("User", "empty"));
  EXPECT_EQ(ini.ReadString("User", "empty", "d"), "");
  EXPECT_EQ(ini.ReadString("User", "jobTitle", "d"), "d");
  EXPECT_EQ(ini.ReadString("Settings", "confirmSave", "d"), "Yes");  // first of duplicates
  EXPECT_EQ(ini.ReadString("User", "lineManager", "d"), "d");        // first section only
  EXPECT_EQ(ini.ReadString("", "comment", "d"), "d");
}

// A value counts only as one optional sign followed by decimal digits, with blanks around trimmed.
// Letters, hex, an empty value, doubled or lone signs, and a number too large to fit all give the
// default 7.
TEST(IniReadTest, IntegersFallBackToTheDefaultUnlessWhollyDecimal) {
  const IniFile ini = IniFile::FromText(
      "[N]\r\na= 12 \r\nb=+3\r\nc=-4\r\nd=12a\r\ne=\r\nf=99999999999\r\ng=0x10\r\nh=+-5\r\n"
      "i=--5\r\nj=+\r\n");
  const std::vector<std::pair<const char*, int>> cases{{"a", 12}, {"b", 3}, {"c", -4},     {"d", 7},
                                                       {"e", 7},  {"f", 7}, {"g", 7},      {"h", 7},
                                                       {"i", 7},  {"j", 7}, {"missing", 7}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(ini.ReadInteger("N", key, 7), expected) << key;
}

class IniFileOnDiskTest : public test::TempFolderTest {};

// A missing file reads as empty, so the default comes back. Save then writes the file with "\r\n"
// endings, and a fresh IniFile reads the value back under lower-case names.
TEST_F(IniFileOnDiskTest, MissingFileReadsEmptyAndSaveWritesIt) {
  IniFile ini(file("userSettings.ini"));
  EXPECT_EQ(ini.ReadString("Settings", "confirmSave", "yes"), "yes");
  ini.WriteInteger("TMainForm", "Color", 16777215);
  ini.Save();
  EXPECT_EQ(read("userSettings.ini"), "[TMainForm]\r\nColor=16777215\r\n");
  EXPECT_EQ(IniFile(file("userSettings.ini")).ReadInteger("tmainform", "color", 0), 16777215);
}

}  // namespace
}  // namespace duetto::workbook
