/*
 * Standard controls built on system window classes or on the toolkit's container class. Each one
 * chooses its class and styles in GetCreateParams and keeps its state in fields, so setters work
 * before the window exists. AfterCreate or the setter itself pushes that state into the window.
 * Label and Image paint themselves on the parent's background brush, and the clickable controls
 * turn BN_CLICKED in OnCommand into their OnClick callbacks. MnemonicPressed carries a caption's
 * access key to the control that should act, and each TextOverflow measures the caption against
 * the client area less the control's own chrome.
 */
#include "ui/toolkit/StdControls.h"
#include "ui/toolkit/Form.h"
#include <algorithm>

namespace tk {

// ---- Panel ----

Control::CreateParams Panel::GetCreateParams() const
{
    // WS_CLIPCHILDREN keeps the panel's painting off its children. WS_EX_CONTROLPARENT lets dialog
    // tab navigation step into the controls the panel holds.
    CreateParams params;
    params.ClassName = kContainerClass;
    params.OwnClass = true;
    params.Style = WS_CLIPCHILDREN;
    params.ExStyle = WS_EX_CONTROLPARENT;
    return params;
}

// ---- Label ----

namespace {

// Says what does not fit, for a developer reading a test's failure.
std::wstring Overflow(SIZE text, int width, int height)
{
    // For example, text of 120 x 16 in a 100 x 20 room gives "the text takes 120 x 16 pixels, the
    // room is 100 x 20"; text that fits gives an empty string.
    if (text.cx <= width && text.cy <= height)
        return std::wstring();
    return L"the text takes " + std::to_wstring(text.cx) + L" x " + std::to_wstring(text.cy) + L" pixels, the room is " +
           std::to_wstring(width) + L" x " + std::to_wstring(height);
}

SIZE ClientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle always starts at (0, 0), so its right and bottom are its width and
    // height.
    return {client.right, client.bottom};
}

}  // namespace

Control::CreateParams Label::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_STATICW;
    // SS_OWNERDRAW hands the drawing to OnDrawItem, where DrawFlags decides how "&" is treated.
    params.Style = SS_OWNERDRAW | SS_NOPREFIX;
    return params;
}

// AdjustSize does nothing without a window, so the first sizing happens here.
void Label::AfterCreate() { AdjustSize(); }

void Label::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustSize();
}

void Label::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    // Wrapping changes the measured height, so the size is worked out again before the repaint.
    AdjustSize();
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void Label::SetAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void Label::SetCaption(const std::wstring& caption)
{
    Control::SetCaption(caption);
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

Control* Label::FocusControl() const
{
    // An explicitly set target wins. Otherwise the target is the next sibling in the parent's
    // Controls order, but only if it takes a label; a label that is last or is not found gets
    // none.
    if (focusControl_ != nullptr || Parent() == nullptr)
        return focusControl_;
    const auto& siblings = Parent()->Controls();
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end() || self + 1 == siblings.end())
        return nullptr;
    return (*(self + 1))->TakesLabel() ? *(self + 1) : nullptr;
}

// A label with no target has no access key, and DrawFlags then shows its "&" literally.
wchar_t Label::Mnemonic() const { return FocusControl() != nullptr ? MnemonicIn(caption_) : 0; }

void Label::MnemonicPressed()
{
    Control* target = FocusControl();
    HWND window = target != nullptr ? target->Handle() : nullptr;
    // The target gets the focus only when it has a window and is a tab stop, enabled and visible;
    // otherwise the key does nothing.
    if (window != nullptr && target->TabStop() && IsWindowEnabled(window) && IsWindowVisible(window))
        target->SetFocus();
}

UINT Label::DrawFlags() const
{
    UINT flags = DT_EXPANDTABS;
    if (FocusControl() == nullptr)
        flags |= DT_NOPREFIX;
    if (wordWrap_)
        flags |= DT_WORDBREAK;
    if (alignment_ == TextAlignment::Center)
        flags |= DT_CENTER;
    else if (alignment_ == TextAlignment::Right)
        flags |= DT_RIGHT;
    return flags;
}

