// Units, page settings and the paper table, FileName, Assign rules, shared settings.
#include <gtest/gtest.h>

#include "engine/doc_settings.h"
#include "tests/engine/support/recording_engine.h"

namespace duetto::engine {
namespace {

using testing::TgtRecordingEngine;

TEST(Units, FactorsAtNinetySixPixelsPerInch) {
  // Factors are pixels per unit, built from points: an inch is 72 points, a millimetre 2.835 and a
  // twip 0.05, each scaled by pixels per inch / 72.
  const double s = 96.0 / 72.0;
  EXPECT_DOUBLE_EQ(UnitFactor(muPixels, 96), 1.0);
  EXPECT_DOUBLE_EQ(UnitFactor(muInches, 96), 72.0 * s);
  EXPECT_DOUBLE_EQ(UnitFactor(muMM, 96), 2.835 * s);  // not 72 / 25.4
  EXPECT_DOUBLE_EQ(UnitFactor(muPoints, 96), s);
  EXPECT_DOUBLE_EQ(UnitFactor(muTwips, 96), 0.05 * s);
  EXPECT_DOUBLE_EQ(UnitFactor(muPoints, 120), 120.0 / 72.0);
}

TEST(PageSettings, A4ReadBackInMillimetres) {
  TgtRecordingEngine engine;
  engine.SetMeasurementUnit(muMM);
  TgtPageSettings& page = engine.Page();
  page.SetPaperSize(TgtPaperSize::A4);
  // The size is stored in pixels and read back through the millimetre factor: 8.3475 × 72 / 2.835
  // ≈ 212.0 and 11.8057 × 72 / 2.835 ≈ 299.83.
  EXPECT_NEAR(page.Width(), 212.0, 0.005);
  EXPECT_NEAR(page.Height(), 299.83, 0.005);
  EXPECT_DOUBLE_EQ(page.WidthPx(), 8.3475 * 96);
  EXPECT_DOUBLE_EQ(page.HeightPx(), 11.8057 * 96);

  page.SetLeftMargin(20);
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 20);
  EXPECT_DOUBLE_EQ(page.LeftMarginPx(), 20 * 2.835 * 96 / 72);

  // Changing the unit does not rescale stored values.
  engine.SetMeasurementUnit(muPixels);
  // The margin is stored as 20 × 3.78 = 75.6 pixels and is now read in pixels, so it does not come
  // back as 20.
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 20 * 2.835 * 96 / 72);
}

TEST(PageSettings, OrientationSwapsAndWidthOnlyForCustom) {
  TgtPageSettings page(96);
  page.SetPaperSize(TgtPaperSize::A3);
  EXPECT_DOUBLE_EQ(page.WidthPx(), 11.8075 * 96);
  page.SetOrientation(poLandscape);
  // Landscape swaps the A3 sides, so the 16.695-inch side becomes the width.
  EXPECT_DOUBLE_EQ(page.WidthPx(), 16.695 * 96);
  EXPECT_DOUBLE_EQ(page.HeightPx(), 11.8075 * 96);
  page.SetPaperSize(TgtPaperSize::Letter);  // landscape still applies
  // The orientation survives a paper change, so landscape Letter is 11 inches wide.
  EXPECT_DOUBLE_EQ(page.WidthPx(), 11 * 96);

  page.SetWidth(123);  // ignored: not Custom
  EXPECT_DOUBLE_EQ(page.WidthPx(), 11 * 96);
  page.SetPaperSize(TgtPaperSize::Custom);  // keeps the size as it was
  EXPECT_DOUBLE_EQ(page.WidthPx(), 11 * 96);
  page.SetWidth(123);
  EXPECT_DOUBLE_EQ(page.WidthPx(), 123);
}

TEST(PageSettings, PaperTableEntries) {
  struct Row {
    TgtPaperSize size;
    double w, h;
  };
  // Sizes are in inches, and EnvB6 is listed wider than it is high.
  for (const Row& r : {Row{TgtPaperSize::Letter, 8.5, 11}, Row{TgtPaperSize::B4, 9.9375, 14.0715},
                       Row{TgtPaperSize::EnvB6, 6.996, 4.9687}, Row{TgtPaperSize::ISOB4, 9.9375, 14.0317},
                       Row{TgtPaperSize::FanfoldStdGerman, 8.5, 13}}) {
    EXPECT_DOUBLE_EQ(PaperDimensions(r.size).Width, r.w) << static_cast<int>(r.size);
    EXPECT_DOUBLE_EQ(PaperDimensions(r.size).Height, r.h) << static_cast<int>(r.size);
  }
}

