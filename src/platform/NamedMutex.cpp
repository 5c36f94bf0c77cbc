/*
 * Hands out shared mutexes from a name table whose own lock covers just the lookup or change, and
 * is released before a caller can take the named mutex.
 */
#include "platform/NamedMutex.h"

#include <map>
#include <string>

namespace {

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, NamedMutexHandle, std::less<>>& Table() {
    static std::map<std::string, NamedMutexHandle, std::less<>> table;
    return table;
}

}  // namespace

NamedMutexHandle CreateNamedMutex(std::string_view name) {
    std::lock_guard lock(TableMutex());
    auto& table = Table();
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    NamedMutexHandle mutex = std::make_shared<CNamedMutex>();
    table.emplace(std::string(name), mutex);
    return mutex;
}

NamedMutexHandle GetNamedMutex(std::string_view name) {
    std::lock_guard lock(TableMutex());
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// Erasing drops only the table's share: creating the name again makes a different mutex from the
// one earlier holders still use.
void CloseNamedMutex(std::string_view name) {
    std::lock_guard lock(TableMutex());
    auto& table = Table();
    auto it = table.find(name);
    if (it != table.end()) table.erase(it);
}
