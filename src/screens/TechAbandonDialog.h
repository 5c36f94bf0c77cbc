// CAbondonDoctrineWindow, the yes/no question before a researched doctrine is given up again.
// OK sends the removal to the player's own country on every machine; cancel sends nothing.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/Window.h"

#include <memory>
#include <string>

class CTechnologyApp;
class CVQGenericButton;

class CAbondonDoctrineWindow : public CWindow {
public:
    // Joins the interface's window list, which owns it, and counts as an open message box.
    explicit CAbondonDoctrineWindow(const CTechnologyApp& application);
    ~CAbondonDoctrineWindow() override;

    // 1 once OK or cancel was clicked.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    const std::string& GetQuestion() const { return m_question; }
    CVQGenericButton* GetOkButton() const { return m_ok.get(); }
    CVQGenericButton* GetCancelButton() const { return m_cancel.get(); }

private:
    CVQID m_application;
    std::string m_question;
    std::unique_ptr<CVQGenericButton> m_ok;
    std::unique_ptr<CVQGenericButton> m_cancel;
};
