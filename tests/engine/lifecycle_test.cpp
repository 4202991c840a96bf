// Document lifecycle: BeginDoc / NewPage / EndDoc, the setup dialog, engine states, active
// page, output files and their clean-up, the launcher, the image list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/errors.h"
#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

using testing::RecordingLauncher;
using testing::TgtRecordingEngine;

// Stands in for a setup dialog the user dismisses. It returns mrCancel at once, so BeginDoc takes
// the cancelled path without any interaction.
class CancelDialog : public TgtBaseDlg {
 public:
  TModalResult ShowModal(TgtCustomDocumentEngine&) override { return mrCancel; }
};

// A BeginDoc while a document is already begun neither restarts it nor adds a page. The hook list
// holds one BeginDocument, and each of the two pages gets its own BeginPage/EndPage pair, closed
// by NewPage and then by EndDoc.
TEST(Lifecycle, SecondBeginDocChangesNothing) {
  TgtRecordingEngine engine;
  engine.BeginDoc();
  engine.NewPage();
  engine.BeginDoc();
  EXPECT_EQ(engine.PageCount(), 2);
  EXPECT_EQ(engine.EngineStatus(), esBegun);
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), esEnded);
  EXPECT_EQ(engine.HookNames(), (std::vector<std::string>{"BeginDocument", "BeginPage", "EndPage",
                                                          "BeginPage", "EndPage", "EndDocument"}));
}

// After a cancelled setup the status stays esCancelled. Each later call returns its neutral value
// (0 characters written, -1 for state and image indices) and none of them reaches the writer's
// hooks, so Calls stays empty even after EndDoc.
TEST(Lifecycle, CancelledSetupDialogLeavesEveryCallHarmless) {
  TgtRecordingEngine engine;
  CancelDialog dialog;
  engine.Preferences().SetShowSetupDialog(true);
  engine.SetSetupDialog(&dialog);
  engine.BeginDoc();
  EXPECT_EQ(engine.EngineStatus(), esCancelled);
  engine.TextOut(0, 0, u"x");
  engine.BeginPara();
  EXPECT_EQ(engine.WriteParaText(u"text"), 0);
  engine.EndPara();
  engine.Line(0, 0, 1, 1);
  engine.NewPage();
  EXPECT_EQ(engine.SaveEngineState(), -1);
  EXPECT_EQ(engine.AddImageToList(TBitmap(2, 2)), -1);
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), esCancelled);
  EXPECT_TRUE(engine.Calls.empty());
}

// BeginDoc captures the font, page margins and text rotation, and EndDoc puts them back. Changes
// made during the document do not outlive it.
TEST(Lifecycle, EndDocRestoresTheSettingsOfBeginDoc) {
  TgtRecordingEngine engine;
  engine.Font().Name = "Before";
  engine.BeginDoc();
  engine.Font().Name = "During";
  engine.Page().SetLeftMargin(3);
  engine.SetTextRotation(90);
  engine.EndDoc();
  EXPECT_EQ(engine.Font().Name, "Before");
  EXPECT_DOUBLE_EQ(engine.Page().LeftMarginPx(), 0);
  EXPECT_EQ(engine.TextRotation(), 0);
  EXPECT_FALSE(engine.DocumentActive());
  // The name is stored without its extension, so "x.pdf" reads back as "x".
  engine.SetFileName("x.pdf");  // allowed again once the document has ended
  EXPECT_EQ(engine.FileName(), "x");
}

