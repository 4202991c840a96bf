// The main window's question position and Next/Previous enabled state.

#include "app/core/navigation.h"

namespace duetto::workbook {

SaveAnswerSteps saveAnswerSteps(bool modified, bool ask, bool confirmSaveChecked) {
  SaveAnswerSteps steps;
  // With nothing modified all three steps stay false.
  if (!modified) return steps;  // only the modified panel is refreshed
  // File/Save passes ask=false and so writes without a question whatever the check mark says.
  steps.askUser = ask && confirmSaveChecked;
  steps.write = true;
  steps.focusNext = true;
  return steps;
}

void QuestionNavigator::SetQuestionList(int listSize, int questionCount) {
  listSize_ = listSize;
  count_ = questionCount;
}

std::string QuestionNavigator::positionText() const {
  return " Question " + std::to_string(current_) + " of " + std::to_string(count_);
}

void QuestionNavigator::UpdateNavigation() {
  if (listSize_ > current_) nextEnabled_ = true;  // never disabled here
  previousEnabled_ = current_ > 1;
}

bool QuestionNavigator::Next() {
  bool moved = false;
  // Moves first, then undoes the move when past the list: at 3 of 3, current goes to 4 and back to
  // 3, and the call returns false.
  ++current_;
  if (listSize_ >= current_) {
    moved = true;
    UpdateNavigation();
  } else {
    --current_;
  }
  // Also runs when the move was undone, so Next is disabled while standing on the last entry.
  if (listSize_ == current_) nextEnabled_ = false;
  return moved;
}

bool QuestionNavigator::Previous() {
  bool moved = false;
  --current_;
  if (current_ >= 1) {
    moved = true;
    UpdateNavigation();
  } else {
    ++current_;
  }
  if (current_ == 1) previousEnabled_ = false;
  return moved;
}

int QuestionNavigator::questionIndex() const {
  // For example current 2 with listSize 5 gives 1, and an empty list gives -1.
  return (current_ >= 1 && current_ <= listSize_) ? current_ - 1 : -1;
}

}  // namespace duetto::workbook