SIZE Label::TextSize() const
{
    RECT bounds = BoundsPx();
    // An empty caption is measured as one space, so an auto-sized label keeps one line's height
    // instead of collapsing to zero. The current width is passed only when wrapping.
    std::wstring text = caption_.empty() ? std::wstring(L" ") : caption_;
    return MeasureText(FontHandle(), text, wordWrap_ ? bounds.right - bounds.left : 0, DrawFlags());
}

void Label::AdjustSize()
{
    if (!autoSize_ || window_ == nullptr)
        return;
    RECT bounds = BoundsPx();
    int width = bounds.right - bounds.left;
    int oldHeight = bounds.bottom - bounds.top;
    SIZE text = TextSize();
    int height = text.cy;
    // The first pass records the height the label was laid out with, and the label never gets
    // shorter than that. With growOnly_ set, it also never shrinks below its present height.
    if (pushesBelow_) {
        if (!designHeight_)
            designHeight_ = oldHeight;
        height = std::max(height, *designHeight_);
        if (growOnly_)
            height = std::max(height, oldHeight);
    }
    // A wrapping label keeps its width and grows downward; any other label takes the text's width.
    ResizeFromContent(wordWrap_ ? width : text.cx, height);
    if (!pushesBelow_ || height == oldHeight || Parent() == nullptr)
        return;
    // Controls below the old bottom move by the change, and the form's client height changes by
    // the same amount. For example, going from 20 to 36 pixels shifts them and grows the form by
    // 16 pixels.
    Parent()->ShiftBelow(bounds.bottom, height - oldHeight, this);
    if (auto* form = dynamic_cast<Form*>(Parent()))
        form->SetClientSizePx(form->ClientWidthPx(), form->ClientHeightPx() + height - oldHeight);
}

void Label::ResetHeight()
{
    // growOnly_ is cleared only for this one pass, so the label can shrink back to its text,
    // though never below designHeight_.
    bool growOnly = growOnly_;
    growOnly_ = false;
    AdjustSize();
    growOnly_ = growOnly;
}

void Label::DpiChanged(int oldDpi, int newDpi)
{
    Control::DpiChanged(oldDpi, newDpi);
    // designHeight_ is held in pixels, so it is scaled with the DPI; 20 pixels at 96 DPI becomes
    // 30 at 144 DPI.
    if (designHeight_)
        designHeight_ = MulDiv(*designHeight_, newDpi, oldDpi);
}

std::wstring Label::TextOverflow() const
{
    if (window_ == nullptr || caption_.empty())
        return std::wstring();
    SIZE room = ClientSize(window_);
    return Overflow(TextSize(), room.cx, room.cy);
}

RECT Label::TextBoundsPx() const
{
    RECT rect = Control::TextBoundsPx();
    // An empty caption gives a zero-size rectangle at the top-left corner.
    if (caption_.empty())
        return RECT{rect.left, rect.top, rect.left, rect.top};
    SIZE text = TextSize();
    // For example, centring 80 pixels of text in bounds from 0 to 200 gives left 60 and right 140.
    // Text wider than the bounds is clipped to them, and the bottom is clipped to the text's
    // height.
    LONG width = std::min<LONG>(text.cx, rect.right - rect.left);
    if (alignment_ == TextAlignment::Center)
        rect.left += (rect.right - rect.left - width) / 2;
    else if (alignment_ == TextAlignment::Right)
        rect.left = rect.right - width;
    rect.right = rect.left + width;
    rect.bottom = std::min<LONG>(rect.bottom, rect.top + text.cy);
    return rect;
}

