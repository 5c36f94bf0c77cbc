// How texts read on the screen: CFont::DrawText notes a text whose glyphs ran past the left or
// right side of its clip or, on the screen, out of the window it belongs to, and, while the
// checks are on, a text whose colour stands out from the pixels under its glyphs by less than
// the least contrast. The whole-program walk-throughs read
// them (the "texts" and "contrast" steps of a walk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts cut since the last call, each once with its font and box.
std::vector<std::string> TakeCutTexts();
// While one lives, texts cut by their clip are not noted: for the few boxes whose layout cuts a
// long text on purpose (a name column clipped to its width).
class CTextCutOnPurpose {
public:
    CTextCutOnPurpose();
    ~CTextCutOnPurpose();
    CTextCutOnPurpose(const CTextCutOnPurpose&) = delete;
    CTextCutOnPurpose& operator=(const CTextCutOnPurpose&) = delete;
};

// While one lives, the texts drawn on the screen belong to the window that covers left..right,
// top..bottom (right and bottom exclusive): a glyph drawn on the screen outside it is a text run
// past its window, noted with the cut texts. A window's content is drawn inside one; nested, the
// inner window holds until it ends.
class CTextWindow {
public:
    CTextWindow(int left, int top, int right, int bottom);
    ~CTextWindow();
    CTextWindow(const CTextWindow&) = delete;
    CTextWindow& operator=(const CTextWindow&) = delete;
    // The window the texts drawn now belong to; null outside every window.
    static const CTextWindow* Innermost();
    bool Covers(int left, int top, int right, int bottom) const {
        return left >= m_left && top >= m_top && right <= m_right && bottom <= m_bottom;
    }
    std::string Describe() const;

private:
    const CTextWindow* m_outer;
    int m_left, m_top, m_right, m_bottom;
};

// The least contrast ratio of a text's colour against what lies under it.
constexpr double kLeastTextContrast = 4.5;
// The relative luminance of a colour 0x..RRGGBB (0 black to 1 white), and the contrast ratio of
// two luminances (1 to 21).
double RelativeLuminance(uint32_t colour);
double ContrastRatio(double luminance, double otherLuminance);
// The contrast of the texts drawn into 32-bit pictures is measured only while the checks are on
// (it reads the pixels under every glyph).
void SetTextChecks(bool on);
// The texts drawn with too little contrast since the last call, each once with where it begins
// and its ratio: "\"text\" at x,y (contrast r)".
std::vector<std::string> TakeFaintTexts();

// While the checks are on, the font notes where each text's glyphs land in 32-bit pictures.
// The texts drawn over another text's glyphs in one frame since the last call, each pair once.
std::vector<std::string> TakeOverlappingTexts();
// The texts of the frame last shown on the screen that something drawn after them covers in
// part (a text wholly under a window laid over it is not one).
std::vector<std::string> TakeCoveredTexts();
// A frame went to the screen: the texts drawn from now on belong to the next.
void NoteTextFrameShown();
