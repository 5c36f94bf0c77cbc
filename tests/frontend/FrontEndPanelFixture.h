// A 1024 x 768 back buffer over a work folder holding the front end's pictures and palettes, the
// settings record, and clicks (press and release) at screen points.
#pragma once

#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "frontend/FrontEnd.h"
#include "events/VQEvent.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

class CFrontEndPanelFixture : public ::testing::Test {
protected:
    CFrontEndPanelFixture() {
        BuildKeywordMap();
        const std::filesystem::path data(VQ_DATA_DIR);
        for (const char* folder : {"gfx/palette", "gfx/interface/frontend", "gfx/settings", "gfx/map/shields", "gfx/fonts",
                                   "gfx/interface/btn_kryssruta_small.bmp"}) {
            std::filesystem::create_directories((m_folder.GetRoot() / folder).parent_path());
            std::filesystem::copy(data / folder, m_folder.GetRoot() / folder, std::filesystem::copy_options::recursive);
        }
        InvalidateDataPathCache();
        LoadStartupFonts(0);
        // A window under the dummy driver: colours map to its format, so pictures and text differ
        // from the clear colour.
        g_video = new CVideo;
        g_video->SetVideoMode(1024, 768, 16, 1);
        g_settings = &m_settings;
    }
    ~CFrontEndPanelFixture() override {
        DeleteScenarioInformation();
        FreeFrontEndSprites();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        g_settings = nullptr;
    }

    template <class T>
    static int Click(T& target, int x, int y) {
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        target.HandleEvent(&press);
        return target.HandleEvent(&release);
    }

    CWorkFolder m_folder;
    CSettings m_settings;
};
