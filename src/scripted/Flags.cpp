/*
 * Keeps flags as heap records in a ternary tree, reads them from a script block and writes them
 * back as name = value pairs. Names from callers and scripts pass through CutName before they
 * reach the tree. Set and Add change a found record in place and leave a missing one to Create,
 * which drops empty names. Values are narrowed to 16 bits on the way in.
 */
#include "scripted/Flags.h"

#include "core/ExcelParse.h"
#include "core/Keywords.h"
#include "persistence/ScriptReader.h"

#include <algorithm>
#include <map>

namespace {

// Names are held in the record's size; the tree key is the same cut text, so lookups agree.
std::string CutName(const char* name) {
    std::string text = name ? name : "";
    if (text.size() > CFlag::kMaxName) text.resize(CFlag::kMaxName);
    return text;
}

// The shorter name comes first when one begins the other, so "war" sorts before "war2". Names
// differing only in letter case count as equal, which lets Parse spot a repeat.
struct CNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = TernaryFoldCase(a[i]);
            const unsigned char y = TernaryFoldCase(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

}  // namespace

CFlags::~CFlags() {
    // The records go before the nodes, because the walk that finds them needs the tree.
    ForEachValue([](CFlag* flag) { delete flag; });
    FreeNodes();
}

bool CFlags::IsSet(const char* name) {
    // Asking changes nothing: only the host checks the triggers that ask, and a name added here
    // would be saved by the host alone.
    const std::string key = CutName(name);
    if (key.empty()) return false;
    const CFlag* flag = Find(key.c_str());
    // A flag holding 0 or a negative number answers the same as a missing one.
    return flag && flag->value > 0;
}

void CFlags::Create(const char* name, int value) {
    const std::string key = CutName(name);
    if (key.empty()) return;
    Insert(key.c_str(), new CFlag{key, static_cast<int16_t>(value)});
}

void CFlags::Set(const char* name, int value) {
    const std::string key = CutName(name);
    if (CFlag* flag = Find(key.c_str()))
        flag->value = static_cast<int16_t>(value);
    else
        Create(key.c_str(), value);
}

void CFlags::Add(const char* name, int amount) {
    const std::string key = CutName(name);
    if (CFlag* flag = Find(key.c_str()))
        flag->value = static_cast<int16_t>(flag->value + amount);
    else
        Create(key.c_str(), amount);
}

int CFlags::GetValue(const char* name) const {
    const CFlag* flag = Find(CutName(name).c_str());
    return flag ? flag->value : 0;
}

int CFlags::Parse(CScriptReader& reader) {
    // Gathered first so that a repeated name keeps its later value whatever order the balanced
    // insertion takes.
    std::map<std::string, int16_t, CNoCaseLess> read;
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result == -1) break;
        if (result == -2) continue;
        if (result == 0) {
            reader.GetStream().Next();
            break;
        }
        const CToken& value = reader.GetValue();
        int number = 0;
        if (value.GetId() == kKeywordYes)
            number = 1;
        else if (value.GetId() != kKeywordNo)
            number = ParseIntLikeAtoi(value.GetText());
        const std::string key = CutName(reader.GetKey().GetText());
        if (key.empty()) continue;
        // Erasing first makes the later spelling replace the earlier one too; assigning to the
        // existing entry would keep the old key.
        read.erase(key);
        read.emplace(key, static_cast<int16_t>(number));
    }
    Lock();
    for (const auto& [name, number] : read) Create(name.c_str(), number);
    Unlock();
    return 0;
}

CLSList* CFlags::BuildScript() {
    auto* list = new CLSList;
    WriteNode(*list, GetRoot());
    return list;
}

void CFlags::WriteNode(CLSList& list, const Node* node) const {
    if (!node) return;
    WriteNode(list, node->lower);
    // A node's own record is written before its equal branch, so a name precedes the longer names
    // that begin with it. Nodes without a record only carry letters.
    if (node->value && !node->value->name.empty())
        list.Add(
            new CLSymbol(new CLIdentifier(node->value->name.c_str()), new CLInteger(node->value->value)));
    WriteNode(list, node->equal);
    WriteNode(list, node->higher);
}
