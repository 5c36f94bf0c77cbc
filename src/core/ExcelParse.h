// CExcelParse: reader of the ";"-separated tables (the .csv files of db, map and config), one
// cell at a time. A row ends with a line feed; a carriage return just before it belongs to the
// line end. The table is opened under the mod folder first, then under the plain path.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class CExcelParse {
public:
    // What ended the last cell read.
    enum class ECellEnd { Separator, LineEnd, EndOfFile };

    // Opens the table; reports "excel file not found\n" when it exists in neither place, and
    // then every read behaves as at the end of the file.
    explicit CExcelParse(const char* path);
    virtual ~CExcelParse();
    CExcelParse(const CExcelParse&) = delete;
    CExcelParse& operator=(const CExcelParse&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    bool SkipCells(int n);
    bool SkipLines(int n);
    // The next cell's text, cut to fit the buffer (the rest of the cell is still consumed).
    // False when the end of the file came before a separator; what was read is stored.
    bool ReadCell(char* buffer, size_t size);
    template <size_t N>
    bool ReadCell(char (&buffer)[N]) {
        return ReadCell(buffer, N);
    }
    // The next cell as a decimal integer by the rules of atoi; false at the end of the file,
    // leaving the integer unchanged.
    bool ReadInt(int& out);
    // The number of line feeds in the file; reading starts again at the top.
    int CountLines();

    ECellEnd GetLastCellEnd() const { return m_lastCellEnd; }
    bool WasLastCellCut() const { return m_lastCellCut; }

private:
    // The next character with a CR before LF folded into the line end; EOF at the end.
    int NextChar();

    std::FILE* m_file = nullptr;
    ECellEnd m_lastCellEnd = ECellEnd::EndOfFile;
    bool m_lastCellCut = false;
};

// atoi without its undefined overflow: leading blanks, an optional sign, digits; 0 when there
// are none; values beyond the int range are held at its ends.
int ParseIntLikeAtoi(const char* text);
