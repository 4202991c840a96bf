#include "app/core/navigation.h"

namespace duetto::workbook {
TSaveAnswerSteps saveAnswerSteps(bool, bool, bool) { return {}; }
void TQuestionNavigator::SetQuestionList(int listSize, int questionCount) { listSize_ = listSize; count_ = questionCount; }
std::string TQuestionNavigator::positionText() const { return {}; }
void TQuestionNavigator::UpdateNavigation() {}
bool TQuestionNavigator::Next() { return false; }
bool TQuestionNavigator::Previous() { return false; }
int TQuestionNavigator::questionIndex() const { return -1; }
}  // namespace duetto::workbook
