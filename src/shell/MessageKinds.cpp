#include "shell/MessageKinds.h"

std::vector<SMessageKindRow> g_messageKindTable;

bool MessageKindPauses(int kind) {
    if (kind < 0 || static_cast<size_t>(kind) >= g_messageKindTable.size()) return false;
    return g_messageKindTable[static_cast<size_t>(kind)][kMessageKindPauseByte] != 0;
}
