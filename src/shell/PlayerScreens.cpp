#include "shell/Player.h"

void CVQPlayer::RefreshTechnologyWindow() {
    if (m_activeWindowNumber == kTechnologyWindow) m_windowRefresh = 1;
}
