// CQuestionBox, a yes/no box over the game that asks the text of a key. The network peer opens
// one when the host, or this machine's own connection, is gone.
#pragma once

#include "core/VQObj.h"

#include <string>

class CQuestionBox : public CVQObj {
public:
    explicit CQuestionBox(const char* textKey) : m_textKey(textKey ? textKey : "") {}

    const std::string& GetTextKey() const { return m_textKey; }

private:
    std::string m_textKey;
};

// Puts a question box for the key into the interface's window list (nothing without an interface).
void OpenQuestionBox(const char* textKey);
