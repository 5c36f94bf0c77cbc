// The diplomatic action dialogs of the politics window: the table of the 28 action codes (row
// key, dialog picture, title and chance), the common base CIWAction, the factory
// CreateActionDialog and the dialogs that only describe an action or let the player choose a unit,
// a nation, an agreement or the amounts of a trade agreement. A dialog never sends anything: the
// window reads what the player composed and carries the action out.
#pragma once

#include "core/Identity.h"
#include "country/diplomacy/TradeDeal.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>

class CSlider;
class CVQCountry;
class CVQPeaceOffer;
class CVQTreaty;
class CVQUnit;

constexpr int kDiplomaticActionCount = 28;

enum class EActionTitle : uint8_t { kNone, kLine, kBox };
enum class EActionDialog : uint8_t {
    kNone,
    kSimple,
    kNegotiations,
    kPeace,
    kOfferTradeAgreement,
    kCancelTradeAgreement,
    kSendForce,
    kExpeditionaryForces,
    kVassal,
};

// What each action code brings: its row key, its dialog, picture (under "gfx\interface\"), title
// key and kind, and the letter of the chance its dialog shows (0 for none).
struct SDiplomaticActionInfo {
    int code;
    const char* key;
    EActionDialog dialog;
    const char* picture;
    const char* title;
    EActionTitle titleKind;
    char chance;
};
const std::array<SDiplomaticActionInfo, kDiplomaticActionCount>& DiplomaticActionTable();
// Null outside 0..27.
const SDiplomaticActionInfo* FindDiplomaticAction(int code);

// The colour of a chance c (0 to 100): red falls and green rises with it.
struct SChanceColour {
    int red, green, blue;
};
SChanceColour ChanceColour(int chance);
// The country claims territory of the other: one of its national provinces is in the other's hands.
bool ClaimsTerritoryOf(const CVQCountry& country, int other);

// The chance the dialog of the code shows against the target; -1 when it shows none.
int ActionDialogChance(int code, int player, int target);

// The base of every action dialog; its picture is the dialog's background.
class CIWAction : public CSprite {
public:
    CIWAction(int type, int target, const char* picture);
    ~CIWAction() override;

    int Draw(int layer = 0) override;
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);
    virtual bool CanConfirm() { return true; }
    virtual bool UsesStandardButtons() { return true; }
    virtual bool WideOkButton() { return false; }
    virtual CVQUnit* GetSelectedUnit(int country);
    virtual CTradeDeal* GetTradeDeal() { return nullptr; }
    virtual CVQPeaceOffer* GetPeaceOffer() { return nullptr; }
    virtual CVQTreaty* GetSelectedAgreement() { return nullptr; }

    // The background, then the three lines of the common frame.
    void DrawFrame();
    int GetTarget() const { return m_target; }
    void SetTarget(int target) { m_target = target; }
    int GetType() const { return m_type; }
    // The dialog's top left corner and width.
    CPoint Origin() const;
    int Width() const;

    // The texts the simple dialogs draw, for the tests: title and content box lines.
    std::string TitleText() const;
    std::string ContentText() const;

protected:
    int m_target;
    int m_type;
};

// Null for code 23 and any code outside 0..27; the caller owns the dialog.
std::unique_ptr<CIWAction> CreateActionDialog(int type, int target);

// ---- Unit, nation and expeditionary-force choices --------------------------------------------------

class CIWSendForceAction : public CIWAction {
public:
    explicit CIWSendForceAction(int target);
    ~CIWSendForceAction() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool CanConfirm() override { return GetSelectedUnit(0) != nullptr; }
    CVQUnit* GetSelectedUnit(int country) override;
    // Land units, then air, then naval, each as the unit list holds them, the player's own only.
    void FillUnitList();
    CNewListBox* GetList() const { return m_units.get(); }

private:
    std::unique_ptr<CNewListBox> m_units;
};

class CIWEExpiditionaryForcesAction : public CIWAction {
public:
    explicit CIWEExpiditionaryForcesAction(int target);
    int HandleEvent(CVQEvent*) override { return 0; }
    int Draw(int layer = 0) override;
    // "DO_WE_NEED" while the player refuses forces from the target, else "WE_DONT_WANT".
    const char* TitleKey() const;
};

// A nation the player may liberate.
class CPossibleVassal : public CNewListBoxEntry {
public:
    explicit CPossibleVassal(int country);
    ~CPossibleVassal() override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 22; }
    int GetWidth() const override { return 224; }
    const char* GetRollOverText(int x, int y) override;
    int GetCountry() const { return m_country; }

private:
    std::unique_ptr<CSprite> m_flag;
    int m_country;
    std::string m_rollOver;
};

class CIWVassalAction : public CIWAction {
public:
    CIWVassalAction();
    ~CIWVassalAction() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y) override;
    bool CanConfirm() override;
    CNewListBox* GetList() const { return m_nations.get(); }

private:
    std::unique_ptr<CNewListBox> m_nations;
};

// ---- Trade agreements ------------------------------------------------------------------------------

// The agreement list of the cancel dialog: a click highlights the row and selects it.
class CTAListBox : public CNewListBox {
public:
    CTAListBox(int width, int height);
    void OnRowClicked(CNewListBoxEntry* row) override;
    void RemoveAll() override;
    class CIWTreatyInfoSlot* GetSelected() const { return m_selected; }

private:
    class CIWTreatyInfoSlot* m_selected = nullptr;
};

class CIWCancelTradeAgreementAction : public CIWAction {
public:
    explicit CIWCancelTradeAgreementAction(int target);
    ~CIWCancelTradeAgreementAction() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool CanConfirm() override { return GetSelectedAgreement() != nullptr; }
    CVQTreaty* GetSelectedAgreement() override;
    CTAListBox* GetList() const { return m_agreements.get(); }

private:
    std::unique_ptr<CTAListBox> m_agreements;
};

class CIWOfferTradeAgreementAction : public CIWAction {
public:
    // Sliders in the agreement order: oil, energy, metal, rare materials, money, supplies.
    static constexpr int kSliders = 6;

    CIWOfferTradeAgreementAction(int target, const char* picture);
    ~CIWOfferTradeAgreementAction() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y) override;
    bool CanConfirm() override;
    CTradeDeal* GetTradeDeal() override;
    virtual int UpdateConvoysNeeded();

    // The player gives at most its surplus (100 for money and supplies) and asks at most the
    // target's: the sliders' limit fractions, recomputed at every event.
    void UpdateBands();
    CSlider* GetSlider(int i) const { return m_sliders[static_cast<size_t>(i)].get(); }
    bool IsByConvoy() const { return m_byConvoy; }
    bool IsBlocked() const { return m_blocked; }
    int GetRouteLegs() const { return m_routeLegs; }
    int GetConvoysNeeded() const { return m_convoysNeeded; }
    // For the tests and the trade window: the route as if found.
    void SetRoute(bool byConvoy, bool blocked, int legs) {
        m_byConvoy = byConvoy;
        m_blocked = blocked;
        m_routeLegs = legs;
    }

private:
    void FindRoute();

    bool m_blocked = false;
    CTradeDeal m_deal;
    std::unique_ptr<CSprite> m_playerShield;
    std::unique_ptr<CSprite> m_targetShield;
    std::array<std::unique_ptr<CSlider>, kSliders> m_sliders;
    std::array<std::unique_ptr<CSprite>, kSliders> m_icons;
    bool m_byConvoy = false;
    int m_playerPort = 0;
    int m_targetPort = 0;
    int m_routeLegs = 0;
    int m_convoysNeeded = 0;
    std::string m_rollOver;
};
