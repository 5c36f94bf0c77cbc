// The two button bars ("tb" large and "tbsmall" small) from which generic buttons build their
// pictures; loaded once by start-up and freed by shutdown. The widget toolkit fills them in.
#pragma once

void LoadButtonBars();
void FreeButtonBars();
