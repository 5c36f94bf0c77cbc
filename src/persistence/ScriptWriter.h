// CScriptWriter: prints script-text files (saved games and the other files the game writes)
// token by token through a token stream opened for writing. The file is written under a
// temporary name and takes its real name only when the whole write succeeded, so a failed save
// never destroys the previous file.
#pragma once

#include "core/TokenStream.h"

#include <cstdint>
#include <string>
#include <string_view>

class CLScript;

class CScriptWriter {
public:
    CScriptWriter() = default;
    // A writer that was not closed leaves the previous file untouched.
    ~CScriptWriter();
    CScriptWriter(const CScriptWriter&) = delete;
    CScriptWriter& operator=(const CScriptWriter&) = delete;

    // Opens "<path>.tmp" (mod folder first, as every file); false when it cannot be made.
    bool Open(const char* path);
    // Finishes the file: on success it replaces the file at the path; after any failure the
    // temporary file is removed and the old file stays. Answers success.
    bool Close();
    bool IsOpen() const { return m_stream.GetFile() != nullptr; }
    bool HasFailed() const { return m_failed; }

    // Prints the token's text, followed by one blank except for a double quote, a word or text,
    // a line end, a tab and a blank. 0, or -2 when no file is open or the print failed.
    int WriteToken(const CToken& token);
    // The same for a token given by its id and text (cut, as a token's, at 511 characters).
    int WriteToken(int32_t id, std::string_view text);
    // Prints the text of the token id count times by the same rule.
    int WriteTokenRepeated(int32_t id, int count);
    // Prints "key = tree" at depth 0 and releases the tree (deleting it unless held elsewhere).
    int WriteTopLevelObject(int32_t keywordId, CLScript* tree);
    int WriteTopLevelObject(const char* key, CLScript* tree);
    // Prints the text as it stands (its line ends as CR LF); 0, or -2.
    int WriteLiteral(const char* text) { return WriteText(text); }

    // The whole game in the order the reader and the front end expect: name, saved and header
    // first, then the world. 0, or -2 from the first object from the header on that failed
    // (the writing stops there).
    int WriteSavedGame();
    // The carry-over of a scenario switch: the global flags, the player's AI flags and units.
    // 0, or -2 when a write failed.
    int WriteTempFile();

private:
    int WriteText(std::string_view text);
    bool Flush();

    CTokenStream m_stream;
    std::string m_pending;  // printed text not yet handed to the file
    std::string m_finalPath;
    bool m_failed = false;
};
