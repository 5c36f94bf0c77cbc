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

// Walks a saved game's lines with their enclosing blocks, passing over those under a left-out
// "path/key". Keys and block names are views into the text, so a walk allocates only when a
// line's key is the last part of a left-out entry.
class CSaveLineCursor {
public:
    CSaveLineCursor(std::string_view text, const std::vector<std::string>& leftOut) : m_text(text), m_leftOut(leftOut) {}

    // The next line that is not left out; false at the end.
    bool Next() {
        while (m_at < m_text.size()) {
            size_t end = m_text.find('\n', m_at);
            if (end == std::string_view::npos) end = m_text.size();
            std::string_view line = m_text.substr(m_at, end - m_at);
            m_at = end + 1;
            ++m_number;
            const size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string_view::npos) continue;
            line = line.substr(first);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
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
            const std::string_view key = equals == std::string_view::npos ? head : head.substr(0, equals);
            m_path = m_stack;
            bool hidden = m_skipDepth >= 0 || IsLeftOut(key);
            const int pushes = opens - closes;
            if (pushes > 1) {
                // Blocks opened inside each other on one line ("eyr = { history = {") each take
                // their own name, so a left-out outer block hides what it holds.
                std::vector<std::string_view> names;
                for (size_t at = line.find(" = {"); at != std::string_view::npos; at = line.find(" = {", at + 4)) {
                    std::string_view name = line.substr(0, at);
                    const size_t space = name.find_last_of(" \t{");
                    if (space != std::string_view::npos) name = name.substr(space + 1);
                    names.push_back(name);
                }
                if (static_cast<int>(names.size()) >= pushes) {
                    names.erase(names.begin(), names.end() - pushes);
                    hidden = m_skipDepth >= 0;
                    for (std::string_view name : names) {
                        m_path = m_stack;
                        if (m_skipDepth < 0 && IsLeftOut(name)) {
                            m_skipDepth = static_cast<int>(m_stack.size());
                            hidden = true;
                        }
                        m_stack.push_back(name);
                    }
                    m_path.assign(m_stack.begin(), m_stack.end() - pushes);
                    if (hidden) continue;
                    m_line = line;
                    m_key = key;
                    return true;
                }
            }
            for (int i = 0; i < pushes; ++i) {
                if (m_skipDepth < 0 && hidden) m_skipDepth = static_cast<int>(m_stack.size());
                m_stack.push_back(key);
            }
            for (int i = 0; i < closes - opens && !m_stack.empty(); ++i) {
                m_stack.pop_back();
                if (m_skipDepth >= 0 && static_cast<int>(m_stack.size()) <= m_skipDepth) m_skipDepth = -1;
            }
            if (hidden) continue;
            m_line = line;
            m_key = key;
            return true;
        }
        return false;
    }

    std::string_view Text() const { return m_line; }
    std::string_view Key() const { return m_key; }
    int Number() const { return m_number; }
    // The enclosing blocks of the current line.
    const std::vector<std::string_view>& Blocks() const { return m_path; }
    std::string Path() const {
        std::string path;
        for (std::string_view part : m_path) {
            if (!path.empty()) path += '/';
            path += part;
        }
        return path;
    }
    SSaveLine Line() const { return {Path(), std::string(m_key), m_line, m_number}; }

private:
    bool IsLeftOut(std::string_view key) const {
        for (const std::string& entry : m_leftOut) {
            if (entry.size() < key.size() || std::string_view(entry).substr(entry.size() - key.size()) != key) continue;
            const std::string path = Path();
            if (entry == (path.empty() ? std::string(key) : path + "/" + std::string(key))) return true;
        }
        return false;
    }

    std::string_view m_text;
    const std::vector<std::string>& m_leftOut;
    size_t m_at = 0;
    int m_number = 0;
    int m_skipDepth = -1;  // the depth of a left-out block being passed over
    std::vector<std::string_view> m_stack;
    std::vector<std::string_view> m_path;
    std::string_view m_line;
    std::string_view m_key;
};

// The lines of a saved game with their place, without those under a left-out "path/key".
inline std::vector<SSaveLine> SaveLines(std::string_view text, const std::vector<std::string>& leftOut) {
    std::vector<SSaveLine> lines;
    CSaveLineCursor cursor(text, leftOut);
    while (cursor.Next()) lines.push_back(cursor.Line());
    return lines;
}

// "" when the two saves agree but for the left-out keys; else where they first differ.
inline std::string FirstSaveDifference(std::string_view a, std::string_view b,
                                       const std::vector<std::string>& leftOut) {
    CSaveLineCursor left(a, leftOut);
    CSaveLineCursor right(b, leftOut);
    for (;;) {
        const bool more = left.Next();
        const bool moreRight = right.Next();
        if (!more && !moreRight) return "";
        if (more && moreRight) {
            if (left.Text() == right.Text() && left.Blocks() == right.Blocks()) continue;
            return "block \"" + left.Path() + "\" key \"" + std::string(left.Key()) + "\" (line " +
                   std::to_string(left.Number()) + "): \"" + std::string(left.Text()) + "\" against line " +
                   std::to_string(right.Number()) + ": \"" + std::string(right.Text()) + "\"";
        }
        const CSaveLineCursor& extra = more ? left : right;
        return std::string(more ? "only the first" : "only the second") + " has block \"" + extra.Path() +
               "\" key \"" + std::string(extra.Key()) + "\" (line " + std::to_string(extra.Number()) + ")";
    }
}
