#include "shell/Player.h"

#include "screens/TechnologyWindow.h"

void CVQPlayer::RefreshTechnologyWindow() {
    if (m_activeWindowNumber == kTechnologyWindow) m_windowRefresh = 1;
    // A removed or finished technology changes the states the tree's buttons were pictured by.
    if (auto* window = dynamic_cast<CTechnologyWindow*>(GetWindow(kTechnologyWindow))) window->RebuildTechTree();
}
