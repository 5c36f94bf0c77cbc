/*
 * The base receiver knows no command: each id is answered with 0.
 */
#include "shell/ButtonHandler.h"

int CButtonHandler::OnButton(int) {
    return 0;
}
