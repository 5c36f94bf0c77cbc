// A temporary working folder for one test: the data root points at it while the test runs,
// so that logs and tables are written there and never into data/.
#pragma once

#include "ProcessFolders.h"
#include "core/Diagnostics.h"
#include "core/ModFolder.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class CWorkFolder {
public:
    CWorkFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::random_device random;
        m_root = ProcessFolder("vq_" + std::string(info ? info->name() : "test") + "_" + std::to_string(random()) + "_");
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        // A log an earlier test opened elsewhere would keep taking this test's lines.
        CloseLogFiles();
        CloseParsingErrorLog();
        SetDataRoot(m_root);
        g_modFolder.clear();
    }
    ~CWorkFolder() {
        CloseLogFiles();
        CloseParsingErrorLog();
        g_modFolder.clear();
        SetDataRoot({});
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // Writes the bytes to a file below the folder ("/" separated), making its folders.
    void Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        InvalidateDataPathCache();
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(m_root / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_root / relative); }
    const std::filesystem::path& GetRoot() const { return m_root; }

private:
    std::filesystem::path m_root;
};
