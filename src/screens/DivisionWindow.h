// CDivisionWindow, side window 20: one division of the player (the pending division) with its
// name box, pictures, brigades, unit and province rows and a table of its values, and buttons to
// disband it, detach or attach a brigade, show the ships it sank, load or unload a nuclear bomb
// and turn a destroyer or transport division into convoy ships. Attaching opens
// CBrigadeAttachmentWindow, a pop-up of the pool's brigades that fit the division.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>

class CDivision;
class CEditBox;
class CIWProvSlot;
class CIWUnitInfoSlot;
class CNewListBox;
class CVQGenericButton;

class CBrigadeAttachmentWindow : public CSprite {
public:
    // Lists a pool row for every brigade of the player's pool that may join the division.
    explicit CBrigadeAttachmentWindow(const CDivision& division);
    ~CBrigadeAttachmentWindow() override;

    // 1 when closed (its button, or a release outside it nothing took), else what took it.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y);
    const char* GetDisabledRollOverText(int x, int y);

    CNewListBox& GetList() { return *m_list; }
    CVQGenericButton* GetCloseButton() const { return m_close.get(); }

private:
    std::unique_ptr<CNewListBox> m_list;
    std::unique_ptr<CVQGenericButton> m_close;
};

class CDivisionWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 20;
    static constexpr int kBrigadePictures = 5;

    explicit CDivisionWindow(CVQPlayer* owner);
    ~CDivisionWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool HasForwardBack() override { return true; }
    void Forward() override { Step(true); }
    void Back() override { Step(false); }
    bool SuppressForwardBack() override;

    CDivision* FindDivision() const;
    CEditBox& GetNameBox() { return *m_nameBox; }
    CVQBtn* GetDisbandButton() const { return m_disband.get(); }
    CVQBtn* GetDetachButton() const { return m_detach.get(); }
    CVQBtn* GetAttachButton() const { return m_attach.get(); }
    CVQBtn* GetKillsButton() const { return m_kills.get(); }
    CVQBtn* GetLoadNukeButton() const { return m_loadNuke.get(); }
    CVQBtn* GetUnloadNukeButton() const { return m_unloadNuke.get(); }
    CVQBtn* GetEscortButton() const { return m_escort.get(); }
    CVQBtn* GetTransportButton() const { return m_transport.get(); }
    CBrigadeAttachmentWindow* GetPopup() const { return m_popup.get(); }
    // The picture brigade slot i shows: its path, "auxiliarybig" for the stand-in, or empty.
    const std::string& GetBrigadePicturePath(int slot) const { return m_brigadePaths.at(static_cast<size_t>(slot)); }
    // The manpower disbanding gives back: strength share of the model's manpower and of the
    // player's best model of the division's brigade type; 0 without a model record.
    static float DisbandManpower(const CDivision& division);
    // The pool brigades that may join the division.
    static int CountAttachableBrigades(const CDivision& division);

private:
    void Step(bool forward);
    void OpenConfirmation(const char* key, int kind);
    void UpdateButtonStates(CDivision& division);
    void DrawValues(const CDivision& division);
    void DrawBrigadePictures(const CDivision& division);
    void PlaceButtons(const CDivision& division);
    // Whether the illustration file exists; asked once per path.
    bool IllustrationExists(const std::string& path);
    // The brigade illustration path of a country's brigade type and model; looked up once per
    // combination, as the files it tries are asked once.
    const std::string& BrigadeIllustrationPath(const CVQCountry& country, int type, int model);

    std::unique_ptr<CVQBtn> m_escort;
    std::unique_ptr<CVQBtn> m_transport;
    std::unique_ptr<CVQBtn> m_disband;
    std::unique_ptr<CVQBtn> m_detach;
    std::unique_ptr<CVQBtn> m_attach;
    std::unique_ptr<CVQBtn> m_kills;
    CVQID m_division;
    std::unique_ptr<CVQBtn> m_loadNuke;
    std::unique_ptr<CVQBtn> m_unloadNuke;
    std::unique_ptr<CSprite> m_nukeIcon;
    std::unique_ptr<CEditBox> m_nameBox;
    std::unique_ptr<CIWProvSlot> m_provinceRow;
    std::unique_ptr<CIWUnitInfoSlot> m_unitRow;
    std::unique_ptr<CBrigadeAttachmentWindow> m_popup;
    std::unique_ptr<CSprite> m_picture;
    std::array<std::unique_ptr<CSprite>, kBrigadePictures> m_brigadePictures;
    std::array<std::string, kBrigadePictures> m_brigadePaths;
    std::unique_ptr<CSprite> m_background;
    std::map<std::string, bool> m_illustrationExists;
    std::map<std::tuple<std::string, int, int>, std::string> m_brigadeIllustrations;
    std::string m_text;
};