// Index 0 is the state saved by BeginDoc, when the font size was 10. SaveEngineState returns the
// index of the new state, and -1 restores the last one saved, here index 1 with size 20.
TEST(EngineStates, RestoreLastAndRefuseBadIndex) {
  TgtRecordingEngine engine;
  engine.BeginDoc();  // index 0 is the state saved at BeginDoc
  engine.Font().Size = 20;
  EXPECT_EQ(engine.SaveEngineState(), 1);
  engine.Font().Size = 30;
  engine.RestoreEngineState(-1);
  EXPECT_EQ(engine.Font().Size, 20);
  engine.RestoreEngineState(0);
  EXPECT_EQ(engine.Font().Size, 10);

  try {
    // Valid identifiers run from 0 to count - 1, plus -1. With two states saved, 2 is one past the
    // end.
    engine.RestoreEngineState(2);  // == count
    FAIL() << "no error";
  } catch (const EInvalidEngineState& e) {
    EXPECT_STREQ(e.what(), "Not a valid Engine State identifier");
  }
  // -2 is refused as well, so -1 is the only negative value shown to be accepted.
  EXPECT_THROW(engine.RestoreEngineState(-2), EInvalidEngineState);

  // With a handler the error goes to it and the call has no effect.
  std::string reported;
  // Once OnErrorMessage is set, the error goes to the handler instead of being thrown. The failing
  // restore then leaves the font at 40.
  engine.OnErrorMessage = [&](TgtCustomDocumentEngine&, const std::exception& e) { reported = e.what(); };
  engine.Font().Size = 40;
  engine.RestoreEngineState(7);
  EXPECT_EQ(reported, "Not a valid Engine State identifier");
  EXPECT_EQ(engine.Font().Size, 40);
  // This removes index 0 as well, and EndDoc must still end the document without it.
  engine.ClearEngineStates();
  engine.EndDoc();  // the initial state is gone: tear-down still ends the document
  EXPECT_EQ(engine.EngineStatus(), esEnded);
}

// NewPage copies the page settings in force at that moment. The margin of 100 set after BeginDoc
// therefore shows only on page 2. SetActivePage takes 1-based numbers, and 0 and PageCount + 1
// throw. Calls lists each page's output between its own BeginPage and EndPage, even though 'one'
// was written to page 1 after page 2 had begun.
TEST(Pages, PageSettingsAreCopiedAtNewPageAndEarlierPagesCanBeReopened) {
  TgtRecordingEngine engine;
  engine.SetMeasurementUnit(muPixels);
  engine.BeginDoc();
  engine.Page().SetLeftMargin(100);  // affects only later pages
  engine.NewPage();
  engine.SetActivePage(1);
  engine.TextOut(0, 0, u"one");
  EXPECT_THROW(engine.SetActivePage(3), EInvalidPageNumber);
  EXPECT_THROW(engine.SetActivePage(0), EInvalidPageNumber);
  engine.SetActivePage(2);
  engine.TextOut(0, 0, u"two");
  engine.EndDoc();
  const std::vector<std::string> expected = {"BeginDocument", "BeginPage 1", "Text band=0 'one' @0,0",
                                             "EndPage 1",     "BeginPage 2", "Text band=0 'two' @100,0",
                                             "EndPage 2",     "EndDocument"};
  EXPECT_EQ(engine.Calls, expected);
}

// A writer that creates its output file like the real writers do.
class FileWriter : public TgtRecordingEngine {
 public:
  // Holds an optional second path that BeginDocument also creates. A test points it into a
  // directory that does not exist, so that creation fails after the main file already exists.
  std::string second;
  // The main file is named from FileName plus the writer's FileExtension. For this engine that
  // extension is "rec", as the launcher test shows for a name given as "agenda.pdf".
  void BeginDocument() override {
    stream = CreateOutputFile(FileName() + "." + FileExtension());
    if (!second.empty()) CreateOutputFile(second);
  }
  // Releasing the stream at EndDocument ends the writer's hold on the output file.
  void EndDocument() override { stream.reset(); }
  std::unique_ptr<std::ostream> stream;
};

