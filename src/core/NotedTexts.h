// A short list of texts noted while the program runs, each once, for a check to take later:
// a screen draws the same text every frame, so only the first of each is kept, and only so many.
// Noting may happen off the main thread (text lookups do), so the list is guarded.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CNotedTexts {
public:
    explicit CNotedTexts(size_t kept) : m_kept(kept) {}
    CNotedTexts(const CNotedTexts&) = delete;
    CNotedTexts& operator=(const CNotedTexts&) = delete;

    // Keeps the text unless it is kept already or the list is full.
    void Note(std::string text);
    // The texts noted since the last call, in the order first noted; the list starts empty again.
    std::vector<std::string> Take();

private:
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    size_t m_kept;
};
