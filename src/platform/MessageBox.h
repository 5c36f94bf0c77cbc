// Modal message boxes. The game shows them through SDL; where there is no display (SDL video
// not initialised, the dummy video driver, or VQ_HEADLESS_BOXES=1 in the environment) a box
// answers its default button at once and writes its title and text to standard error. Tests
// install a scripted policy that answers a given sequence and records every box shown.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

enum class EMessageBoxButtons { AbortRetryIgnore, OkCancel, Ok, YesNo };
enum class EMessageBoxResult { Abort, Retry, Ignore, Ok, Cancel, Yes, No };

struct SMessageBox {
    std::string title;
    std::string text;
    EMessageBoxButtons buttons = EMessageBoxButtons::Ok;
    int defaultButton = 0;  // index into the buttons of the set, left to right
};

// The buttons of a set, left to right.
std::vector<EMessageBoxResult> MessageBoxButtonList(EMessageBoxButtons buttons);
// The answer of the default button (the first button when the index is out of range).
EMessageBoxResult DefaultMessageBoxAnswer(const SMessageBox& box);
const char* MessageBoxResultName(EMessageBoxResult result);

class IMessageBoxPolicy {
public:
    virtual ~IMessageBoxPolicy() = default;
    virtual EMessageBoxResult Show(const SMessageBox& box) = 0;
};

// Shows the box through the installed policy (the display policy when none is installed).
EMessageBoxResult ShowMessageBox(const SMessageBox& box);
EMessageBoxResult ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxButtons buttons,
                                 int defaultButton);

// Installs a policy (not owned; null restores the display policy) and answers the previous one.
IMessageBoxPolicy* SetMessageBoxPolicy(IMessageBoxPolicy* policy);

// True when boxes cannot be shown on a display and answer their default at once.
bool IsHeadlessMessageBoxes();

// No display: answers the default button and writes the box to standard error.
class CHeadlessMessageBoxPolicy : public IMessageBoxPolicy {
public:
    EMessageBoxResult Show(const SMessageBox& box) override;
};

// Answers the queued buttons in order (the default button once the queue is empty) and keeps
// every box it was shown.
class CScriptedMessageBoxPolicy : public IMessageBoxPolicy {
public:
    CScriptedMessageBoxPolicy() = default;
    explicit CScriptedMessageBoxPolicy(std::initializer_list<EMessageBoxResult> answers) : m_answers(answers) {}

    void QueueAnswer(EMessageBoxResult answer) { m_answers.push_back(answer); }
    EMessageBoxResult Show(const SMessageBox& box) override;

    const std::vector<SMessageBox>& GetShown() const { return m_shown; }
    void ClearShown() { m_shown.clear(); }
    size_t GetPendingAnswers() const { return m_answers.size(); }

private:
    std::deque<EMessageBoxResult> m_answers;
    std::vector<SMessageBox> m_shown;
};

// Installs a policy for the lifetime of the guard and restores the previous one after.
class CMessageBoxPolicyGuard {
public:
    explicit CMessageBoxPolicyGuard(IMessageBoxPolicy* policy) : m_previous(SetMessageBoxPolicy(policy)) {}
    ~CMessageBoxPolicyGuard() { SetMessageBoxPolicy(m_previous); }
    CMessageBoxPolicyGuard(const CMessageBoxPolicyGuard&) = delete;
    CMessageBoxPolicyGuard& operator=(const CMessageBoxPolicyGuard&) = delete;

private:
    IMessageBoxPolicy* m_previous;
};
