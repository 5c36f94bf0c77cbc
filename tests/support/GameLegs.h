// A long game test played in legs, each leg a CTest entry of its own, so that no entry runs for
// minutes: a leg plays on from the saves and notes the leg before it left in the build tree, and
// leaves its own for the next. CTest names the leg in VQ_GAME_LEG (1 to VQ_GAME_LEGS) and orders
// the entries with fixtures; run by hand without it, the test plays every leg in turn.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// What a leg hands the next beyond its saves: named lines of text.
class CLegNotes {
public:
    void Set(const std::string& key, const std::string& value) { m_values[key] = value; }
    void SetInt(const std::string& key, long long value) { m_values[key] = std::to_string(value); }
    template <typename Ints>
    void SetInts(const std::string& key, const Ints& values) {
        std::string text;
        for (const auto value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
        m_values[key] = text;
    }
    // A missing key reads as empty, or 0.
    std::string Get(const std::string& key) const {
        const auto found = m_values.find(key);
        return found == m_values.end() ? std::string() : found->second;
    }
    long long GetInt(const std::string& key) const { return std::atoll(Get(key).c_str()); }
    std::vector<long long> GetInts(const std::string& key) const {
        std::vector<long long> values;
        std::istringstream in(Get(key));
        for (long long value; in >> value;) values.push_back(value);
        return values;
    }
    bool Has(const std::string& key) const { return m_values.count(key) != 0; }

    // One "key value" line each; the keys hold no blanks and the values no line breaks.
    bool Write(const std::filesystem::path& path) const {
        std::ofstream out(path, std::ios::binary);
        for (const auto& [key, value] : m_values) out << key << ' ' << value << '\n';
        return static_cast<bool>(out);
    }
    bool Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        m_values.clear();
        for (std::string line; std::getline(in, line);) {
            const size_t blank = line.find(' ');
            m_values[line.substr(0, blank)] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        }
        return true;
    }

private:
    std::map<std::string, std::string> m_values;
};

class CGameLegs {
public:
    // The test's own number of legs; its folder in the build tree is named after the test.
    explicit CGameLegs(int count) : m_count(count) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::path(VQ_BINARY_DIR) / "game_legs" /
                 (std::string(info->test_suite_name()) + "." + info->name());
    }

    int Count() const { return m_count; }
    bool IsLast(int leg) const { return leg == m_count; }

    // The legs this process plays: the one CTest names, or every leg in turn. Empty, with a
    // failure, when CTest's entries are not the test's legs: a last leg never run would leave
    // the test's final checks out unseen.
    std::vector<int> ToPlay() const {
        const char* leg = std::getenv("VQ_GAME_LEG");
        const char* legs = std::getenv("VQ_GAME_LEGS");
        if (!leg) {
            std::vector<int> all;
            for (int i = 1; i <= m_count; ++i) all.push_back(i);
            return all;
        }
        const int named = std::atoi(leg);
        if (!legs || std::atoi(legs) != m_count || named < 1 || named > m_count) {
            ADD_FAILURE() << "the test plays " << m_count << " legs; CTest runs leg " << leg << " of "
                          << (legs ? legs : "?") << " (the test's CMake entries need the test's count)";
            return {};
        }
        return {named};
    }

    // The leg's own folder, emptied: what an earlier run of it left is gone before it plays, so a
    // leg that fails leaves the next nothing to go on from.
    std::filesystem::path Begin(int leg) const {
        const std::filesystem::path folder = Folder(leg);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }

    // The folder the leg before left for this one; empty when the leg is the first. A failure
    // that says which leg to run when that leg did not finish here, or finished with another
    // build of this program.
    std::filesystem::path Before(int leg, std::string& missing) const {
        missing.clear();
        if (leg <= 1) return {};
        const std::filesystem::path folder = Folder(leg - 1);
        std::ifstream stamp(folder / kDone, std::ios::binary);
        std::string made;
        std::getline(stamp, made);
        if (made.empty())
            missing = "leg " + std::to_string(leg - 1) + " left no saves in " + folder.string() +
                      ": it has not run, or it failed; run it first (CTest runs it before this leg)";
        else if (made != BuildStamp())
            missing = "the saves in " + folder.string() + " were made by another build of this program: run leg " +
                      std::to_string(leg - 1) + " again";
        return missing.empty() ? folder : std::filesystem::path();
    }

    // Marks the leg's folder complete for the next leg: only a leg that passed marks it.
    void Finish(int leg) const {
        if (::testing::Test::HasFailure()) return;
        std::ofstream(Folder(leg) / kDone, std::ios::binary) << BuildStamp() << '\n';
    }

private:
    static constexpr const char* kDone = "done";

    std::filesystem::path Folder(int leg) const { return m_root / ("leg" + std::to_string(leg)); }

    // This program's build, by its file's time.
    static std::string BuildStamp() {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        const auto time = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(self, error);
        return std::to_string(time.time_since_epoch().count());
    }

    int m_count;
    std::filesystem::path m_root;
};

// A file's bytes, or an empty text when it cannot be read.
inline std::string ReadLegFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
