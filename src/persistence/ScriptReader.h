// CScriptReader: reads a script-text file one assignment (key = value) at a time over the
// tokenizer. Every data-file and saved-game reader is written against ReadAssignment and Fail.
#pragma once

#include "core/TokenStream.h"
#include "core/VQID.h"

#include <cstddef>
#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

class CGameDate;
class CVQCountry;

class CScriptReader {
public:
    // Called by Fail with the formatted report instead of ending the program; it must not return
    // (it throws). Only harnesses that must survive bad input (the fuzzer, tests) install one.
    using FailHandler = void (*)(const std::string& report);

    CScriptReader() = default;
    CScriptReader(const CScriptReader&) = delete;
    CScriptReader& operator=(const CScriptReader&) = delete;

    // Opens the file (mod folder first); a file that opens nowhere is reported by the stream and
    // then reads as empty.
    bool Open(const char* path, const char* mode = "r");
    // Reads the given text as if it were the file of that name.
    void OpenText(std::string text, const char* name);
    void Close();

    // One key = value triple:
    //   1  read; the key, "=" and value tokens hold it (a value "{" means a block follows);
    //   0  the next token is "}" (left unread for the caller);
    //  -1  the end of the file;
    //  -2  the token after the key is not "=" (both are consumed).
    int ReadAssignment();

    // The block convention, after ReadAssignment gave anything but 1: true when the block ends
    // (a "}" is consumed, or the file ended); false to read on (a key without "=" was passed
    // over with the token after it).
    bool EndsBlock();
    // The same, but a file that ends inside the block is reported as a parsing error with the
    // message first.
    bool EndsBlockOrReportCut(const char* message);
    // A top-level loop's step after ReadAssignment gave anything but 1: true at the end of the
    // file; a stray "}" is consumed so that the loop moves on.
    bool EndsTopLevel();
    // The same inside a named block: a file that ends inside it is reported as a parsing error
    // under the block's name (null: not reported).
    bool EndsNamedBlock(const char* blockName);

    // The one loop of every block reader: `while (reader.NextPair()) { … }` reads the next
    // key = value pair and answers true, or answers false at the block's "}" (consumed) or the
    // end of the file; a key without "=" is passed over with the token after it.
    bool NextPair();
    // The same, reporting a file that ends inside the block with the message first.
    bool NextPair(const char* cutMessage);
    // The same, reporting a file that ends inside the block under the block's name.
    bool NextPairInBlock(const char* blockName);
    // The loop of a file's top level: false only at the end of the file; a stray "}" is passed over.
    bool NextTopLevelPair();

    // The list readers, called after the value "{": each reads to the matching "}" (consumed)
    // or the end of the file, passing over "," and any token that is no number; answer 0.
    // ReadIntList appends a 0 only while the list holds none; ReadIntListPlain appends all.
    int ReadIntList(std::vector<int>& list);
    int ReadIntListPlain(std::vector<int>& list);
    // Stores the numbers in consecutive elements from the first; numbers past the capacity are
    // read and dropped.
    int ReadFloatArray(float* array, size_t capacity);
    // Appends each number as the identity {type, number}. A token that is no number, or a
    // negative number, ends the list with -2; the rest of the list is passed over, so that its
    // numbers are never taken for keys.
    int ReadIdList(uint16_t type, std::vector<CVQID>& list);
    // Collects the numbers, drops repeats and appends them in ascending order at the end.
    int ReadSortedIntVector(std::vector<int>& list);
    // Appends each number as 16 bits; a value whose low 16 bits are 0 only while none is held.
    int ReadShortList(std::vector<int16_t>& list);
    int ReadFloatList(std::vector<float>& list);
    // The country id of each word (0 for an unknown tag); other tokens are passed over.
    int ReadCountryTagList(std::vector<int>& list);
    // One date per "{" block into consecutive elements; blocks past the capacity are read and
    // dropped. Each block is read over the element's previous value.
    int ReadDateArray(CGameDate* array, size_t capacity);
    // Passes over a block after its "{", nested blocks included.
    void SkipBlock();

    // Reads top-level objects until the file ends or one of them is no assignment (-2), which
    // stops the file there; that stop is reported with the file and line. Answers 0.
    int ReadFile();
    // One top-level object of a scenario or saved game, handed to its owner: 0, or -1 at the
    // end of the file, -2 when the file cannot be read on.
    int ReadTopLevelObject();
    // The "interface" and "eyr" blocks after their "{"; passed over where no player plays here.
    int ReadInterfaceBlock();
    int ReadEyrBlock();
    // Whether the file read ended inside a block or an object: it was cut off, and what was
    // read of it is no whole game.
    bool WasCut() const { return m_cutReported; }
    // A scenario switch's carry-over file: its global data adds the named flags alone to the
    // game the new scenario made.
    void SetCarryOver(bool carryOver) { m_carryOver = carryOver; }
    // The text of the last "name" object read.
    const std::string& GetScenarioName() const { return m_scenarioName; }

    // The value of the last pair as a number of the field's range [low, high]. A value that is
    // no number (a word such as "nan", "inf" or "1e40", a text, a block, which the caller passes
    // over) is reported with the key at the value's line and leaves the field as it was; a number beyond
    // the range (beyond the float range too) is reported the same way and held to the range.
    // Answers whether the value was a number within the range.
    bool ReadNumberInRange(float& field, float low, float high);
    bool ReadNumberInRange(int& field, int low, int high);

    // The reader's fatal error: reports "ERROR : (message) 'key = value' Line = n file = path"
    // through the critical-error report and ends the program with a failure status.
    [[noreturn]] void Fail(const char* message);
    // The text Fail reports.
    std::string FormatFailure(const char* message) const;

    static FailHandler SetFailHandler(FailHandler handler);

    // The country whose block the scenario reader is reading; null outside a country block.
    // Setting it by object or by id keeps both views of the one country equal.
    CVQCountry* GetCurrentCountry() const { return m_currentCountry; }
    void SetCurrentCountry(CVQCountry* country);

    CTokenStream& GetStream() { return m_stream; }
    const CToken& GetKey() const { return m_key; }
    const CToken& GetEquals() const { return m_equals; }
    const CToken& GetValue() const { return m_value; }

    // The id of that country (objects read inside its block belong to it); -1 outside every
    // country block. An id without a country object leaves the object view null.
    int GetCountry() const { return m_country; }
    void SetCountry(int countryId);

private:
    CTokenStream m_stream;
    CToken m_key;
    CToken m_equals;
    CToken m_value;
    int ReadCountryObject();
    // Reports (once) that the file ends inside the object.
    void ReportCut(const char* object);
    int ReadProvinceObject();
    int ReadIncludeObject();
    void ReadMapBlock();
    void ReadCarriedFlags();

    CVQCountry* m_currentCountry = nullptr;
    int m_country = -1;
    bool m_carryOver = false;
    bool m_cutReported = false;  // a block reader said where the file ends early
    std::vector<std::string> m_objectsRead;  // the top-level objects that one file holds once
    std::string m_scenarioName;  // at most 511 characters
};

// The decimal conversions readers apply to a value token's text: the leading number of the
// text, 0 when there is none. Integers beyond 32 bits stop at the nearest limit.
int32_t ParseScriptInt(const char* text);
float ParseScriptFloat(const char* text);