bool Label::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    FillRect(dc, &rect, Parent() != nullptr ? Parent()->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    // CLR_INVALID means no colour is set, so the system window-text colour is used. A disabled
    // label is grey whatever colour is set.
    COLORREF color = Font().Color;
    if (!Enabled())
        color = GetSysColor(COLOR_GRAYTEXT);
    else if (color == CLR_INVALID)
        color = GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(dc, color);
    UINT flags = DrawFlags();
    // Mnemonics are underlined once the user works with the keyboard, as the system's own controls do.
    if (!(flags & DT_NOPREFIX) && (SendMessageW(window_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL))
        flags |= DT_HIDEPREFIX;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, flags);
    SelectObject(dc, old);
    return true;
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first. WM_UPDATEUISTATE can show or hide the access-key
    // underline, so the label is repainted afterwards.
    LRESULT result = Control::HandleMessage(message, wParam, lParam);
    if (message == WM_UPDATEUISTATE && window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
    return result;
}

// ---- Button ----

Button::Button(Container* parent) : Control(parent) { SetTabStop(true); }

Control::CreateParams Button::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_BUTTONW;
    params.Style = default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    return params;
}

void Button::SetDefault(bool isDefault)
{
    default_ = isDefault;
    // Owner-drawn buttons keep their style; they draw the default look themselves.
    if (window_ != nullptr && (GetWindowLongPtrW(window_, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW)
        SendMessageW(window_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Button::Click()
{
    // The owner form's modal result is set before OnClick runs, so the handler runs after the form
    // has been told how to close.
    if (modalResult_ != mrNone) {
        if (Form* form = OwnerForm())
            form->SetModalResult(modalResult_);
    }
    if (OnClick)
        OnClick();
}

void Button::OnCommand(WORD code)
{
    // BN_CLICKED is the only notification acted on; the others are ignored.
    if (code == BN_CLICKED)
        Click();
}

namespace {

// A click through the window, as the mouse gives it: the focus moves there first.
void ClickThroughWindow(HWND window)
{
    // A disabled or hidden window ignores the key. BM_CLICK makes the button send BN_CLICKED, so
    // Click runs through OnCommand as it does for a mouse click.
    if (window == nullptr || !IsWindowEnabled(window) || !IsWindowVisible(window))
        return;
    SetFocus(window);
    SendMessageW(window, BM_CLICK, 0, 0);
}

}  // namespace

void Button::MnemonicPressed() { ClickThroughWindow(window_); }

void Button::DoDefaultAction()
{
    // Posted: a screen reader's call must return before a modal window opens.
    if (window_ != nullptr)
        PostMessageW(window_, BM_CLICK, 0, 0);
}

std::wstring Button::TextOverflow() const
{
    std::wstring caption = Caption();
    if (window_ == nullptr || caption.empty())
        return std::wstring();
    // The frame and the focus rectangle take their share of the face.
    SIZE room = ClientSize(window_);
    // The caption is measured on one line. The width loses 8 design units and the height 4, for
    // the frame and the focus rectangle.
    return Overflow(MeasureText(FontHandle(), caption, 0, DT_SINGLELINE), room.cx - ScaleToPx(8),
                    room.cy - ScaleToPx(4));
}

// ---- Edit ----

Edit::Edit(Container* parent) : Control(parent) { SetTabStop(true); }

Control::CreateParams Edit::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_EDITW;
    // ES_AUTOHSCROLL lets the text scroll past the right edge instead of stopping at the box's
    // width.
    params.Style = ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
    params.ExStyle = WS_EX_CLIENTEDGE;
    return params;
}

void Edit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // The read-only style is only read at creation, so a live window is switched with
    // EM_SETREADONLY.
    if (window_ != nullptr)
        SendMessageW(window_, EM_SETREADONLY, readOnly, 0);
}

void Edit::OnCommand(WORD code)
{
    if (code == EN_CHANGE && OnChange)
        OnChange();
}

HBRUSH Edit::OnCtlColor(HDC dc)
{
    // Only read-only (and disabled) edits ask with WM_CTLCOLORSTATIC.
    if (!parentColor_ || Parent() == nullptr)
        return reinterpret_cast<HBRUSH>(DefWindowProcW(GetParent(window_), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window_)));
    SetBkColor(dc, Parent()->Color());
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return Parent()->BackgroundBrush();
}

// ---- RadioButton ----

RadioButton::RadioButton(Container* parent) : Control(parent) { SetTabStop(true); }

Control::CreateParams RadioButton::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_BUTTONW;
    params.Style = BS_AUTORADIOBUTTON;
    return params;
}

