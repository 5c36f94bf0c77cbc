#include "persistence/ScriptWriter.h"

#include "core/ScriptTree.h"
#include "platform/DataPath.h"

#include <cstring>

namespace {

constexpr const char kTempSuffix[] = ".tmp";
constexpr size_t kFlushSize = 64 * 1024;  // printed text is handed to the file in pieces this big

bool IsPrintedWithoutBlank(int32_t id) {
    return id == kTokenQuote || id == kTokenWord || id == kTokenLineEnd || id == kTokenTab || id == kTokenBlank;
}

}  // namespace

CScriptWriter::~CScriptWriter() {
    if (IsOpen()) {
        m_failed = true;
        Close();
    }
}

bool CScriptWriter::Open(const char* path) {
    if (IsOpen()) {
        m_failed = true;
        Close();
    }
    m_failed = false;
    m_pending.clear();
    const std::string tempPath = std::string(path ? path : "") + kTempSuffix;
    if (!m_stream.Open(tempPath.c_str(), "w")) {
        m_finalPath.clear();
        return false;
    }
    // The stream keeps the path it actually opened (under the mod folder or not); the file is
    // renamed in that same folder.
    const std::string opened = m_stream.GetPath();
    m_finalPath = opened.substr(0, opened.size() - (sizeof kTempSuffix - 1));
    return true;
}

bool CScriptWriter::Close() {
    if (!IsOpen()) return false;
    const std::string tempPath = m_stream.GetPath();
    const bool flushed = Flush();
    const bool written = m_stream.Close() && flushed;
    if (written && RenameDataFile(tempPath, m_finalPath)) return true;
    RemoveDataFile(tempPath);
    m_failed = true;
    return false;
}

bool CScriptWriter::Flush() {
    std::FILE* file = m_stream.GetFile();
    if (!m_pending.empty() && !m_failed &&
        (!file || std::fwrite(m_pending.data(), 1, m_pending.size(), file) != m_pending.size()))
        m_failed = true;
    m_pending.clear();
    return !m_failed;
}

// Line ends go to the file as CR LF, the form the game's text files keep; the tokenizer reads
// either form.
int CScriptWriter::WriteText(const char* text) {
    if (!m_stream.GetFile() || m_failed) return -2;
    size_t length = std::strlen(text);
    while (const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', length))) {
        const size_t before = static_cast<size_t>(lineEnd - text);
        m_pending.append(text, before);
        m_pending.append("\r\n", 2);
        text = lineEnd + 1;
        length -= before + 1;
    }
    m_pending.append(text, length);
    if (m_pending.size() >= kFlushSize && !Flush()) return -2;
    return 0;
}

int CScriptWriter::WriteToken(const CToken& token) {
    if (WriteText(token.GetText()) != 0) return -2;
    if (IsPrintedWithoutBlank(token.GetId())) return 0;
    return WriteText(" ");
}

int CScriptWriter::WriteTokenRepeated(int32_t id, int count) {
    const char* text = GetTokenText(id);
    if (!m_stream.GetFile() || m_failed) return -2;
    CToken token;
    token.Set(id, text ? text : "");
    for (int i = 0; i < count; ++i)
        if (WriteToken(token) != 0) return -2;
    return 0;
}

int CScriptWriter::WriteTopLevelObject(int32_t keywordId, CLScript* tree) {
    CLSymbol* object = new CLSymbol(keywordId, tree);
    CLScript::AddRef(object);
    const int result = object->Write(*this, 0);
    CLScript::Release(object);
    return result;
}

int CScriptWriter::WriteTopLevelObject(const char* key, CLScript* tree) {
    CLSymbol* object = new CLSymbol(new CLIdentifier(key), tree);
    CLScript::AddRef(object);
    const int result = object->Write(*this, 0);
    CLScript::Release(object);
    return result;
}
