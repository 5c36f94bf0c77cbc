#include "shell/GameLog.h"

#include "core/Text.h"
#include "shell/Player.h"

namespace {

std::vector<std::string>& GameLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace

void AddGameLogEntry(const std::string& entry, int position) {
    std::vector<std::string>& log = GameLog();
    if (position < 0 || static_cast<size_t>(position) >= log.size())
        log.push_back(entry);
    else
        log.insert(log.begin() + position, entry);
}

const std::vector<std::string>& GetGameLogEntries() { return GameLog(); }

void ClearGameLog() { GameLog().clear(); }

std::string ReplaceMasterCall(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] != 't') {
            result += text[i];
            continue;
        }
        const int q = g_player ? static_cast<int>(g_player->victoryPoints / 100.0f) : 0;
        static constexpr const char* kKeys[] = {"MESS_MASTERCALL1", "MESS_MASTERCALL2", "MESS_MASTERCALL3",
                                                "MESS_MASTERCALL4", "MESS_MASTERCALL5", "MESS_MASTERCALL6"};
        const int index = q < 1 ? 0 : q < 2 ? 1 : q < 3 ? 2 : q < 4 ? 3 : q < 5 ? 4 : 5;
        result += g_text.Lookup(kKeys[index]);
        ++i;
    }
    return result;
}
