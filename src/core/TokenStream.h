// The tokenizer of the script-text format (rule files, scenarios, saved games, event and AI
// files, sprite definitions, buttons.txt): words, numbers, quoted texts and the punctuation
// "= { } ( ) ,", with comments and 0xA4 directive lines that skip conditional sections.
// CScriptReader reads through it; CScriptWriter prints through the same object's file.
#pragma once

#include "core/Keywords.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class CToken {
public:
    static constexpr int kTextSize = 512;  // at most 511 significant characters

    // Only the text up to its terminator is made and copied: tokens are copied for every
    // assignment read and made for every token printed.
    CToken() { m_text[0] = '\0'; }
    CToken(const CToken& other) { *this = other; }
    CToken& operator=(const CToken& other) {
        m_id = other.m_id;
        std::memcpy(m_text, other.m_text, std::strlen(other.m_text) + 1);
        return *this;
    }

    int32_t GetId() const { return m_id; }
    const char* GetText() const { return m_text; }
    bool Is(int32_t id) const { return m_id == id; }

    // Copies at most 511 characters of the text.
    void Set(int32_t id, std::string_view text);
    void SetInteger(int32_t value);
    void SetFloat(float value);
    void SetBool(bool value);

private:
    friend class CTokenStream;
    int32_t m_id = kTokenNone;
    char m_text[kTextSize];
};

class CTokenStream {
public:
    static constexpr int kMaxPathLength = 255;
    static constexpr int kDirectiveLineSize = 8192;  // at most 8,191 characters are kept

    CTokenStream();
    ~CTokenStream();
    CTokenStream(const CTokenStream&) = delete;
    CTokenStream& operator=(const CTokenStream&) = delete;

    // Opens under the mod folder first, then the plain path, with a C library mode ("r" to
    // read, "w" for the script writer). A path that opens nowhere, or is longer than 255
    // characters, is reported as "Couldn't open file:%s\n"; the stream then reads as empty.
    bool Open(const char* path, const char* mode);
    // Reads the given text as if it were a file of that name.
    void OpenText(std::string text, const char* name);
    // Closes the file; false when a write to it or the close failed.
    bool Close();
    bool IsOpen() const { return m_file != nullptr || m_memory; }

    // The next token without consuming it; its id is kTokenEnd at the end of input.
    const CToken& Peek();
    // 1 when a token was read into the current token, 0 at the end of input.
    int Next();
    const CToken& GetCurrent() const { return m_current; }

    // The 1-based line of the read position, for error reports.
    int GetLineNumber() const { return m_lineCount + 1; }
    // The 1-based line where the current token begins: a word's line even when the line end
    // after it has been read.
    int GetTokenLine() const { return m_tokenLine; }
    // Blocks opened by the tokens taken so far and not yet closed, and the line of the
    // outermost one: a file that ends with blocks open was cut off.
    int GetOpenBlocks() const { return m_openBlocks; }
    int GetOutermostBlockLine() const { return m_outermostBlockLine; }
    // The path that was actually opened (or tried last).
    const char* GetPath() const { return m_path.c_str(); }
    // The open file, for the script writer.
    std::FILE* GetFile() const { return m_file; }
    bool IsSkipping() const { return m_skip != 0; }

    static int ClassifyChar(unsigned char byte);
    // The id of a bare word: a keyword (any case), a number (only digits, "." and "-"), or
    // kTokenWord.
    static int32_t ClassifyWord(std::string_view text);

private:
    static constexpr int kEndOfFile = -1;

    void Reset();
    bool Refill();
    bool AtEnd() { return m_next == m_end && !Refill(); }
    int ReadByte();
    int ReadToken();
    int SkipComment();
    int ReadDirective();
    bool SkipSection();
    void ReadQuoted();
    void ReportCutText() const;
    int ReadWord();
    bool InterpretDirective(const char* line, int length);

    int m_lastResult = 0;
    std::FILE* m_file = nullptr;
    CToken m_current;
    uint8_t m_lookAhead = 0;
    uint8_t m_skip = 0;
    bool m_ended = false;  // a directive line ended the input
    bool m_writing = false;
    bool m_memory = false;
    int32_t m_lineCount = 0;
    int32_t m_tokenLine = 1;
    int32_t m_openBlocks = 0;
    int32_t m_outermostBlockLine = 0;
    std::string m_path;

    // Bytes not yet read: a window of the file's buffer, or of the text given to OpenText.
    const unsigned char* m_next = nullptr;
    const unsigned char* m_end = nullptr;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::string m_text;
    std::unique_ptr<char[]> m_line;
};
