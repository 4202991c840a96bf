// TgtDocSettings: an optional settings component shared by several engines. A change made
// through its page settings or preferences is pushed to every attached engine whose own
// value still equalled the old one.
#pragma once

#include <memory>
#include <vector>

#include "engine/document_engine.h"

namespace duetto::engine {

class TgtDocSettings : public TgtComponent {
 public:
  TgtDocSettings();
  ~TgtDocSettings() override;  // detaches every engine
  TgtDocSettings(const TgtDocSettings&) = delete;
  TgtDocSettings& operator=(const TgtDocSettings&) = delete;

  TColor BackgroundColor = clWhite;
  TPicture BackgroundImage;
  TgtImageDisplayType BackgroundImageDisplayType = dtCenter;
  TgtUnitType MeasurementUnit = muInches;
  TgtDocInfo DocInfo;
  TgtPageSettings& Page() { return page_; }
  TgtPreferences& Preferences() { return preferences_; }

  // Called by the engine's SetSettings.
  void Attach(TgtCustomDocumentEngine* engine);
  void Detach(TgtCustomDocumentEngine* engine);
  const std::vector<TgtCustomDocumentEngine*>& Engines() const { return engines_; }

  // Called by the owned objects' setters.
  void PagePushed(const TgtPageSettings& oldValue, const TgtPageSettings& newValue);
  void PreferencesPushed(const TgtPreferences& oldValue, const TgtPreferences& newValue);

 private:
  TgtPageSettings page_;
  TgtPreferences preferences_;
  std::vector<TgtCustomDocumentEngine*> engines_;
};

}  // namespace duetto::engine
