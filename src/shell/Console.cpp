#include "shell/Console.h"

CConsole* g_console = nullptr;
