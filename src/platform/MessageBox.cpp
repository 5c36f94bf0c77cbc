/*
 * Routes each message box to the installed policy, or to the SDL display policy when none is
 * installed. The display policy falls back to the headless one, which logs the box and gives its
 * default answer. Button sets are turned into ordered lists, and the default button, SDL's button
 * ids and the returned answer all refer to positions in that list.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct SButtonName {
    EMessageBoxResult result;
    const char* name;
};
constexpr SButtonName kButtonNames[] = {
    {EMessageBoxResult::Abort, "Abort"}, {EMessageBoxResult::Retry, "Retry"}, {EMessageBoxResult::Ignore, "Ignore"},
    {EMessageBoxResult::Ok, "OK"},       {EMessageBoxResult::Cancel, "Cancel"}, {EMessageBoxResult::Yes, "Yes"},
    {EMessageBoxResult::No, "No"},
};

// Shows the box on the display through SDL; the headless answer when SDL cannot show it.
class CDisplayMessageBoxPolicy : public IMessageBoxPolicy {
public:
    EMessageBoxResult Show(const SMessageBox& box) override {
        // Checked for each box, since the environment and SDL's video state can change between
        // calls.
        if (IsHeadlessMessageBoxes()) return m_headless.Show(box);
        const std::vector<EMessageBoxResult> list = MessageBoxButtonList(box.buttons);
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (size_t i = 0; i < list.size(); ++i) {
            SDL_MessageBoxButtonData b{};
            // The id is the position in the list, which lets the chosen id be mapped straight back
            // to a result below.
            b.buttonid = static_cast<int>(i);
            b.text = MessageBoxResultName(list[i]);
            if (static_cast<int>(i) == box.defaultButton) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            buttons.push_back(b);
        }
        SDL_MessageBoxData data{};
        data.flags = box.buttons == EMessageBoxButtons::AbortRetryIgnore ? SDL_MESSAGEBOX_ERROR
                                                                          : SDL_MESSAGEBOX_INFORMATION;
        data.window = SDL_GetKeyboardFocus();  // the active window owns the box
        data.title = box.title.c_str();
        data.message = box.text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int chosen = -1;
        // SDL reports -1 when the box is closed without a button; that case gets the default
        // answer as well.
        if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0 || chosen >= static_cast<int>(list.size()))
            return m_headless.Show(box);
        return list[static_cast<size_t>(chosen)];
    }

private:
    CHeadlessMessageBoxPolicy m_headless;
};

CDisplayMessageBoxPolicy g_displayPolicy;
// Not owned: the installer keeps the policy alive until another replaces it. Null selects
// g_displayPolicy.
IMessageBoxPolicy* g_policy = nullptr;

}  // namespace

std::vector<EMessageBoxResult> MessageBoxButtonList(EMessageBoxButtons buttons) {
    using R = EMessageBoxResult;
    switch (buttons) {
    case EMessageBoxButtons::AbortRetryIgnore: return {R::Abort, R::Retry, R::Ignore};
    case EMessageBoxButtons::OkCancel: return {R::Ok, R::Cancel};
    case EMessageBoxButtons::YesNo: return {R::Yes, R::No};
    // Leaves the switch for the shared return, which also gives any value outside the enumeration
    // an OK button.
    case EMessageBoxButtons::Ok: break;
    }
    return {R::Ok};
}

EMessageBoxResult DefaultMessageBoxAnswer(const SMessageBox& box) {
    const std::vector<EMessageBoxResult> list = MessageBoxButtonList(box.buttons);
    // For YesNo the valid indices are 0 and 1, so an index of 2 answers Yes. The list has at least
    // one button, so front() is valid.
    if (box.defaultButton < 0 || box.defaultButton >= static_cast<int>(list.size())) return list.front();
    return list[static_cast<size_t>(box.defaultButton)];
}

const char* MessageBoxResultName(EMessageBoxResult result) {
    for (const SButtonName& b : kButtonNames)
        if (b.result == result) return b.name;
    return "?";
}

EMessageBoxResult ShowMessageBox(const SMessageBox& box) {
    return (g_policy ? g_policy : &g_displayPolicy)->Show(box);
}

EMessageBoxResult ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxButtons buttons,
                                 int defaultButton) {
    return ShowMessageBox(SMessageBox{title, text, buttons, defaultButton});
}

// Handing back the previous policy lets guards nest: each restores what it found, provided they
// end in reverse order.
IMessageBoxPolicy* SetMessageBoxPolicy(IMessageBoxPolicy* policy) {
    IMessageBoxPolicy* previous = g_policy;
    g_policy = policy;
    return previous;
}

bool IsHeadlessMessageBoxes() {
    const char* flag = std::getenv("VQ_HEADLESS_BOXES");
    // An unset or empty variable and "0" leave the decision to SDL's state; any other text forces
    // headless answers.
    if (flag && *flag && std::strcmp(flag, "0") != 0) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

EMessageBoxResult CHeadlessMessageBoxPolicy::Show(const SMessageBox& box) {
    const EMessageBoxResult answer = DefaultMessageBoxAnswer(box);
    std::fprintf(stderr, "[%s] %s\n[answered %s]\n", box.title.c_str(), box.text.c_str(),
                 MessageBoxResultName(answer));
    std::fflush(stderr);
    return answer;
}

EMessageBoxResult CScriptedMessageBoxPolicy::Show(const SMessageBox& box) {
    // Recorded before the answer is chosen, so boxes answered by default appear in the list too.
    m_shown.push_back(box);
    if (m_answers.empty()) return DefaultMessageBoxAnswer(box);
    const EMessageBoxResult answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
