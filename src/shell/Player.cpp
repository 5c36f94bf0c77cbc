#include "shell/Player.h"

CVQPlayer* g_player = nullptr;

int CVQPlayer::HandleEvent(CVQEvent*) {
    return kEventNotHandled;
}

int CVQPlayer::OnButton(int) {
    return 0;
}
