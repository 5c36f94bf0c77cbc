#include "shell/QuestionBox.h"

#include "shell/Interface.h"

void OpenQuestionBox(const char* textKey) {
    if (g_interface) g_interface->GetWindowList().AddTail(new CQuestionBox(textKey));
}
