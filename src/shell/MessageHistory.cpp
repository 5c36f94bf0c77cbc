#include "shell/MessageHistory.h"

CMessageHistory* g_messageHistory = nullptr;
