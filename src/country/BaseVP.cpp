/*
 * Keeps six accumulators and, through Add, raises the owning country's victory point total with
 * them. Read fills the accumulators alone and leaves that total as it is, and ToScript writes all
 * six in index order.
 */
#include "country/BaseVP.h"

#include "core/Diagnostics.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"

void CVQBaseVP::Add(int index, float amount) {
    if (index < 0 || index >= kCount) {
        LogError("Victory points for an unknown entry %d ignored", index);
        return;
    }
    values[index] += amount;
    if (m_owner) m_owner->victoryPoints += amount;
}

int CVQBaseVP::Read(CScriptReader* reader) {
    CTokenStream& stream = reader->GetStream();
    int count = 0;
    for (;;) {
        const CToken& next = stream.Peek();
        if (next.Is(kTokenCloseBrace) || next.Is(kTokenEnd)) break;
        if (next.Is(kTokenComma)) {
            stream.Next();
            continue;
        }
        if (!next.Is(kTokenNumber)) reader->Fail("basevp: Unexpected field");
        // count reaches 6 only after six stored values, so the fatal error here stops a seventh
        // from being written past the array.
        if (count == kCount) reader->Fail("Too many values for basevp");
        stream.Next();
        values[count++] = ParseScriptFloat(stream.GetCurrent().GetText());
    }
    reader->EndsNamedBlock("basevp");
    return 0;
}

CLSList* CVQBaseVP::ToScript() {
    auto* list = new CLSList;
    for (float value : values) list->Add(new CLFloat(value));
    return list;
}