// Pushes the checked_ state stored before creation into the new window.
void RadioButton::AfterCreate() { SendMessageW(window_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

void RadioButton::SetChecked(bool checked)
{
    checked_ = checked;
    // Before the window exists only this field changes; the siblings are cleared only once it has
    // been created.
    if (window_ == nullptr)
        return;
    if (checked) {
        // Checking one clears the others of the same parent, as a click would.
        for (Control* sibling : Parent()->Controls()) {
            auto* radio = dynamic_cast<RadioButton*>(sibling);
            // Each sibling is unchecked with false, which skips this branch, so the recursion
            // stops after one level.
            if (radio != nullptr && radio != this)
                radio->SetChecked(false);
        }
    }
    SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool RadioButton::Checked() const
{
    if (window_ == nullptr)
        return checked_;
    // Once created, the window holds the real state, because a click changes it without going
    // through SetChecked.
    return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void RadioButton::MnemonicPressed() { ClickThroughWindow(window_); }

std::wstring RadioButton::TextOverflow() const
{
    std::wstring caption = Caption();
    if (window_ == nullptr || caption.empty())
        return std::wstring();
    // The box and the gap after it.
    SIZE room = ClientSize(window_);
    // The 18 design units are the round button and the gap after it.
    return Overflow(MeasureText(FontHandle(), caption, 0, DT_SINGLELINE), room.cx - ScaleToPx(18), room.cy);
}

void RadioButton::OnCommand(WORD code)
{
    if (code != BN_CLICKED)
        return;
    // The field is synced from the window before OnClick runs, so the handler sees the new state
    // either way.
    checked_ = Checked();
    if (OnClick)
        OnClick();
}

// ---- CheckBox ----

CheckBox::CheckBox(Container* parent) : Control(parent) { SetTabStop(true); }

Control::CreateParams CheckBox::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_BUTTONW;
    params.Style = BS_AUTOCHECKBOX;
    return params;
}

// As with RadioButton, the stored state is applied once the window exists.
void CheckBox::AfterCreate() { SendMessageW(window_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

void CheckBox::SetChecked(bool checked)
{
    checked_ = checked;
    if (window_ != nullptr)
        SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const
{
    if (window_ == nullptr)
        return checked_;
    // The auto-check style toggles the box on click, so the window is the source of truth once it
    // exists.
    return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::MnemonicPressed() { ClickThroughWindow(window_); }

std::wstring CheckBox::TextOverflow() const
{
    std::wstring caption = Caption();
    if (window_ == nullptr || caption.empty())
        return std::wstring();
    // The box and the gap after it.
    SIZE room = ClientSize(window_);
    return Overflow(MeasureText(FontHandle(), caption, 0, DT_SINGLELINE), room.cx - ScaleToPx(18), room.cy);
}

void CheckBox::OnCommand(WORD code)
{
    if (code != BN_CLICKED)
        return;
    // The field is synced before the handler runs, as in RadioButton.
    checked_ = Checked();
    if (OnClick)
        OnClick();
}

// ---- GroupBox ----

Control::CreateParams GroupBox::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = kContainerClass;
    params.OwnClass = true;
    // WS_EX_CONTROLPARENT lets tab navigation reach the controls inside the group box.
    params.ExStyle = WS_EX_CONTROLPARENT;
    return params;
}

void GroupBox::CreateHandle()
{
    // The container window has to exist first, since the frame is created as its child, covering
    // its whole client area.
    Container::CreateHandle();
    if (window_ == nullptr)
        return;
    RECT area;
    GetClientRect(window_, &area);
    frame_ = CreateWindowExW(0, WC_BUTTONW, caption_.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0,
                             area.right, area.bottom, window_, nullptr, ToolkitInstance(), nullptr);
    // A new child window starts with the system font, so the toolkit's font is sent to it.
    SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // The frame lies under the controls it holds.
    SetWindowPos(frame_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void GroupBox::SetCaption(const std::wstring& caption)
{
    // Only caption_ and the frame's text are updated here; the base SetCaption is not called.
    caption_ = caption;
    if (frame_ != nullptr)
        SetWindowTextW(frame_, caption.c_str());
}

void GroupBox::MnemonicPressed()
{
    // The first child in Controls order that has a window and is a tab stop, enabled and visible
    // gets the focus. If there is none, nothing happens.
    for (Control* child : Controls()) {
        HWND window = child->Handle();
        if (window != nullptr && child->TabStop() && IsWindowEnabled(window) && IsWindowVisible(window)) {
            child->SetFocus();
            return;
        }
    }
}

std::wstring GroupBox::TextOverflow() const
{
    if (window_ == nullptr || caption_.empty())
        return std::wstring();
    // The caption sits in the frame's top edge, with a gap at both ends.
    SIZE room = ClientSize(window_);
    // The 16 design units are the gaps at both ends of the caption in the frame's top edge.
    return Overflow(MeasureText(FontHandle(), caption_, 0, DT_SINGLELINE), room.cx - ScaleToPx(16), room.cy);
}

void GroupBox::FontChanged()
{
    Container::FontChanged();
    // TRUE makes the frame repaint with the new font straight away.
    if (frame_ != nullptr)
        SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

LRESULT GroupBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keeps the frame covering the whole client area as the group box is resized.
    if (message == WM_SIZE && frame_ != nullptr)
        SetWindowPos(frame_, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame asks this window for its colours; a transparent background and this control's
    // brush make the caption sit on the same colour as the rest of the box.
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == frame_) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(BackgroundBrush());
    }
    // The frame is destroyed along with this window, so the handle is cleared to stop SetCaption
    // and FontChanged from using it afterwards.
    if (message == WM_NCDESTROY)
        frame_ = nullptr;
    return Container::HandleMessage(message, wParam, lParam);
}

// ---- Image ----

Control::CreateParams Image::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = kContainerClass;
    params.OwnClass = true;
    return params;
}

void Image::SetBitmap(HBITMAP bitmap)
{
    bitmap_.Reset(bitmap);
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

SIZE Image::BitmapSize() const
{
    BITMAP info{};
    if (!bitmap_ || GetObjectW(bitmap_.Get(), sizeof(info), &info) == 0)
        return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

void Image::SetCenter(bool center)
{
    center_ = center;
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void Image::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    if (window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
}

void Image::Paint(HDC dc)
{
    RECT area;
    GetClientRect(window_, &area);
    FillRect(dc, &area, Parent() != nullptr ? Parent()->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE));
    SIZE size = BitmapSize();
    if (size.cx == 0 || size.cy == 0)
        return;
    // A bitmap larger than the area gets a negative offset and is clipped evenly on both sides;
    // for example, 140 pixels in 100 gives left = -20.
    int left = center_ ? (area.right - size.cx) / 2 : 0;
    int top = center_ ? (area.bottom - size.cy) / 2 : 0;
    MemoryDC source(dc);
    source.Select(bitmap_.Get());
    if (transparent_) {
        // As with picture-button glyphs, the bottom-left pixel's colour is treated as transparent.
        COLORREF key = GetPixel(source.Get(), 0, size.cy - 1);
        GdiTransparentBlt(dc, left, top, size.cx, size.cy, source.Get(), 0, 0, size.cx, size.cy, key);
    } else {
        BitBlt(dc, left, top, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
    }
}

LRESULT Image::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Paint fills the whole client area, so the erase is skipped to avoid flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        Paint(dc);
        EndPaint(window_, &paint);
        return 0;
    }
    // Paints into the device context the caller passes in, with no BeginPaint.
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return Control::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
