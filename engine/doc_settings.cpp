// The shared settings component.
#include "engine/doc_settings.h"

#include <algorithm>

namespace duetto::engine {

// Registers this object as the owner of the page settings and preferences it holds. Their setters
// can then report changes back through PagePushed and PreferencesPushed.
TgtDocSettings::TgtDocSettings() {
  page_.SetDocOwner(this);
  preferences_.SetDocOwner(this);
}

TgtDocSettings::~TgtDocSettings() {
  // Iterates over a copy. Each SetSettings(nullptr) calls Detach, which erases that engine from
  // engines_ and would invalidate iteration over the live vector.
  const auto engines = engines_;
  for (auto* engine : engines) engine->SetSettings(nullptr);
}

void TgtDocSettings::Attach(TgtCustomDocumentEngine* engine) {
  // Attaching an engine twice leaves a single entry, so a push reaches each engine once.
  if (std::find(engines_.begin(), engines_.end(), engine) == engines_.end()) engines_.push_back(engine);
}

void TgtDocSettings::Detach(TgtCustomDocumentEngine* engine) {
  // Removes every occurrence. Detaching an engine that was never attached changes nothing.
  engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
}

void TgtDocSettings::PagePushed(const TgtPageSettings& oldValue, const TgtPageSettings& newValue) {
  for (auto* engine : engines_) {
    TgtPageSettings& page = engine->Page();
    auto push = [](auto& mine, const auto& before, const auto& after) {
      // A field is pushed only if the push changed it and the engine still had the shared old
      // value. With an old top margin of 1 and a new one of 2, an engine at 1 moves to 2. An
      // engine set to 1.5 keeps its own value. If old and new are equal, nothing is touched.
      if (before != after && mine == before) mine = after;
    };
    push(page.paperSize_, oldValue.paperSize_, newValue.paperSize_);
    push(page.orientation_, oldValue.orientation_, newValue.orientation_);
    push(page.width_, oldValue.width_, newValue.width_);
    push(page.height_, oldValue.height_, newValue.height_);
    push(page.leftMargin_, oldValue.leftMargin_, newValue.leftMargin_);
    push(page.topMargin_, oldValue.topMargin_, newValue.topMargin_);
    push(page.rightMargin_, oldValue.rightMargin_, newValue.rightMargin_);
    push(page.bottomMargin_, oldValue.bottomMargin_, newValue.bottomMargin_);
    push(page.headerHeight_, oldValue.headerHeight_, newValue.headerHeight_);
    push(page.footerHeight_, oldValue.footerHeight_, newValue.footerHeight_);
    push(page.binNumber_, oldValue.binNumber_, newValue.binNumber_);
  }
}

void TgtDocSettings::PreferencesPushed(const TgtPreferences& oldValue, const TgtPreferences& newValue) {
  for (auto* engine : engines_) {
    TgtPreferences& prefs = engine->Preferences();
    // The same rule as for page settings, applied to each of the six preference flags.
    auto push = [](bool& mine, bool before, bool after) {
      if (before != after && mine == before) mine = after;
    };
    push(prefs.processAfterEachPage_, oldValue.processAfterEachPage_, newValue.processAfterEachPage_);
    push(prefs.outputToUserStream_, oldValue.outputToUserStream_, newValue.outputToUserStream_);
    push(prefs.openAfterCreate_, oldValue.openAfterCreate_, newValue.openAfterCreate_);
    push(prefs.emailAfterCreate_, oldValue.emailAfterCreate_, newValue.emailAfterCreate_);
    push(prefs.showSetupDialog_, oldValue.showSetupDialog_, newValue.showSetupDialog_);
    push(prefs.calculateVariables_, oldValue.calculateVariables_, newValue.calculateVariables_);
  }
}

}  // namespace duetto::engine
