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

// Numbers, signs and white space the printer makes hold no line end to turn into CR LF.
bool HoldsNoLineEnd(int32_t id) {
    return id == kTokenNumber || id == kTokenFloat || id == kTokenBool || id == kTokenOpenBrace ||
           id == kTokenCloseBrace || id == kTokenEquals || id == kTokenQuote || id == kTokenTab || id == kTokenBlank;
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
    m_pending.reserve(kFlushSize + 1024);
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
int CScriptWriter::WriteText(std::string_view text) {
    if (!m_stream.GetFile() || m_failed) return -2;
    for (size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
        m_pending.append(text.data(), lineEnd);
        m_pending.append("\r\n", 2);
        text.remove_prefix(lineEnd + 1);
    }
    m_pending.append(text);
    if (m_pending.size() >= kFlushSize && !Flush()) return -2;
    return 0;
}

int CScriptWriter::WriteToken(const CToken& token) { return WriteToken(token.GetId(), token.GetText()); }

int CScriptWriter::WriteToken(int32_t id, std::string_view text) {
    text = text.substr(0, CToken::kTextSize - 1);
    if (!HoldsNoLineEnd(id)) {
        if (WriteText(text) != 0) return -2;
        return IsPrintedWithoutBlank(id) ? 0 : WriteText(" ");
    }
    if (!m_stream.GetFile() || m_failed) return -2;
    m_pending.append(text);
    if (!IsPrintedWithoutBlank(id)) m_pending.push_back(' ');
    if (m_pending.size() >= kFlushSize && !Flush()) return -2;
    return 0;
}

int CScriptWriter::WriteTokenRepeated(int32_t id, int count) {
    const char* text = GetTokenText(id);
    if (!m_stream.GetFile() || m_failed) return -2;
    // The line breaks and indentation of every list: most of what is printed.
    if (id == kTokenTab || id == kTokenLineEnd) {
        for (int i = 0; i < count; ++i) m_pending.append(id == kTokenTab ? "\t" : "\r\n");
        if (m_pending.size() >= kFlushSize && !Flush()) return -2;
        return 0;
    }
    for (int i = 0; i < count; ++i)
        if (WriteToken(id, text ? text : "") != 0) return -2;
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
