// The pop-up of the politics window that lists who may take a minister post or what may fill a
// national-idea slot of the player's own country; a click on a candidate's picture requests the
// change and closes it.
#pragma once

#include "core/Identity.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>
#include <vector>

struct CMinisterPersonality;
class CVQCancelButton;
class CVQLightedButton;

// Whether the minister pop-up of the post would list anyone; never for posts 0 and 1.
bool HasReplacementMinister(int post);
// The candidates the pop-ups list for the player's country.
std::vector<CVQID> MinisterCandidates(int post, const CVQID& current);
std::vector<const CMinisterPersonality*> IdeaCandidates(int slot, const CMinisterPersonality* current);

class CIWMinisterSlot : public CNewListBoxEntry {
public:
    CIWMinisterSlot(const CVQID& minister, int post);
    CIWMinisterSlot(const CMinisterPersonality* idea, int slot);
    ~CIWMinisterSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 56; }
    int GetWidth() const override { return 200; }
    const char* GetRollOverText(int x, int y) override;
    CVQLightedButton* GetPicture() const { return m_picture; }
    // What a click on the picture does.
    void Choose();

private:
    bool m_idea;
    const CMinisterPersonality* m_ideaRecord = nullptr;
    CVQID m_minister;
    int m_slot;
    CVQLightedButton* m_picture = nullptr;  // owned
    std::unique_ptr<CNewListBox> m_description;
    std::string m_rollOver;
};

class CIWMinisterReplacement : public CSprite {
public:
    CIWMinisterReplacement(const CVQID& current, int post);
    CIWMinisterReplacement(const CMinisterPersonality* current, int slot);
    ~CIWMinisterReplacement() override;

    // 1 when the pop-up is to close, 3 when it consumed the event, else 0.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);

    CNewListBox* GetList() const { return m_list.get(); }
    CVQCancelButton* GetCancel() const { return m_cancel.get(); }
    bool IsIdea() const { return m_idea; }

private:
    void Build(const char* background, const std::string& picture, const std::string& description);

    bool m_idea;
    const CMinisterPersonality* m_currentIdea = nullptr;
    CVQID m_currentMinister;
    int m_slot;
    std::unique_ptr<CNewListBox> m_list;
    std::unique_ptr<CVQCancelButton> m_cancel;
    CVQLightedButton* m_picture = nullptr;  // owned
    std::unique_ptr<CNewListBox> m_description;
    std::string m_rollOver;
};
