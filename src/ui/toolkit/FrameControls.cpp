/*
 * Implements two docked framing controls. A Splitter finds the visible sibling with its own
 * alignment whose edge touches it. On a left-button drag with mouse capture it sets that sibling's
 * docked size, clamped between the scaled minimum and a maximum taken at press time from the room
 * beyond the splitter, and OnMoved runs when the drag ends. A StatusBar keeps its panel widths and
 * texts in panels_ and pushes them to the common status window through ApplyPanels after creation,
 * after a DPI change and after each setter, widening middle panels whose text does not fit at the
 * first panel's expense.
 */
#include "ui/toolkit/FrameControls.h"
#include "ui/toolkit/Gdi.h"
#include <algorithm>
#include <windowsx.h>

namespace tk {

// ---- Splitter ----

Splitter::Splitter(Container* parent) : Control(parent)
{
    SetBounds(0, 0, 3, 3);
    // Docked on the left unless the caller realigns it; the alignment decides which sibling counts
    // as the neighbour and whether the bar sizes horizontally or vertically (see Vertical).
    SetAlign(Align::Left);
}

Control::CreateParams Splitter::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = kContainerClass;
    params.OwnClass = true;
    return params;
}

Control* Splitter::Neighbour() const
{
    RECT self = BoundsPx();
    // Picks the first visible sibling with the same alignment whose facing edge meets the splitter
    // exactly, e.g. for a left-docked splitter at x = 150 the sibling whose right edge is 150;
    // nullptr when none touches, and then a press starts no drag.
    for (Control* sibling : Parent()->Controls()) {
        if (sibling == this || !sibling->Visible() || sibling->GetAlign() != GetAlign())
            continue;
        RECT other = sibling->BoundsPx();
        bool touches = false;
        switch (GetAlign()) {
        case Align::Left: touches = other.right == self.left; break;
        case Align::Right: touches = other.left == self.right; break;
        case Align::Top: touches = other.bottom == self.top; break;
        case Align::Bottom: touches = other.top == self.bottom; break;
        // Any other alignment matches no sibling.
        default: break;
        }
        if (touches)
            return sibling;
    }
    return nullptr;
}

int Splitter::PointerPosition(LPARAM lParam) const
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Mouse messages carry splitter client coordinates, which shift as the splitter itself moves
    // during the drag; mapping to the parent gives a fixed frame, so the delta from dragStart_
    // stays meaningful.
    MapWindowPoints(window_, GetParent(window_), &point, 1);
    return Vertical() ? point.x : point.y;
}

void Splitter::Paint(HDC dc)
{
    RECT area;
    GetClientRect(window_, &area);
    // Fills with the parent's background so the bar blends in; WM_ERASEBKGND returns 1 and leaves
    // all drawing here, which avoids an erase-then-paint flicker while dragging.
    FillRect(dc, &area, Parent()->BackgroundBrush());
    if (beveled_)
        DrawEdge(dc, &area, BDR_RAISEDINNER, Vertical() ? (BF_LEFT | BF_RIGHT) : (BF_TOP | BF_BOTTOM));
}

LRESULT Splitter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        // A left-right arrow for a vertical bar, an up-down one otherwise, over the whole
        // splitter.
        SetCursor(LoadCursorW(nullptr, Vertical() ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    case WM_LBUTTONDOWN: {
        // dragged_ also marks a drag in progress; the mouse-move and button-up handlers test it.
        dragged_ = Neighbour();
        if (dragged_ == nullptr)
            return 0;
        dragStart_ = PointerPosition(lParam);
        startSize_ = dragged_->DockedSizePx();
        // What lies beyond the splitter: the client control, or the rest of the parent.
        RECT self = BoundsPx();
        RECT parentArea;
        GetClientRect(GetParent(window_), &parentArea);
        int beyond = 0;
        switch (GetAlign()) {
        // For a left splitter whose right edge is 150 in a parent 600 wide, beyond is 450; right
        // and bottom splitters measure from the parent's left or top edge instead.
        case Align::Left: beyond = parentArea.right - self.right; break;
        case Align::Right: beyond = self.left; break;
        case Align::Top: beyond = parentArea.bottom - self.bottom; break;
        default: beyond = self.top; break;
        }
        // A visible client-aligned sibling replaces that with its own width or height, since it is
        // what gives way as the neighbour grows; with several, the last one in the list decides.
        for (Control* sibling : Parent()->Controls()) {
            if (sibling->Visible() && sibling->GetAlign() == Align::Client) {
                RECT client = sibling->BoundsPx();
                beyond = Vertical() ? client.right - client.left : client.bottom - client.top;
            }
        }
        // E.g. startSize_ 150, beyond 450, minimum 30 gives maxSize_ 570, keeping the minimum for
        // the far side.
        maxSize_ = startSize_ + beyond - ScaleToPx(minSize_);
        SetCapture(window_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragged_ != nullptr && GetCapture() == window_) {
            // Right and bottom neighbours grow as the pointer moves left or up, hence the sign
            // flip.
            int delta = PointerPosition(lParam) - dragStart_;
            if (GetAlign() == Align::Right || GetAlign() == Align::Bottom)
                delta = -delta;
            int minimum = ScaleToPx(minSize_);
            // The upper bound is raised to the minimum when the room was already smaller, so
            // std::clamp never gets lo > hi; e.g. startSize_ 150, delta 500, maxSize_ 570 gives
            // 570.
            int size = std::clamp(startSize_ + delta, minimum, std::max(maxSize_, minimum));
            // Only a real change resizes the neighbour, so moves that land on the same size cause
            // no relayout.
            if (size != dragged_->DockedSizePx())
                dragged_->SetDockedSizePx(size);
        }
        return 0;
    case WM_LBUTTONUP:
    // Also on losing capture, so a drag cut short still ends and reports; clearing dragged_ first
    // stops the WM_CAPTURECHANGED that ReleaseCapture sends from running OnMoved a second time.
    case WM_CAPTURECHANGED:
        if (dragged_ != nullptr) {
            dragged_ = nullptr;
            if (GetCapture() == window_)
                ReleaseCapture();
            if (OnMoved)
                OnMoved();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        Paint(dc);
        EndPaint(window_, &paint);
        return 0;
    }
    }
    return Control::HandleMessage(message, wParam, lParam);
}

// ---- StatusBar ----

StatusBar::StatusBar(Container* parent) : Control(parent)
{
    // Default height of 19 units; AfterCreate raises it to fit the font.
    SetBounds(0, 0, 0, 19);
    SetAlign(Align::Bottom);
}

Control::CreateParams StatusBar::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = STATUSCLASSNAMEW;
    // The layout places the bar; it must not move itself to the parent's bottom.
    params.Style = CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | (sizeGrip_ ? SBARS_SIZEGRIP : 0);
    return params;
}

