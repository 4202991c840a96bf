// The main window's question position and Next/Previous enabled state.

#include "app/core/navigation.h"

namespace duetto::workbook {

TSaveAnswerSteps saveAnswerSteps(bool modified, bool ask, bool confirmSaveChecked) {
  TSaveAnswerSteps steps;
  if (!modified) return steps;  // only the modified panel is refreshed
  steps.askUser = ask && confirmSaveChecked;
  steps.write = true;
  steps.focusNext = true;
  return steps;
}

void TQuestionNavigator::SetQuestionList(int listSize, int questionCount) {
  listSize_ = listSize;
  count_ = questionCount;
}

std::string TQuestionNavigator::positionText() const {
  return " Question " + std::to_string(current_) + " of " + std::to_string(count_);
}

void TQuestionNavigator::UpdateNavigation() {
  if (listSize_ > current_) nextEnabled_ = true;  // never disabled here
  previousEnabled_ = current_ > 1;
}

bool TQuestionNavigator::Next() {
  bool moved = false;
  ++current_;
  if (listSize_ >= current_) {
    moved = true;
    UpdateNavigation();
  } else {
    --current_;
  }
  if (listSize_ == current_) nextEnabled_ = false;
  return moved;
}

bool TQuestionNavigator::Previous() {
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

int TQuestionNavigator::questionIndex() const {
  return (current_ >= 1 && current_ <= listSize_) ? current_ - 1 : -1;
}

}  // namespace duetto::workbook
