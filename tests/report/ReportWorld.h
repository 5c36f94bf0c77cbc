// The world the report's tests share: a work folder holding the interface buttons the player
// reads, the rules object with its loss tables, the human player of country 2 and country 5
// beside it, both registered as existing countries.
#pragma once

#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class CReportWorld : public ::testing::Test {
protected:
    static constexpr int kPlayerCountry = 2;
    static constexpr int kOtherCountry = 5;

    CReportWorld() {
        BuildKeywordMap();
        std::filesystem::create_directories(m_folder.GetRoot() / "config");
        std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "config" / "buttons.txt",
                                   m_folder.GetRoot() / "config" / "buttons.txt");
        InvalidateDataPathCache();
        m_savedGlobal = g_global;
        m_global = std::make_unique<CVQGlobal>();
        g_global = m_global.get();
        m_savedPlayer = g_player;
        m_player = std::make_unique<CVQPlayer>(kPlayerCountry);
        g_countries[kPlayerCountry] = m_player.get();
        m_other.SetID(CVQID(kIdTypeCountry, kOtherCountry));
        g_countries[kOtherCountry] = &m_other;
        m_window = dynamic_cast<CSummaryWindow*>(m_player->GetWindow(CSummaryWindow::kWindowNumber));
    }
    ~CReportWorld() override {
        g_countries[kOtherCountry] = nullptr;
        if (m_player) m_player->GetUnitList().RemoveAll();  // units belong to the tests
        m_player.reset();
        g_countries[kPlayerCountry] = nullptr;
        g_player = m_savedPlayer;
        g_global = m_savedGlobal;
        g_reportShown = 0;
    }

    CVQEndOfYearReport& Report() { return m_window->GetReport(); }

    CWorkFolder m_folder;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CVQGlobal> m_global;
    CVQPlayer* m_savedPlayer = nullptr;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_other;
    CSummaryWindow* m_window = nullptr;
};
