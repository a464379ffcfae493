/*
 * Draws an owner-drawn push button: the parent's background, a raised or sunken edge, one look cut
 * from a strip of glyphs, an optional shield icon and a centred caption under the glyph. The
 * setters only store state and invalidate the window, so the next WM_DRAWITEM repaints through
 * OnDrawItem, which turns the item-state flags into Paint's arguments. Paint and TextOverflow both
 * lay out through GlyphSourceRect and CaptionRect, so the overflow report measures exactly what is
 * drawn. HandleMessage keeps hot_ in step with the mouse, which Paint and the accessibility state
 * both read.
 */
#include "ui/toolkit/PictureButton.h"
#include "ui/toolkit/Form.h"
#include <oleacc.h>
#include <shellapi.h>
#include <algorithm>
#include <map>

namespace tk {

PictureButton::PictureButton(Container* parent) : Button(parent) {}

// BS_OWNERDRAW takes the place of the base Button's push styles, so the system sends WM_DRAWITEM
// and all drawing is done here.
Control::CreateParams PictureButton::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_BUTTONW;
    params.Style = BS_OWNERDRAW;
    return params;
}

void PictureButton::SetGlyph(HBITMAP glyph)
{
    glyph_.Reset(glyph);
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void PictureButton::SetNumGlyphs(int count)
{
    // GlyphSourceRect divides the bitmap width by this value, so it is kept at 1 or more; 0 or a
    // negative count would divide by zero or give a negative width.
    numGlyphs_ = std::max(count, 1);
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void PictureButton::SetFlat(bool flat)
{
    flat_ = flat;
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void PictureButton::SetShield(bool shield)
{
    shield_ = shield;
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

namespace {

// The system's shield at `size` pixels, made once per size for the process.
HICON ShieldIcon(int size)
{
    // One entry per pixel size. A failed lookup stores null as well, so later calls for that size
    // return null at once without loading again.
    static std::map<int, HICON> icons;
    auto found = icons.find(size);
    if (found != icons.end())
        return found->second;
    // With LR_SHARED the system keeps the icon. When that load fails, the stock small shield is
    // used instead, and it need not be `size` pixels.
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, IDI_SHIELD, IMAGE_ICON, size, size, LR_SHARED));
    if (icon == nullptr) {
        SHSTOCKICONINFO stock{};
        stock.cbSize = sizeof(stock);
        if (SUCCEEDED(SHGetStockIconInfo(SIID_SHIELD, SHGSI_ICON | SHGSI_SMALLICON, &stock)))
            icon = stock.hIcon;
    }
    icons[size] = icon;
    return icon;
}

}  // namespace

void PictureButton::DrawShield(HDC dc, int right, int bottom, int glyphHeight) const
{
    // Branding glyphs keep their pixels on any monitor: beside one, the
    // shield keeps to half its height.
    int size = ScaleToPx(16);
    // For example, with a scaled size of 24 and a 32-pixel glyph, the shield is min(24, 16) = 16;
    // with a 20-pixel glyph, min(24, 10) = 10 is raised to the floor of 12. With no glyph (0), the
    // scaled 16 stays.
    if (glyphHeight > 0)
        size = std::max(12, std::min(size, glyphHeight / 2));
    HICON icon = ShieldIcon(size);
    if (icon == nullptr)
        return;
    UINT flags = DST_ICON | (Enabled() ? DSS_NORMAL : DSS_DISABLED);
    // The icon's lower right corner goes at (right, bottom). DSS_DISABLED greys it when the button
    // is disabled.
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, right - size, bottom - size, size, size, flags);
}

RECT PictureButton::GlyphSourceRect() const
{
    BITMAP info{};
    if (!glyph_ || GetObjectW(glyph_.Get(), sizeof(info), &info) == 0)
        return {0, 0, 0, 0};
    // For example, a 64-pixel-wide strip with 2 looks gives 32-pixel looks, and a disabled button
    // draws from {32, 0, 64, height}. A null glyph or a failed GetObjectW gives an empty
    // rectangle, so callers get zero size and skip the glyph.
    int width = info.bmWidth / numGlyphs_;
    // The second look is the disabled one; a single glyph serves both states.
    int index = (!Enabled() && numGlyphs_ > 1) ? 1 : 0;
    return {index * width, 0, (index + 1) * width, info.bmHeight};
}

void PictureButton::DrawGlyph(HDC dc, int left, int top) const
{
    RECT source = GlyphSourceRect();
    int width = source.right - source.left;
    int height = source.bottom - source.top;
    MemoryDC memory(dc);
    memory.Select(glyph_.Get());
    // The key colour is read at x = 0 of the whole strip, in the first look's bottom-left corner,
    // whichever look is drawn.
    COLORREF key = GetPixel(memory.Get(), 0, height - 1);
    GdiTransparentBlt(dc, left, top, width, height, memory.Get(), source.left, 0, width, height, key);
}

RECT PictureButton::CaptionRect(HDC dc, const RECT& rect, int glyphHeight, UINT& wrap) const
{
    HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    // The top and bottom are 0 so that DT_CALCRECT writes the text height into bottom. The 2-pixel
    // margins on each side match the rectangle Paint draws into.
    RECT textRect{rect.left + 2, 0, rect.right - 2, 0};
    wrap = DT_WORDBREAK;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &textRect, DT_CALCRECT | DT_CENTER | wrap);
    // An empty caption counts as zero height, so no spacing is added under the glyph.
    int textHeight = caption_.empty() ? 0 : textRect.bottom - textRect.top;
    int spacing = (glyphHeight > 0 && textHeight > 0) ? ScaleToPx(spacing_) : 0;
    // A button of a fixed pixel size on a high-DPI monitor: rather one line
    // cut short than a second line cut in half.
    if (glyphHeight + spacing + textHeight > rect.bottom - rect.top) {
        wrap = DT_SINGLELINE | DT_END_ELLIPSIS;
        textRect = {rect.left + 2, 0, rect.right - 2, 0};
        DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &textRect,
                  DT_CALCRECT | DT_CENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    return textRect;
}

void PictureButton::Paint(HDC dc, const RECT& rect, bool pressed, bool focused, bool hideMnemonic) const
{
    // The face is filled with the parent's own brush so it blends with what surrounds the button.
    HBRUSH background = Parent() != nullptr ? Parent()->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &rect, background);
    bool enabled = Enabled();
    // A flat button gets an edge only while it is enabled and hovered or pressed; a non-flat
    // button always gets one.
    if (!flat_ || (enabled && (hot_ || pressed))) {
        RECT edge = rect;
        DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // A pressed button shifts the glyph and caption 1 pixel right and down.
    int offset = pressed ? 1 : 0;

    RECT source = GlyphSourceRect();
    int glyphWidth = source.right - source.left;
    int glyphHeight = source.bottom - source.top;
    UINT wrap = 0;
    RECT textRect = CaptionRect(dc, rect, glyphHeight, wrap);
    int textHeight = caption_.empty() ? 0 : textRect.bottom - textRect.top;
    int spacing = (glyphHeight > 0 && textHeight > 0) ? ScaleToPx(spacing_) : 0;
    // The stack of glyph, spacing and text is centred vertically. For example, a 60-pixel button
    // with a 32-pixel glyph, 6 pixels of spacing and 16 pixels of text starts at rect.top + (60 -
    // 32 - 6 - 16) / 2 = rect.top + 3.
    int top = rect.top + (rect.bottom - rect.top - glyphHeight - spacing - textHeight) / 2 + offset;
    int glyphLeft = rect.left + (rect.right - rect.left - glyphWidth) / 2 + offset;
    if (glyphHeight > 0)
        DrawGlyph(dc, glyphLeft, top);
    // Over the glyph's lower right corner, as on the system's own buttons;
    // in the button's upper right corner when it has no glyph.
    if (shield_ && glyphHeight > 0)
        DrawShield(dc, glyphLeft + glyphWidth + ScaleToPx(4), top + glyphHeight, glyphHeight);
    else if (shield_)
        DrawShield(dc, rect.right - ScaleToPx(3) + offset, rect.top + ScaleToPx(3) + ScaleToPx(16) + offset, 0);
    // The caption is drawn with the wrap flags CaptionRect chose, so a caption cut to one line is
    // drawn with an ellipsis rather than wrapped.
    textRect = {rect.left + 2 + offset, top + glyphHeight + spacing, rect.right - 2 + offset, rect.bottom};
    HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &textRect,
              DT_CENTER | wrap | (hideMnemonic ? DT_HIDEPREFIX : 0));
    SelectObject(dc, oldFont);
    if (focused) {
        RECT focus = rect;
        // The focus rectangle sits 3 pixels inside the face, clear of the edge.
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

std::wstring PictureButton::TextOverflow() const
{
    if (window_ == nullptr || caption_.empty())
        return std::wstring();
    RECT rect{};
    GetClientRect(window_, &rect);
    RECT source = GlyphSourceRect();
    int glyphHeight = source.bottom - source.top;
    HDC dc = GetDC(window_);
    UINT wrap = 0;
    RECT text = CaptionRect(dc, rect, glyphHeight, wrap);
    ReleaseDC(window_, dc);
    int textHeight = text.bottom - text.top;
    // The caption is not empty here, so spacing only depends on whether there is a glyph. The 4
    // pixels taken from the width are CaptionRect's two 2-pixel margins.
    int spacing = glyphHeight > 0 ? ScaleToPx(spacing_) : 0;
    int width = rect.right - 4;
    int height = rect.bottom - glyphHeight - spacing;
    // After CaptionRect falls back to one line, the measured width is the single-line width, so a
    // caption too wide for one line is reported even though it is drawn with an ellipsis.
    if (text.right - text.left <= width && textHeight <= height)
        return std::wstring();
    return L"the caption takes " + std::to_wstring(text.right - text.left) + L" x " + std::to_wstring(textHeight) +
           L" pixels under the glyph, the room is " + std::to_wstring(width) + L" x " + std::to_wstring(height);
}

bool PictureButton::DescribeForAccessibility(AccessibleFacts& facts) const
{
    facts.name = WithoutMnemonic(Caption());
    facts.description = Hint();
    facts.role = ROLE_SYSTEM_PUSHBUTTON;
    facts.ownState = true;
    facts.state = STATE_SYSTEM_FOCUSABLE;
    // Unavailable replaces the focusable flag instead of adding to it; the pressed, hot and
    // invisible flags are added on top of either.
    if (window_ == nullptr || !IsWindowEnabled(window_))
        facts.state = STATE_SYSTEM_UNAVAILABLE;
    else if (GetFocus() == window_)
        facts.state |= STATE_SYSTEM_FOCUSED;
    // BST_PUSHED reports whether the button is held down at the moment it is asked.
    if (window_ != nullptr && (SendMessageW(window_, BM_GETSTATE, 0, 0) & BST_PUSHED))
        facts.state |= STATE_SYSTEM_PRESSED;
    if (hot_)
        facts.state |= STATE_SYSTEM_HOTTRACKED;
    if (window_ == nullptr || !IsWindowVisible(window_))
        facts.state |= STATE_SYSTEM_INVISIBLE;
    facts.defaultAction = L"Press";
    return true;
}

bool PictureButton::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    // The focus rectangle is left out when the system sets ODS_NOFOCUSRECT, that is, while
    // keyboard cues are hidden.
    bool focused = (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT);
    Paint(item.hDC, item.rcItem, (item.itemState & ODS_SELECTED) != 0, focused, (item.itemState & ODS_NOACCEL) != 0);
    return true;
}

LRESULT PictureButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // TrackMouseEvent reports one leave only, so it is armed again on the first move after
        // each WM_MOUSELEAVE has cleared hot_.
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window_, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        hot_ = false;
        InvalidateRect(window_, nullptr, FALSE);
        break;
    // Paint fills the whole face, so skipping the erase avoids a flash of background between erase
    // and paint.
    case WM_ERASEBKGND:
        return 1;
    }
    return Button::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
