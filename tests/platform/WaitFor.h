// A bounded wait for the platform tests whose work runs on another thread.
#pragma once

#include <chrono>
#include <thread>

// Waits at most the limit for the condition; answers whether it held.
template <class F>
bool WaitFor(F&& condition, std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
