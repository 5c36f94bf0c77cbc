// Mutexes known by name ("Netlog Mutex", "PatternPlayer Mutex", "Scheduler mutex"), kept in
// one process-wide table. Like the named mutexes the game was written against, a mutex may be
// taken again by the thread that holds it, hence the recursive mutex.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

using CNamedMutex = std::recursive_mutex;
using NamedMutexHandle = std::shared_ptr<CNamedMutex>;

// The mutex of that name, made when none exists (an existing one is shared). Not taken.
NamedMutexHandle CreateNamedMutex(std::string_view name);
// The mutex of that name, or null when none exists.
NamedMutexHandle GetNamedMutex(std::string_view name);
// Forgets the name; holders of a handle keep their mutex alive until they drop it.
void CloseNamedMutex(std::string_view name);
