// Question navigation: the status text and the enabled state of Next and Previous.

#include "app/core/navigation.h"

#include <gtest/gtest.h>

namespace duetto::workbook {
namespace {

// StartSession: question 1, then UpdateNavigation.
QuestionNavigator startSession(int listSize) {
  // Mirrors the start of a session: load a list of listSize questions, go to the first, then
  // refresh the enabled states. The navigation tests below start here, and the reload test repeats
  // these three calls.
  QuestionNavigator nav;
  nav.SetQuestionList(listSize, listSize);
  nav.GoToFirst();
  nav.UpdateNavigation();
  return nav;
}

TEST(NavigationTest, WalksThroughTenQuestionsAndBack) {
  QuestionNavigator nav = startSession(10);
  // The status text keeps its leading space, and the comparison is byte for byte.
  EXPECT_EQ(nav.positionText(), " Question 1 of 10");
  EXPECT_TRUE(nav.nextEnabled());
  EXPECT_FALSE(nav.previousEnabled());

  // Each pass presses Next once. At expected 10 the zero-based questionIndex is 9 and Next turns
  // off, since no later question exists.
  for (int expected = 2; expected <= 10; ++expected) {
    ASSERT_TRUE(nav.Next());
    EXPECT_EQ(nav.positionText(), " Question " + std::to_string(expected) + " of 10");
    EXPECT_EQ(nav.questionIndex(), expected - 1);
    EXPECT_TRUE(nav.previousEnabled());
    EXPECT_EQ(nav.nextEnabled(), expected < 10);
  }
  EXPECT_FALSE(nav.Next());  // stays on the last question
  EXPECT_EQ(nav.currentQuestion(), 10);

  // Going back from 10 lands on 9, so the loop continues from 8 down to 1, where Previous turns
  // off.
  ASSERT_TRUE(nav.Previous());
  EXPECT_TRUE(nav.nextEnabled());  // a later question exists again
  for (int expected = 8; expected >= 1; --expected) {
    ASSERT_TRUE(nav.Previous());
    EXPECT_EQ(nav.currentQuestion(), expected);
    EXPECT_EQ(nav.previousEnabled(), expected > 1);
  }
  EXPECT_FALSE(nav.Previous());
  EXPECT_EQ(nav.positionText(), " Question 1 of 10");
}

// With one question, UpdateNavigation still leaves Next on; only the failed press switches it off.
TEST(NavigationTest, OneQuestionKeepsNextEnabledUntilItIsPressed) {
  QuestionNavigator nav = startSession(1);
  EXPECT_TRUE(nav.nextEnabled());
  EXPECT_FALSE(nav.previousEnabled());
  EXPECT_FALSE(nav.Next());
  EXPECT_EQ(nav.currentQuestion(), 1);
  EXPECT_FALSE(nav.nextEnabled());
  nav.UpdateNavigation();  // never re-enables without a later question
  EXPECT_FALSE(nav.nextEnabled());
}

// With an empty list the position stays at 1 while questionIndex is -1. The failed Next leaves
// Next enabled, unlike the one-question case.
TEST(NavigationTest, EmptyListShowsQuestionOneOfZeroAndNextGoesNowhere) {
  QuestionNavigator nav = startSession(0);
  EXPECT_EQ(nav.positionText(), " Question 1 of 0");
  EXPECT_EQ(nav.questionIndex(), -1);
  EXPECT_FALSE(nav.Next());
  EXPECT_EQ(nav.currentQuestion(), 1);
  EXPECT_TRUE(nav.nextEnabled());
  EXPECT_FALSE(nav.Previous());
  EXPECT_FALSE(nav.previousEnabled());
}

TEST(NavigationTest, ReloadedShorterListReturnsToQuestionOne) {
  QuestionNavigator nav = startSession(10);
  // Nine presses reach question 10, so the reload starts from the far end of the old list.
  for (int i = 0; i < 9; ++i) nav.Next();
  nav.SetQuestionList(3, 3);  // after Edit Questions
  nav.GoToFirst();
  nav.UpdateNavigation();
  EXPECT_EQ(nav.positionText(), " Question 1 of 3");
  EXPECT_TRUE(nav.nextEnabled());
  EXPECT_FALSE(nav.previousEnabled());
}

TEST(SaveAnswerStepsTest, AsksOnlyForImplicitSavesWithConfirmSaveChecked) {
  struct Case {
    bool modified, ask, confirm;
    SaveAnswerSteps steps;
  };
  // Each row is modified, ask and confirm, then the expected askUser, write and focusNext. Only
  // all three true asks the user, and any modified answer is written and moves focus on.
  const Case cases[] = {
      {false, true, true, {false, false, false}},  // unmodified: nothing but the panel
      {false, false, false, {false, false, false}},
      {true, true, true, {true, true, true}},    // Next/Previous/closing, Confirm Save on
      {true, true, false, {false, true, true}},  // Confirm Save off: write without asking
      {true, false, true, {false, true, true}},  // File/Save never asks
  };
  for (const Case& c : cases) {
    const SaveAnswerSteps steps = saveAnswerSteps(c.modified, c.ask, c.confirm);
    SCOPED_TRACE(testing::Message() << c.modified << c.ask << c.confirm);
    EXPECT_EQ(steps.askUser, c.steps.askUser);
    EXPECT_EQ(steps.write, c.steps.write);
    EXPECT_EQ(steps.focusNext, c.steps.focusNext);
  }
  EXPECT_EQ(modifiedPanelText(true), " Modified");
  EXPECT_EQ(modifiedPanelText(false), "");
}

}  // namespace
}  // namespace duetto::workbook
