// CVQPage: the base of the end-of-year report's pages. A page draws its common parts, opens
// (fills itself) when it is shown and closes (lets go of what it made) when it is left, and
// keeps the position the report gives it. The report completes the page's common parts.
#pragma once

#include "core/VQObj.h"

class CVQPage : public CDrawable {
public:
    // The page's own x positions are counted from this column of the report.
    static constexpr int kColumnOffset = 472;

    CVQPage() = default;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int Read(CScriptReader*) override { return 0; }
    // The common parts of every page; nothing is drawn by the base yet.
    int Draw(int layer = 0) override;
    virtual void Open() {}
    virtual void Close() {}

    void SetPagePosition(int a, int b) {
        m_a = a;
        m_b = b;
    }
    int GetPageX() const { return m_a - kColumnOffset; }
    int GetPageY() const { return m_b; }

private:
    int m_a = 0;
    int m_b = 0;
};
