// Compares two saved games line by line and names the first difference by its block path and key,
// leaving out the keys each machine keeps for itself. Used by the two-machine tests and bench.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

struct SSaveLine {
    std::string path;  // enclosing blocks, "country/landunit"
    std::string key;   // the line's key, or its text when it has none
    std::string_view text;
    int number = 0;  // 1-based line number
};

// The lines of a saved game with their place, without those under a left-out "path/key".
inline std::vector<SSaveLine> SaveLines(std::string_view text, const std::vector<std::string>& leftOut) {
    std::vector<SSaveLine> lines;
    std::vector<std::string> stack;
    int skipDepth = -1;  // the depth of a left-out block being passed over
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        line = line.substr(first);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        const int opens = static_cast<int>(std::count(line.begin(), line.end(), '{'));
        const int closes = static_cast<int>(std::count(line.begin(), line.end(), '}'));
        // A line may hold several assignments; a block it opens is named by the word before its
        // last " = {", any other line by its first word.
        const size_t block = opens > closes ? line.rfind(" = {") : std::string_view::npos;
        std::string_view head = block != std::string_view::npos ? line.substr(0, block) : line;
        if (block != std::string_view::npos) {
            const size_t space = head.find_last_of(" \t");
            if (space != std::string_view::npos) head = head.substr(space + 1);
        }
        const size_t equals = head.find(" =");
        std::string key(equals == std::string_view::npos ? head : head.substr(0, equals));
        std::string path;
        for (const std::string& part : stack) path += (path.empty() ? "" : "/") + part;
        const std::string full = path.empty() ? key : path + "/" + key;
        const bool hidden = skipDepth >= 0 || std::find(leftOut.begin(), leftOut.end(), full) != leftOut.end();
        if (!hidden) lines.push_back({path, key, line, number});
        for (int i = 0; i < opens - closes; ++i) {
            if (skipDepth < 0 && hidden) skipDepth = static_cast<int>(stack.size());
            stack.push_back(key);
        }
        for (int i = 0; i < closes - opens && !stack.empty(); ++i) {
            stack.pop_back();
            if (skipDepth >= 0 && static_cast<int>(stack.size()) <= skipDepth) skipDepth = -1;
        }
    }
    return lines;
}

// "" when the two saves agree but for the left-out keys; else where they first differ.
inline std::string FirstSaveDifference(std::string_view a, std::string_view b,
                                       const std::vector<std::string>& leftOut) {
    const std::vector<SSaveLine> left = SaveLines(a, leftOut);
    const std::vector<SSaveLine> right = SaveLines(b, leftOut);
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        if (left[i].text == right[i].text && left[i].path == right[i].path) continue;
        return "block \"" + left[i].path + "\" key \"" + left[i].key + "\" (line " + std::to_string(left[i].number) +
               "): \"" + std::string(left[i].text) + "\" against line " + std::to_string(right[i].number) + ": \"" +
               std::string(right[i].text) + "\"";
    }
    if (left.size() == right.size()) return "";
    const SSaveLine& extra = left.size() > right.size() ? left[common] : right[common];
    return std::string(left.size() > right.size() ? "only the first" : "only the second") + " has block \"" +
           extra.path + "\" key \"" + extra.key + "\" (line " + std::to_string(extra.number) + ")";
}