TEST(Settings, AssignDoesNotCopyTheUnitFactor) {
  TgtTextFormatting engineCopy;
  engineCopy.SetUnitFactor(UnitFactor(muMM, 96));
  engineCopy.SetLeftIndent(10);
  TgtTextFormatting itemCopy;
  // Assign copies the indent as pixels but leaves itemCopy's factor at 1, so it reads back 10 ×
  // 2.835 × 96 / 72 = 37.8.
  itemCopy.Assign(engineCopy);
  EXPECT_DOUBLE_EQ(itemCopy.UnitFactor(), 1.0);
  EXPECT_DOUBLE_EQ(itemCopy.LeftIndent(), engineCopy.LeftIndentPx());

  TgtPreferences a;
  a.SetShowSetupDialog(false);
  a.SetCalculateVariables(false);
  a.SetOpenAfterCreate(false);
  TgtPreferences b;
  b.Assign(a);  // copies the first four only
  // OpenAfterCreate follows a, while ShowSetupDialog and CalculateVariables keep b's defaults of
  // true.
  EXPECT_FALSE(b.OpenAfterCreate());
  EXPECT_TRUE(b.ShowSetupDialog());
  EXPECT_TRUE(b.CalculateVariables());
}

TEST(Engine, FileNameDropsItsExtension) {
  struct Row {
    const char* given;
    const char* stored;
  };
  // Only the last extension of the final component is removed. Dots in folder names stay, both
  // separators are recognised, and "x.tar.gz" loses only ".gz".
  for (const Row& r : {Row{"C:\\out\\agenda.pdf", "C:\\out\\agenda"}, Row{"/tmp/agenda.rtf", "/tmp/agenda"},
                       Row{"/tmp/a.b/agenda", "/tmp/a.b/agenda"}, Row{"x.tar.gz", "x.tar"},
                       Row{"noext", "noext"}, Row{"C:\\dir.d\\file", "C:\\dir.d\\file"}}) {
    TgtRecordingEngine engine;
    engine.SetFileName(r.given);
    EXPECT_EQ(engine.FileName(), r.stored) << r.given;
  }
}

TEST(Engine, DefaultsAfterCreate) {
  TgtRecordingEngine engine;
  // A new engine is idle, measures in inches and is band-relative on A4. It has a solid white
  // brush and plain-sheet preferences with active hyperlinks.
  EXPECT_EQ(engine.EngineStatus(), esIdle);
  EXPECT_EQ(engine.MeasurementUnit(), muInches);
  EXPECT_EQ(engine.ReferencePoint(), rpBand);
  EXPECT_EQ(engine.BackgroundColor(), clWhite);
  EXPECT_EQ(engine.Brush().Style, bsSolid);
  EXPECT_EQ(engine.Brush().Color, clWhite);
  EXPECT_EQ(engine.Font().Charset, DEFAULT_CHARSET);
  EXPECT_EQ(engine.Page().PaperSize(), TgtPaperSize::A4);
  EXPECT_TRUE(engine.ItemsToRender() == TgtRenderItems::All());
  EXPECT_NE(dynamic_cast<TgtPlainSheetPreferences*>(&engine.Preferences()), nullptr);
  EXPECT_TRUE(engine.PlainSheetPreferences().ActiveHyperLinks());
}

TEST(DocSettings, PushesToEnginesThatHeldTheOldValue) {
  // The shared object pushes a change only to engines whose own value still equalled the one it
  // held before.
  TgtDocSettings shared;
  TgtRecordingEngine same;
  TgtRecordingEngine changed;
  same.SetSettings(&shared);
  changed.SetSettings(&shared);
  changed.SetMeasurementUnit(muPixels);
  // 50 pixels differs from what the shared object held, so the later margin push passes this
  // engine by.
  changed.Page().SetLeftMargin(50);

  shared.Page().SetLeftMargin(48);  // the shared object holds pixels
  shared.Preferences().SetProcessAfterEachPage(true);
  EXPECT_DOUBLE_EQ(same.Page().LeftMarginPx(), 48);
  EXPECT_DOUBLE_EQ(changed.Page().LeftMarginPx(), 50);  // its own value differed: kept
  EXPECT_TRUE(same.Preferences().ProcessAfterEachPage());
  // Neither engine had changed this preference, so both take the new value.
  EXPECT_TRUE(changed.Preferences().ProcessAfterEachPage());

  {
    TgtDocSettings shortLived;
    // Destroying shortLived at the end of the block clears same's pointer to it.
    same.SetSettings(&shortLived);
  }
  EXPECT_EQ(same.Settings(), nullptr);  // cleared when the component went away
}

}  // namespace
}  // namespace duetto::engine
