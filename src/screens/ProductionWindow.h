// CProductionWindow, the human player's full-screen production window (window 14): how the IC is
// shared between six uses, how money is shared between eight lines, what is ordered and in which
// order the queue runs. The window only shows the country and asks for changes through the
// country's requests; the queue rows, the order panels and the resource summary live in their
// own files (ProductionQueue, ProductionOrders, ProductionSummary).
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <array>
#include <memory>
#include <string>

class CAutoProdWindow;
class CNewListBox;
class CSlider;
class CVQBtn;
class CVQCountry;
class CVQGenericButton;

class CProductionWindow : public CInformationWindow {
public:
    const CSprite* GetScreenBackground() const override { return m_background.get(); }
    static constexpr int kShares = 6;
    static constexpr int kMoneyLines = 8;
    static constexpr int kSliderRange = 1000;
    static constexpr int kTabs = 5;
    static constexpr int kQuickButtons = 6;
    static constexpr int kBrigadeTypes = 51;
    enum EShare { kConsumer, kProduction, kSupplies, kReinforcement, kUpgrade, kInfrastructure };
    enum EMoney { kMoneyConsumer, kMoneyMilitary, kMoneyIntelligence, kMoneyResearch, kMoneyNuclear,
                  kMoneySyntheticOil, kMoneySyntheticRares, kMoneyNuclearPower };
    enum EMode { kModeDivisions, kModeAir, kModeNaval, kModeBrigades, kModeBuildings };
    // The quick building panel's items.
    enum EQuickItem { kQuickNavalBase = 3, kQuickAirBase = 5, kQuickAntiAir = 7, kQuickRadar = 10,
                      kQuickEscorts = 14, kQuickTransports = 15 };

    explicit CProductionWindow(CVQPlayer* owner);
    ~CProductionWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool ShowContextMenu(int, int) override { return false; }

    // Every slider from the country's shares x 1000, held to the slider's range; one step of a
    // share slider is 0.01 IC.
    void SyncSliders(const CVQCountry& country);
    // The automatic split of the IC: the share knobs are enabled and the share sliders set.
    void ShowShares(const float (&shares)[kShares]);
    // Moves one share slider by delta, within its range; answers how far it really moved.
    float StepShareSlider(CSlider* slider, float delta);
    // Spreads what the six shares lack of 1000: first over the sliders not changed on this
    // event, then onto those just let go. Answers what is left unspread.
    float RebalanceShares(const std::array<bool, kShares>& changed, const std::array<bool, kShares>& released);
    // Sends each waiting budget request, in the order minimum, maximum, expense, investment.
    void SendPendingRequests();
    // The consumer expense line's figure for the need, the slider's share s and the dissent, and
    // its colour: red below half the need, orange below the need, green when paid in full.
    enum EFigureColour { kFigureWhite, kFigureGreen, kFigureOrange, kFigureRed };
    static EFigureColour ConsumerExpenseFigure(float need, float s, float dissent, float& value);
    // The long roll-over of share slider index, at most 2,047 characters.
    std::string GetShareSliderText(int index) const;
    // The text of money line j's roll-over.
    std::string GetMoneySliderText(int index) const;

    // ---- The production queue (ProductionQueue.cpp)
    void FillDevelopmentList();
    // Rebuilds the list when an item left it, another came, or the list is marked dirty.
    void RefreshDevelopmentList();
    CNewListBox* GetQueueList() const { return m_queueList.get(); }

    // ---- The order panels (ProductionOrders.cpp)
    void FillModelList();
    void RecomputeOrder();
    void OpenBuildingPanel(int item);
    void OrderQuickBuilding();
    // One start request per run for the new-order panel's order.
    void StartOrder();
    // How many brigades a division type may take.
    static int GetExtraBrigadeLimit(int divisionType);
    CNewListBox* GetModelList() const { return m_modelList.get(); }

