// QuestionNavigator: the main window's question position and the enabled state of Next and
// Previous, without widgets. The window mirrors nextEnabled()/previousEnabled() onto both the
// button and the menu item of each command, and positionText() onto status panel 0.
//
// Next's rule is deliberately one-sided: UpdateNavigation only ever enables it (when a later
// question exists) and only the Next command disables it (on reaching the last question).
// So with a one-line list Next starts enabled, and the first Next disables it.
//
// A Next or Previous command in the window runs:
//   SaveAnswer(true);                        // see saveAnswerSteps() below
//   if (nav.Next()) { ShowQuestion(); LoadAnswers(nav.currentQuestion()); }
//   UpdateModifiedPanel();  mirror nav state;
#pragma once

#include <string>
#include <string_view>

namespace duetto::workbook {

// Status panel 1 while the answer editor is modified (one leading space), else empty.
inline constexpr std::string_view kModifiedPanelText = " Modified";
inline std::string modifiedPanelText(bool modified) {
  return modified ? std::string(kModifiedPanelText) : std::string();
}

// The Confirm Save question of SaveAnswer(true): title and text (buttons Yes and No).
inline constexpr std::string_view kSaveChangesTitle = "Save Changes";
inline constexpr std::string_view kSaveChangesText = "Save changes?";

// What SaveAnswer(ask) must do, decided from the editor's modified flag, `ask` (true for the
// implicit saves of Next, Previous and closing; false for File/Save) and the Confirm Save
// check mark. The window: if askUser and the user says No, it writes nothing (flag stays
// set); otherwise if write, it writes the answer and clears the flag; then always
// UpdateModifiedPanel(); then, if focusNext, focus "Next >>" (silently nothing if disabled).
struct SaveAnswerSteps {
  bool askUser = false;
  bool write = false;
  bool focusNext = false;
};
SaveAnswerSteps saveAnswerSteps(bool modified, bool ask, bool confirmSaveChecked);

class QuestionNavigator {
 public:
  // Starts on question 1 with Next and Previous enabled (the controls' state as created),
  // no list loaded.
  QuestionNavigator() = default;

  // After LoadQuestions: `listSize` entries in questionList, `questionCount` as loaded.
  // Keeps the current question; StartSession / File/New / Edit Questions call GoToFirst().
  void SetQuestionList(int listSize, int questionCount);

  int currentQuestion() const { return current_; }
  bool nextEnabled() const { return nextEnabled_; }
  bool previousEnabled() const { return previousEnabled_; }

  // " Question <current> of <questionCount>".
  std::string positionText() const;

  // currentQuestion := 1 (no navigation update; call UpdateNavigation()).
  void GoToFirst() { current_ = 1; }

  // Status text from the counters; enables Next when listSize > current (never disables
  // it); Previous enabled exactly when current > 1.
  void UpdateNavigation();

  // Steps 2-5 of Next (after the window's SaveAnswer(true)). Returns true when the view
  // moved to a new question: the window then shows it and loads its answers. Runs
  // UpdateNavigation itself when it moved; disables Next when current equals listSize.
  bool Next();

  // Steps 2-5 of Previous. Returns true when the view moved; disables Previous at 1.
  bool Previous();

  // For the question text: the 0-based entry of questionList to show, or -1 when there is
  // no such entry (the label then keeps its text).
  int questionIndex() const;

 private:
  int listSize_ = 0;
  int count_ = 0;
  int current_ = 1;
  bool nextEnabled_ = true;
  bool previousEnabled_ = true;
};

}  // namespace duetto::workbook
