// The answer pop-ups: one CPopupDialog per kind of proposal another country makes to the player
// (an alliance invitation, a request to join the player's alliance, a territory demand, a trade,
// a non-aggression pact, a peace offer, an offer of annexation, an offer of military access).
// Each writes the proposal into the box's lines, answers through the player's country with the
// proposal's parties and terms unchanged, and declines itself once the proposal is impossible.
// The player's proposal hooks make them; the player's pop-up list owns them.
#pragma once

#include "core/VQID.h"
#include "country/diplomacy/TradeDeal.h"
#include "screens/PopupDialog.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CVQCountry;

class CAnswerPopup : public CPopupDialog {
public:
    static constexpr size_t kRollOverSize = 1246;  // characters with the terminating zero
    static constexpr size_t kListTextSize = 8191;
    static constexpr int kProposalSound = 31;
    static constexpr int kTradeSound = 24;

    // The composed text of box line 0..7; empty for a line the pop-up leaves blank.
    const std::string& GetLineText(int line) const;
    const char* GetRollOverText() override { return m_rollOver.c_str(); }

protected:
    // `country` is the asking country, whose shields the box shows.
    CAnswerPopup(int kind, CVQPlayer* owner, int sound, int country);

    // The player's country; null when it is gone.
    CVQCountry* OwnerCountry() const;
    int OwnerId() const;
    void SetLine(int line, const std::string& text);
    // The key's text through the form of address, then with the country's name for its "%s".
    static std::string Sentence(const char* key, int country);
    // Lines 0 and 1 (the label and the asking country's name) when that country exists, then
    // Show and SetCountry.
    void Finish(int asking);
    // Holds the roll-over text at the size of the strip's buffer; empty for a null key.
    const char* SetRollOver(const char* key, int country);
    void RemoveAcceptHotKey();

    std::array<std::string, kListCount> m_lines;
    std::string m_rollOver;
};

class CVQAnswerInvitationWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 25;
    // `inviter` is the member that sent the invitation; the answer names it as it came.
    CVQAnswerInvitationWindow(CVQPlayer* owner, const CVQID& alliance, int inviter);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;
    const CVQID& GetAlliance() const { return m_alliance; }

private:
    CVQID m_alliance;
    int m_inviter;
};

class CVQAnswerJoinWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 31;
    CVQAnswerJoinWindow(CVQPlayer* owner, const CVQID& alliance, int asking);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;

private:
    CVQID m_alliance;
    int m_asking;
};

class CVQAnswerDemandTerritoryWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 66;
    CVQAnswerDemandTerritoryWindow(CVQPlayer* owner, int demanding);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;

private:
    int m_demanding;
};

class CVQAnswerTradeWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 82;
    static constexpr size_t kRecordSize = 240;
    // The diplomatic record as the proposal arrived; a shorter block is padded with zeros.
    CVQAnswerTradeWindow(CVQPlayer* owner, std::span<const uint8_t> record);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override { return ""; }
    const std::array<uint8_t, kRecordSize>& GetRecord() const { return m_record; }
    int GetProposer() const { return m_proposer; }

    // What one side of the record lists: `given` the proposer's side (positive amounts), else the
    // answering side's (negative amounts, shown without their sign). "CONVOY_NADA" when empty.
    static std::string DescribeSide(std::span<const uint8_t> record, bool given);
    // The deal of the record: its six amounts, its agreement marks and its eight rows as they came.
    static CTradeDeal DealFromRecord(std::span<const uint8_t> record);

private:
    int m_proposer;
    std::array<uint8_t, kRecordSize> m_record{};
};

class CVQAnswerNonAggressionWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 89;
    CVQAnswerNonAggressionWindow(CVQPlayer* owner, int proposer);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;
    int GetProposer() const { return m_proposer; }

private:
    int m_proposer;
};

class CVQAnswerOfferPeaceWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 22;
    CVQAnswerOfferPeaceWindow(CVQPlayer* owner, const CVQID& offer, int offering);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;

private:
    CVQID m_offer;
    int m_offering;
};

class CVQAnswerOfferAnnexationWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 96;
    CVQAnswerOfferAnnexationWindow(CVQPlayer* owner, int offering);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;

private:
    // 212 accepts, 213 declines: the offering country first, the player's country second.
    void PostAnswer(uint16_t type) const;
    int m_offering;
};

class CVQAnswerOfferMilitaryAccessWindow : public CAnswerPopup {
public:
    static constexpr int kKind = 97;
    CVQAnswerOfferMilitaryAccessWindow(CVQPlayer* owner, int offering);
    int Accept() override;
    int Decline() override;
    bool IsStillValid() override;
    const char* GetRollOverText() override;
    int GetOffering() const { return m_offering; }

private:
    int m_offering;
};