    // ---- The resource summary (ProductionSummary.cpp)
    // "%.0f (%+.1f)" of a stock and its daily change.
    static std::string FormatStockLine(float stock, float change, int decimals);
    // The IC no use takes, rounded: the production share's rest and the unneeded parts of the
    // reinforcement, upgrade and infrastructure shares.
    static int GetIdleIC(const CVQCountry& country);

    CVQCountry* GetCountry() const;
    CSlider* GetShareSlider(int i) const { return m_shareSliders[static_cast<size_t>(i)].get(); }
    CSlider* GetMinimumSlider(int i) const { return m_minimumSliders[static_cast<size_t>(i)].get(); }
    CSlider* GetMaximumSlider(int i) const { return m_maximumSliders[static_cast<size_t>(i)].get(); }
    CSlider* GetMoneySlider(int i) const { return m_moneySliders[static_cast<size_t>(i)].get(); }
    CVQBtn* GetTab(int mode) const { return m_tabs[static_cast<size_t>(mode)].get(); }
    CVQBtn* GetQuickButton(int i) const { return m_quickButtons[static_cast<size_t>(i)].get(); }
    CVQGenericButton* GetStartButton() const { return m_startButton.get(); }
    CVQGenericButton* GetCloseButton() const { return m_closeButton.get(); }
    CVQBtn* GetCountButton(bool plus) const { return (plus ? m_countPlus : m_countMinus).get(); }
    CVQBtn* GetRunsButton(bool plus) const { return (plus ? m_runsPlus : m_runsMinus).get(); }
    CVQBtn* GetBrigadeBox(int type) const { return m_brigadeBoxes[static_cast<size_t>(type)].get(); }
    CAutoProdWindow* GetAutoWindow() const { return m_autoWindow.get(); }
    CVQGenericButton* GetAutoButton() const { return m_autoButton.get(); }

    // The pending flags: investment, expense, minimum, maximum.
    enum EPending { kPendingInvestment, kPendingExpense, kPendingMinimum, kPendingMaximum };
    std::array<bool, 4> m_pending{};
    bool m_sliderHeld = false;
    bool m_listDirty = false;
    bool m_queueShown = true;
    bool m_modelListShown = false;
    bool m_buildingTab = false;
    bool m_quickPanelOpen = false;
    int m_mode = kModeDivisions;

