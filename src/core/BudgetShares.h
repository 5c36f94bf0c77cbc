// Time of a running game by the shares of its time budget: the world's upkeep, units with their
// supply and convoys, battles, and the computer players. A benchmark installs a record; the game
// runs without one, so each marked step costs a single test. A step marked inside another is
// charged to the inner share alone.
#pragma once

#include <array>
#include <chrono>

enum EBudgetShare { kShareWorld, kShareUnits, kShareBattles, kShareAI, kBudgetShareCount };

struct SBudgetShares {
    using Clock = std::chrono::steady_clock;
    std::array<double, kBudgetShareCount> seconds{};
    int current = kShareWorld;
    Clock::time_point since = Clock::now();

    // Charges the time since the last switch to the running share and runs `share` from now;
    // answers the share that ran.
    int Switch(int share) {
        const int previous = current;
        if (share == previous) return previous;
        Flush();
        current = share;
        return previous;
    }
    // Charges the time since the last switch to the running share.
    void Flush() {
        const Clock::time_point now = Clock::now();
        seconds[static_cast<size_t>(current)] += std::chrono::duration<double>(now - since).count();
        since = now;
    }
    double Total() const {
        double total = 0.0;
        for (double s : seconds) total += s;
        return total;
    }
};

inline SBudgetShares* g_budgetShares = nullptr;

class CBudgetShareScope {
public:
    // A share below 0 keeps the running one.
    explicit CBudgetShareScope(int share) {
        if (g_budgetShares && share >= 0) m_previous = g_budgetShares->Switch(share);
    }
    ~CBudgetShareScope() {
        if (g_budgetShares && m_previous >= 0) g_budgetShares->Switch(m_previous);
    }
    CBudgetShareScope(const CBudgetShareScope&) = delete;
    CBudgetShareScope& operator=(const CBudgetShareScope&) = delete;

private:
    int m_previous = -1;
};