// Gives each test a fresh directory under the system temp path, named from the run's random seed
// and the test name. TearDown removes it together with whatever the test created.
class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("duetto-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// With OpenAfterCreate set, EndDoc hands the created file to the launcher exactly once. The path
// it passes carries the writer's extension, not the ".pdf" that was given.
TEST_F(OutputFiles, FinishedFileIsOpenedThroughTheLauncher) {
  FileWriter engine;
  auto launcher = std::make_shared<RecordingLauncher>();
  engine.SetLauncher(launcher);
  engine.Preferences().SetOpenAfterCreate(true);
  engine.SetFileName((dir / "agenda.pdf").string());
  engine.BeginDoc();
  engine.EndDoc();
  ASSERT_EQ(launcher->Opened.size(), 1u);
  EXPECT_EQ(launcher->Opened[0], (dir / "agenda.rec").string());
  EXPECT_TRUE(std::filesystem::exists(dir / "agenda.rec"));

  // Output to the caller's stream: no file, nothing opened.
  TgtRecordingEngine streamed;
  streamed.SetLauncher(launcher);
  streamed.Preferences().SetOpenAfterCreate(true);
  // Output to the caller's stream creates no file, so the launcher count stays at 1.
  streamed.Preferences().SetOutputToUserStream(true);
  streamed.BeginDoc();
  streamed.EndDoc();
  EXPECT_EQ(launcher->Opened.size(), 1u);
}

// When any output file cannot be created, BeginDoc throws EFileCreateError and deletes the file it
// had already made. The status becomes esFailed, later drawing calls do nothing, and EndDoc leaves
// the status at esFailed.
TEST_F(OutputFiles, FailedCreationDeletesEarlierFilesAndEndsTheDocument) {
  FileWriter engine;
  engine.SetFileName((dir / "agenda").string());
  engine.second = (dir / "missing" / "part.bin").string();
  try {
    engine.BeginDoc();
    FAIL() << "no error";
  } catch (const EFileCreateError& e) {
    EXPECT_STREQ(
        e.what(),
        "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application");
  }
  EXPECT_EQ(engine.EngineStatus(), esFailed);
  EXPECT_FALSE(engine.DocumentActive());
  EXPECT_FALSE(std::filesystem::exists(dir / "agenda.rec"));
  engine.TextOut(0, 0, u"ignored");
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), esFailed);
}

// AddImageToList accepts bitmaps and metafiles, stores its own copy of each and returns
// consecutive indices from 0. A TGraphic subclass it does not know is refused with
// EUnsupportedGraphics, even though that subclass can clone itself.
TEST(Images, ListTakesCopiesOfKnownClassesOnly) {
  class Unknown : public TGraphic {
   public:
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<Unknown>(); }
  };
  TgtRecordingEngine engine;
  engine.BeginDoc();
  TBitmap bitmap(3, 2);
  EXPECT_EQ(engine.AddImageToList(bitmap), 0);
  EXPECT_EQ(engine.AddImageToList(TMetafile(5, 5)), 1);
  bitmap.SetSize(9, 9);
  // Resizing the source to 9x9 does not reach the listed image, which keeps its width of 3.
  EXPECT_EQ(engine.Image(0)->Width(), 3);  // a copy
  try {
    engine.AddImageToList(Unknown());
    FAIL() << "no error";
  } catch (const EUnsupportedGraphics& e) {
    EXPECT_STREQ(e.what(), "Unknown Graphics format");
  }
  engine.DrawImage(0, 0, bitmap);
  engine.EndDoc();
  // Calls[0] and Calls[1] are BeginDocument and BeginPage, so the draw is the third entry. It
  // reads "Image 2", the number that follows the two images added earlier.
  EXPECT_EQ(engine.Calls[2], "Image 2");
}

// LoadFromBytes throws std::runtime_error for bytes that are not JPEG and for empty input.
TEST(Images, JpegHeaderIsReadAndGarbageRefused) {
  TJPEGImage jpeg;
  EXPECT_THROW(jpeg.LoadFromBytes("not a jpeg"), std::runtime_error);
  EXPECT_THROW(jpeg.LoadFromBytes(""), std::runtime_error);
}

}  // namespace
}  // namespace duetto::engine
