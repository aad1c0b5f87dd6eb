// The headless display's dialog answers: an answer plays the user inside the modal run of the next dialog
// from its template and no other; a dialog that never comes, or goes before its answer, is reported by its
// template, and a modal run of the wrong dialog is ended rather than left to hang.
#include "cache/clean_cache_dlg.h"
#include "game/confirm_dlg.h"
#include "platform/win32/win_api.h"
#include "unit/loop_test_support.h"
#include "unit/skin_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using skintest::timedOut;

constexpr int confirmTemplate = int(CConfirmDlg::templateNumber);
constexpr int veilTemplate = int(CCleanCacheDlg::templateNumber);
// A result no button of the dialog gives.
constexpr int answeredResult = 7;

// The fixture replaces the display's miss report with one that records, because several tests here
// provoke a miss on purpose and then compare its exact wording.
class DialogDriverTest : public skintest::DesktopTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the recorder set below is the one in force when the test
        // body starts.
        DesktopTest::SetUp();
        display.dialogMissed = [this](const std::string& why) { missed.push_back(why); };
    }

    // Reports in the order they came. Tests compare the whole list, so a second, unexpected report
    // fails them too.
    std::vector<std::string> missed;
};

TEST_F(DialogDriverTest, TheAnswerPlaysTheUserInsideTheModalRunOfTheDialogFromItsTemplate) {
    CDialog dialog(confirmTemplate, nullptr);
    std::vector<HWND> answered;
    bool visibleWhenAnswered = false;
    // The answer must be asked for before DoModalWithin, since that call does not return until the
    // modal run is over.
    display.AnswerDialog(confirmTemplate, [&](HWND window) {
        answered.push_back(window);
        visibleWhenAnswered = IsWindowVisible(window);
        EXPECT_TRUE(display.presented.count(window)) << "answered before the dialog was drawn";
        // Ending the dialog from inside the answer is what lets the modal run return. Its result,
        // 7, shows that this call ended the run and not a button or a deadline.
        dialog.EndDialog(answeredResult);
    });
    const skintest::ModalRun run = skintest::DoModalWithin(dialog);
    EXPECT_FALSE(run.expired);
    EXPECT_EQ(run.result, answeredResult);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(visibleWhenAnswered);
    EXPECT_TRUE(missed.empty());
    // An answer that has been played no longer counts as waiting.
    EXPECT_TRUE(display.DropDialogAnswers().empty());
}

TEST_F(DialogDriverTest, ADialogFromAnotherTemplateIsLeftAloneAndItsRunEndsAtTheDeadlineWithAMessage) {
    CDialog dialog(confirmTemplate, nullptr);
    bool answered = false;
    // The answer waits for the veil's template while a confirm dialog runs, so it can never match.
    // Its own limit of 300 ms is what has to end the run.
    display.AnswerDialog(
        veilTemplate, [&](HWND) { answered = true; }, std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    const skintest::ModalRun run = skintest::DoModalWithin(dialog);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(answered);
    EXPECT_FALSE(run.expired) << "the run hung until the test's own deadline";
    EXPECT_NE(run.result, timedOut);
    // Only a lower bound is checked: the run may not end early, but a slow machine may take longer
    // than 300 ms without failing the test.
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_EQ(missed, (std::vector<std::string>{"no dialog from template " + std::to_string(veilTemplate) +
                                                " showed within 300 ms"}));
    EXPECT_TRUE(display.DropDialogAnswers().empty());
}

TEST_F(DialogDriverTest, ADialogAlreadyShowingIsAnsweredFromTheLoop) {
    CDialog dialog(confirmTemplate, nullptr);
    // Create makes the dialog modeless, so there is no modal run here and the test has to turn the
    // message loop itself for the answer to arrive.
    ASSERT_TRUE(dialog.Create(confirmTemplate, nullptr));
    dialog.ShowWindow(SW_SHOWNORMAL);
    HWND answered = nullptr;
    display.AnswerDialog(confirmTemplate, [&](HWND window) { answered = window; });
    EXPECT_EQ(answered, nullptr) << "answered inside the call that asked for it";
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return answered != nullptr; }));
    EXPECT_EQ(answered, dialog.m_hWnd);
    EXPECT_TRUE(missed.empty());
}

TEST_F(DialogDriverTest, ADialogThatGoesBeforeItsAnswerIsReported) {
    CDialog dialog(confirmTemplate, nullptr);
    ASSERT_TRUE(dialog.Create(confirmTemplate, nullptr));
    bool answered = false;
    display.AnswerDialog(confirmTemplate, [&](HWND) { answered = true; });
    dialog.ShowWindow(SW_SHOWNORMAL);
    // Shown and hidden with no turn of the loop between: the answer becomes due, but its dialog is
    // no longer showing when the loop gets to it.
    dialog.ShowWindow(SW_HIDE);
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return !missed.empty(); }));
    EXPECT_FALSE(answered);
    EXPECT_EQ(missed,
              (std::vector<std::string>{"the dialog from template " + std::to_string(confirmTemplate) +
                                        " went before it could be answered"}));
}

TEST_F(DialogDriverTest, AnAnswerWhoseDialogNeverCameIsHandedBackByTemplate) {
    bool answered = false;
    display.AnswerDialog(veilTemplate, [&](HWND) { answered = true; });
    display.AnswerDialog(confirmTemplate, [&](HWND) { answered = true; });
    // Both templates come back in the order they were asked for. Handing them back also removes
    // them, so the next call returns an empty list.
    EXPECT_EQ(display.DropDialogAnswers(), (std::vector<int>{veilTemplate, confirmTemplate}));
    EXPECT_TRUE(display.DropDialogAnswers().empty());
    EXPECT_FALSE(answered);
}

} // namespace
