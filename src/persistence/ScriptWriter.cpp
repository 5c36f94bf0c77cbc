#include "persistence/ScriptWriter.h"

#include "core/ScriptTree.h"
#include "platform/DataPath.h"

#include <cstring>

namespace {

constexpr const char kTempSuffix[] = ".tmp";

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
    const bool written = m_stream.Close() && !m_failed;
    if (written && RenameDataFile(tempPath, m_finalPath)) return true;
    RemoveDataFile(tempPath);
    m_failed = true;
    return false;
}

// Line ends go to the file as CR LF, the form the game's text files keep; the tokenizer reads
// either form.
int CScriptWriter::WriteText(const char* text) {
    std::FILE* file = m_stream.GetFile();
    if (!file || m_failed) return -2;
    for (;;) {
        const char* lineEnd = std::strchr(text, '\n');
        const size_t length = lineEnd ? static_cast<size_t>(lineEnd - text) : std::strlen(text);
        if (length && std::fwrite(text, 1, length, file) != length) break;
        if (!lineEnd) return 0;
        if (std::fwrite("\r\n", 1, 2, file) != 2) break;
        text = lineEnd + 1;
    }
    m_failed = true;
    return -2;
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
