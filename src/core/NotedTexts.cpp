/*
 * Gathers distinct texts up to a fixed number and hands them over in one swap, with both calls
 * under the same mutex.
 */
#include "core/NotedTexts.h"

#include <algorithm>
#include <utility>

void CNotedTexts::Note(std::string text) {
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_texts.size() < m_kept && std::find(m_texts.begin(), m_texts.end(), text) == m_texts.end())
        m_texts.push_back(std::move(text));
}

std::vector<std::string> CNotedTexts::Take() {
    const std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> texts;
    texts.swap(m_texts);
    return texts;
}