    // ---- The order: the chosen row, count, runs and the figures of one line.
    int m_selectedType = 0;
    int m_selectedBrigadeType = 0;
    int m_selectedModel = 0;
    int m_count = 1;
    int m_runs = 1;
    int m_quickItem = 0;
    int m_days = 0;  // whole days
    float m_dailyCost = 0.0f;
    float m_manpower = 0.0f;
    int m_reactorsInProduction = 0;
    std::array<bool, kBrigadeTypes> m_brigadeTicked{};
    std::array<bool, kBrigadeTypes> m_brigadeSelected{};

private:
    void BuildFrame();
    void BuildBudgetSliders();
    void BuildOrderWidgets();
    void BuildSummaryWidgets();
    // Steps 2 to 5 of the event order: the tabs, the auto-production button and the quick buttons.
    // Widgets are offered the event only while `answer` says nothing has consumed it.
    int HandleTabsAndQuickButtons(CVQEvent* event, int answer);
    void EnableTabs();
    // Step 7: the money and share sliders, the rebalancing and the sends.
    int HandleBudgetSliders(CVQEvent* event, int answer);
    // The centre panel's states; `answer` as above.
    int HandleQueue(CVQEvent* event, int answer);
    int HandleNewOrderPanel(CVQEvent* event, int answer);
    int HandleQuickPanel(CVQEvent* event, int answer);
    // The count and runs buttons, with the reactor cap.
    int HandleCountAndRuns(CVQEvent* event, int answer, bool reactors);
    int HandleBrigadeBoxes(CVQEvent* event, int answer);
    bool ReactorCapReached();
    void DrawFrame();
    void DrawBudgetPanel();
    void DrawNewOrderPanel();
    void DrawQuickPanel();
    void DrawOrderFigures(int x, int lampX, int y, bool retooling);
    void DrawModelStatistics();
    void DrawResourceSummary();
    void ReloadModelPicture();
    bool ProductionRuleOn() const;
    // Sends one waiting budget request, when it waits.
    void SendPending(EPending which);
    bool AutoSlidersOn() const;
    bool AdvancedSlidersOn() const;
    // The request of one run of the new-order panel, each with a new identity.
    void StartOneRun();
    int CountUnitsUnderConstruction() const;
    // The status item (0 oil, 1 metal, 2 rare materials, 3 money, 4 manpower, 5 energy, 6 IC,
    // 7 supplies) of the resource icon under the point; -1 when none.
    int ResourceIconAt(int x, int y) const;
    const char* ResourceRollOverText(int item) const;
    // The brigade boxes' and the statistics picture's texts of the order panels.
    const char* OrderRollOverText(int x, int y);
    const char* OrderDisabledRollOverText(int x, int y);

    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CSprite> m_overlay;
    std::array<std::unique_ptr<CVQBtn>, kTabs> m_tabs;
    std::array<std::unique_ptr<CSprite>, 4> m_tabIcons;
    std::array<std::unique_ptr<CVQBtn>, kQuickButtons> m_quickButtons;
    std::array<std::unique_ptr<CSprite>, 2> m_quickIcons;
    std::unique_ptr<CVQGenericButton> m_autoButton;
    std::unique_ptr<CAutoProdWindow> m_autoWindow;
    std::array<std::unique_ptr<CSlider>, kShares> m_shareSliders;
    std::array<std::unique_ptr<CSlider>, kShares> m_minimumSliders;
    std::array<std::unique_ptr<CSlider>, kShares> m_maximumSliders;
    std::array<std::unique_ptr<CSlider>, kMoneyLines> m_moneySliders;
    // Whether each slider was moving before the event: a slider stops counting as moving on
    // the event that lets it go, when the window still has to send its value.
    std::array<bool, kShares> m_shareWasMoving{};
    std::array<bool, kShares> m_minimumWasMoving{};
    std::array<bool, kShares> m_maximumWasMoving{};
    std::array<bool, kMoneyLines> m_moneyWasMoving{};

    std::unique_ptr<CNewListBox> m_queueList;
    std::unique_ptr<CNewListBox> m_modelList;
    std::unique_ptr<CNewListBox> m_descriptionList;
    std::unique_ptr<CSprite> m_orderBackground;
    std::unique_ptr<CSprite> m_modelPicture;
    std::unique_ptr<CSprite> m_previewFrame;
    std::unique_ptr<CSprite> m_brigadeStrip;
    std::unique_ptr<CSprite> m_quickBackground;
    std::unique_ptr<CSprite> m_quickPicture;
    std::unique_ptr<CVQGenericButton> m_startButton;
    std::unique_ptr<CVQGenericButton> m_closeButton;
    std::unique_ptr<CVQBtn> m_countPlus, m_countMinus, m_runsPlus, m_runsMinus;
    std::array<std::unique_ptr<CSprite>, 3> m_smallLamps;
    std::array<std::unique_ptr<CSprite>, kBrigadeTypes> m_brigadeIcons;
    std::array<std::unique_ptr<CVQBtn>, kBrigadeTypes> m_brigadeBoxes;
    CSprite* m_statisticsPicture = nullptr;  // one of the sprites above, or none
    // The selection the picture was loaded for; -1 forces a reload.
    int m_pictureType = -1, m_pictureBrigade = -1, m_pictureModel = -1;
    std::array<std::unique_ptr<CSprite>, 8> m_resourceIcons;
};

// The local player's production screen; null while none exists.
extern CProductionWindow* g_productionWindow;
