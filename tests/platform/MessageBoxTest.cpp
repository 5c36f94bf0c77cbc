/*
 * Checks how message boxes are answered when nobody can press a button, and how the program is
 * ended. The answer comes from a policy: the headless one returns the box's default button and
 * writes the text to standard error, while a scripted one, put in place by a guard, returns
 * prepared answers and records the boxes it was shown. Ending the program is tested once through a
 * replaced handler and once for real in a child process.
 */
#include "platform/MessageBox.h"

#include "platform/ProcessControl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using R = EMessageBoxResult;
using B = EMessageBoxButtons;

TEST(MessageBoxTest, DefaultButtonOfEachSet) {
    struct Case {
        B buttons;
        int defaultButton;
        R answer;
    };
    // The default is an index from 0 into the buttons of the set: for AbortRetryIgnore, 0 is Abort
    // and 2 is Ignore. YesNo has no button 7, so its answer falls back to Yes.
    const Case cases[] = {
        {B::AbortRetryIgnore, 2, R::Ignore}, {B::AbortRetryIgnore, 0, R::Abort}, {B::OkCancel, 0, R::Ok},
        {B::OkCancel, 1, R::Cancel},         {B::Ok, 0, R::Ok},                  {B::YesNo, 1, R::No},
        {B::YesNo, 7, R::Yes},  // out of range: the first button
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultMessageBoxAnswer({"t", "x", c.buttons, c.defaultButton}), c.answer);
}

TEST(MessageBoxTest, HeadlessBoxAnswersItsDefaultAndWritesToStandardError) {
    CHeadlessMessageBoxPolicy headless;
    ::testing::internal::CaptureStderr();
    // The percent sign checks that the text is written as it stands; used as a printf format, "%
    // w" would be read as a conversion.
    const R answer = headless.Show({"Critical error!", "\n---  100% wrong  ---", B::AbortRetryIgnore, 2});
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, R::Ignore);
    EXPECT_NE(written.find("Critical error!"), std::string::npos);
    EXPECT_NE(written.find("---  100% wrong  ---"), std::string::npos);
}

TEST(MessageBoxTest, WithoutADisplayTheGameAnswersAtOnce) {
    // Tests run with the dummy video driver or without SDL video at all.
    EXPECT_TRUE(IsHeadlessMessageBoxes());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Information", "More than 10", B::OkCancel, 0), R::Ok);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("More than 10"), std::string::npos);

    // Override priority beats a driver named in the environment, so no real display is opened
    // here.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(IsHeadlessMessageBoxes());  // the dummy driver has no display either
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Q", "Sure?", B::YesNo, 1), R::No);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Sure?"), std::string::npos);
    // SDL counts the starts of a subsystem, so this one needs its own quit or video would stay on
    // for later tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(MessageBoxTest, ScriptedPolicyAnswersInOrderAndRecords) {
    CScriptedMessageBoxPolicy scripted{R::Retry, R::Abort};
    {
        CMessageBoxPolicyGuard guard(&scripted);
        EXPECT_EQ(ShowMessageBox("one", "1", B::AbortRetryIgnore, 2), R::Retry);
        EXPECT_EQ(ShowMessageBox("two", "2", B::AbortRetryIgnore, 2), R::Abort);
        EXPECT_EQ(ShowMessageBox("three", "3", B::OkCancel, 1), R::Cancel);  // queue empty: the default
        {
            CScriptedMessageBoxPolicy inner{R::Yes};
            CMessageBoxPolicyGuard innerGuard(&inner);
            EXPECT_EQ(ShowMessageBox("four", "4", B::YesNo, 1), R::Yes);
        }
        EXPECT_EQ(ShowMessageBox("five", "5", B::Ok, 0), R::Ok);
    }
    // Box four went to the inner policy, so the outer one holds one, two, three and five, and
    // "five" sits at index 3.
    ASSERT_EQ(scripted.GetShown().size(), 4u);
    EXPECT_EQ(scripted.GetShown()[0].title, "one");
    EXPECT_EQ(scripted.GetShown()[2].buttons, B::OkCancel);
    EXPECT_EQ(scripted.GetShown()[3].title, "five");
    EXPECT_EQ(SetMessageBoxPolicy(nullptr), nullptr);  // the guards restored the display policy
}

// The handler captures nothing and hands its code over through this global. It starts at -1, which
// cannot be taken for the expected 3.
int g_endCode = -1;

TEST(ProcessControlTest, EndProgramCanBeReplacedInTests) {
    // The old handler is kept and put back, since the replacement would otherwise stay in force
    // after this test.
    const EndProgramHandler previous = SetEndProgramHandler([](int code) { g_endCode = code; });
    EndProgramNow(3);
    EXPECT_EQ(g_endCode, 3);
    SetEndProgramHandler(previous);
    BreakIntoDebugger();  // without a debugger a box's Retry must not end the program
}

TEST(ProcessControlDeathTest, EndProgramEndsAtOnce) {
    // The statement runs in a child process, so the test program itself goes on after the exit.
    EXPECT_EXIT(EndProgramNow(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