void StatusBar::AfterCreate()
{
    // Tall enough for a line of its font.
    int height = std::max<int>(FontLineHeight(FontHandle()) + ScaleToPx(6), BoundsPx().bottom - BoundsPx().top);
    ResizeFromContent(BoundsPx().right - BoundsPx().left, height);
    // Panels set before the window existed reach it here.
    ApplyPanels();
}

void StatusBar::DpiChanged(int oldDpi, int newDpi)
{
    Control::DpiChanged(oldDpi, newDpi);
    // Panel widths are kept in units, so they are re-sent scaled for the new DPI.
    ApplyPanels();
}

void StatusBar::ApplyPanels()
{
    // Setters may run before creation; panels_ holds the state until AfterCreate.
    if (window_ == nullptr)
        return;
    if (panels_.empty()) {
        // With no panels the bar shows a single simple part.
        SendMessageW(window_, SB_SIMPLE, TRUE, 0);
        return;
    }
    SendMessageW(window_, SB_SIMPLE, FALSE, 0);
    // A panel after the first is at least as wide as its text (a longer
    // translation); the first, which takes what the window leaves, gives the room.
    std::vector<int> widths;
    for (const PanelInfo& panel : panels_)
        widths.push_back(ScaleToPx(panel.width));
    // Skips the first and the last panel. E.g. widths 100, 50, 50 with the middle text needing 70:
    // extra is 20, giving 80, 70, 50.
    for (size_t index = 1; index + 1 < panels_.size(); ++index) {
        int extra = PanelTextWidth(panels_[index].text) - widths[index];
        if (extra > 0) {
            widths[index] += extra;
            widths[0] = std::max(0, widths[0] - extra);
        }
    }
    std::vector<int> edges;
    int right = 0;
    for (size_t index = 0; index < panels_.size(); ++index) {
        right += widths[index];
        // Parts are given as right edges; -1 on the last stretches it to the bar's right end, e.g.
        // 80, 150, -1.
        edges.push_back(index + 1 == panels_.size() ? -1 : right);
    }
    SendMessageW(window_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t index = 0; index < panels_.size(); ++index)
        SendMessageW(window_, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(panels_[index].text.c_str()));
}

void StatusBar::SetPanelCount(int count)
{
    // A negative count gives zero panels; new panels start with empty text and 50 units wide.
    panels_.resize(static_cast<size_t>(std::max(count, 0)));
    ApplyPanels();
}

void StatusBar::SetPanelWidth(int panel, int width)
{
    if (panel < 0 || panel >= PanelCount())
        return;
    panels_[static_cast<size_t>(panel)].width = width;
    ApplyPanels();
}

int StatusBar::PanelWidth(int panel) const
{
    return panel >= 0 && panel < PanelCount() ? panels_[static_cast<size_t>(panel)].width : 0;
}

void StatusBar::SetPanelText(int panel, const std::wstring& text)
{
    if (panel < 0 || panel >= PanelCount())
        return;
    panels_[static_cast<size_t>(panel)].text = text;
    if (window_ != nullptr)
        ApplyPanels();
}

int StatusBar::PanelTextWidth(const std::wstring& text) const
{
    // Empty text needs no room, so it never widens a panel or counts as overflow.
    if (text.empty())
        return 0;
    // The text, its inset on either side and the panel's edges.
    return MeasureText(FontHandle(), text, 0, DT_SINGLELINE | DT_NOPREFIX).cx + ScaleToPx(10);
}

std::wstring StatusBar::TextOverflow() const
{
    std::wstring overflow;
    // Compares each part's actual rectangle from the window with what its text needs and lists the
    // shortfalls; the result is empty without a window.
    for (int panel = 0; window_ != nullptr && panel < PanelCount(); ++panel) {
        RECT part{};
        SendMessageW(window_, SB_GETRECT, panel, reinterpret_cast<LPARAM>(&part));
        int needed = PanelTextWidth(panels_[static_cast<size_t>(panel)].text);
        if (needed > part.right - part.left)
            overflow += L"panel " + std::to_wstring(panel) + L" is " + std::to_wstring(part.right - part.left) +
                        L" wide, its text needs " + std::to_wstring(needed) + L"; ";
    }
    return overflow;
}

std::wstring StatusBar::PanelText(int panel) const
{
    return panel >= 0 && panel < PanelCount() ? panels_[static_cast<size_t>(panel)].text : std::wstring();
}

LRESULT StatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar would otherwise answer a parent's resize by moving itself.
    if (message == WM_SIZE)
        return 0;
    return Control::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
