/*
 * Implements the top-level window of the toolkit: a form that registers with the application,
 * builds its frame from a border style and border icons, creates its children's windows and lays
 * them out, and shows itself plainly or modally. Sizes stay in design units until the window
 * exists and are read back from the window afterwards, while the ...Px setters remember pixel
 * sizes given early and apply them at creation. ShowModal disables the other forms and pumps the
 * application's messages until a modal result passes the close query or the showing is abandoned.
 * Keyboard messages go through PreTranslateMessage, which offers them in turn to the focused
 * control, OnShortCut, mnemonics, the Enter and Escape buttons and finally IsDialogMessageW.
 * HandleMessage lets OnMessage see every message first.
 */
#include "ui/toolkit/Form.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Gdi.h"
#include "ui/toolkit/StdControls.h"
#include <algorithm>

namespace tk {

namespace {

// Posted to a modal form once it is shown: runs the queued test action inside the loop.
constexpr UINT kModalStarted = WM_APP + 0x3F0;

}  // namespace

// A form has no parent container, so parent fonts are turned off before its own font is set.
// Registering adds it to Application::Forms(), the list ShowModal walks.
Form::Form() : Container(nullptr)
{
    SetParentFont(false);
    SetFont(DefaultFont());
    Application::Instance().RegisterForm(this);
}

Form::~Form()
{
    // Unregistered first, so the application's list of forms no longer holds a form that is half
    // destroyed.
    Application::Instance().UnregisterForm(this);
    // The derived form and its controls are gone; its hooks must not run again.
    ++suspended_;
    if (toolTip_ != nullptr)
        DestroyWindow(toolTip_);
    if (window_ != nullptr)
        DestroyWindow(window_);
}

void Form::SetBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    // Styles are rewritten in place rather than by recreating the window. WS_VISIBLE is carried
    // over because GetCreateParams never sets it. SetClientSize then reframes the window
    // (SWP_FRAMECHANGED) so that the client area keeps its current size under the new borders.
    if (window_ != nullptr) {
        CreateParams params = GetCreateParams();
        bool visible = IsWindowVisible(window_);
        SetWindowLongPtrW(window_, GWL_STYLE, params.Style | (visible ? WS_VISIBLE : 0));
        SetWindowLongPtrW(window_, GWL_EXSTYLE, params.ExStyle);
        SetClientSize(ClientWidth(), ClientHeight());
    }
}

void Form::SetBorderIcons(BorderIcons icons)
{
    borderIcons_ = icons;
    // Border icons are part of the window style, so the whole style is applied again.
    SetBorderStyle(borderStyle_);
}

Control::CreateParams Form::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = kFormClass;
    params.OwnClass = true;
    params.ExStyle = WS_EX_CONTROLPARENT;
    DWORD icons = 0;
    // Minimise and maximise boxes come only with the system menu. For example, biMinimize without
    // biSystemMenu gives no box at all. WS_EX_CONTROLPARENT lets dialog navigation step into child
    // containers.
    if (borderIcons_ & biSystemMenu) {
        icons |= WS_SYSMENU;
        if (borderIcons_ & biMinimize)
            icons |= WS_MINIMIZEBOX;
        if (borderIcons_ & biMaximize)
            icons |= WS_MAXIMIZEBOX;
    }
    switch (borderStyle_) {
    case BorderStyle::Sizeable:
        params.Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | icons;
        break;
    case BorderStyle::Single:
        params.Style = WS_OVERLAPPED | WS_CAPTION | icons;
        break;
    case BorderStyle::Dialog:
        // A dialog frame has no minimise or maximise box.
        params.Style = WS_POPUP | WS_CAPTION | (icons & WS_SYSMENU);
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case BorderStyle::None:
        params.Style = WS_POPUP;
        break;
    }
    params.Style |= WS_CLIPCHILDREN;
    return params;
}

void Form::SetClientSize(int width, int height)
{
    // Design units are always stored, so a size given before creation is applied in CreateHandle.
    clientWidth_ = width;
    clientHeight_ = height;
    if (window_ == nullptr)
        return;
    // The client size is scaled, then AdjustWindowRectEx grows it by the frame to give the outer
    // size. At 192 DPI, for example, 400 by 300 units become a client area of 800 by 450... more
    // exactly 800 by 600 pixels, plus the borders and caption.
    RECT rect{0, 0, ScaleToPx(width), ScaleToPx(height)};
    auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetMinClientSize(int width, int height)
{
    // Kept in design units and converted at each WM_GETMINMAXINFO, so the minimum follows DPI
    // changes.
    minClient_ = {width, height};
    if (window_ == nullptr)
        return;
    // Grow now where the window is smaller: WM_GETMINMAXINFO holds it there.
    RECT outer;
    GetWindowRect(window_, &outer);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetClientSizePx(int width, int height)
{
    // Before creation, the pixel size replaces any pending pixel bounds, so the later of the two
    // requests is the one CreateHandle applies.
    if (window_ == nullptr) {
        pendingClientPx_ = SIZE{width, height};
        pendingBoundsPx_.reset();
        return;
    }
    pendingClientPx_.reset();
    RECT rect{0, 0, width, height};
    auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // A frame whose menu-less caption wraps can make the first guess wrong; correct it once.
    RECT client;
    GetClientRect(window_, &client);
    // The second pass adds the difference to the outer size. If 600 pixels were wanted and the
    // client came out 580 wide, the frame is widened by 20.
    if (client.right != width || client.bottom != height) {
        RECT outer;
        GetWindowRect(window_, &outer);
        SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int Form::ClientWidthPx() const
{
    // Without a window, a pending pixel size wins; otherwise the design width is scaled.
    if (window_ == nullptr)
        return pendingClientPx_ ? pendingClientPx_->cx : ScaleToPx(clientWidth_);
    RECT area;
    GetClientRect(window_, &area);
    return area.right;
}

int Form::ClientHeightPx() const
{
    if (window_ == nullptr)
        return pendingClientPx_ ? pendingClientPx_->cy : ScaleToPx(clientHeight_);
    RECT area;
    GetClientRect(window_, &area);
    return area.bottom;
}

void Form::SetBusy(bool busy)
{
    // A counter, so nested busy periods need as many SetBusy(false) calls. It is clamped at zero,
    // so an unmatched false cannot push it negative.
    busy_ += busy ? 1 : -1;
    if (busy_ < 0)
        busy_ = 0;
    if (window_ == nullptr)
        return;
    // Show the change now, not at the next move of the mouse.
    POINT point;
    GetCursorPos(&point);
    HWND under = WindowFromPoint(point);
    // Only windows of this form are told; a cursor over another application is left alone.
    if (under != nullptr && (under == window_ || IsChild(window_, under)))
        SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

int Form::ClientWidth() const
{
    // Afterwards the real client size is converted back, so it reflects any resizing by the user.
    if (window_ == nullptr)
        return clientWidth_;
    RECT area;
    GetClientRect(window_, &area);
    return ScaleFromPx(area.right);
}

int Form::ClientHeight() const
{
    if (window_ == nullptr)
        return clientHeight_;
    RECT area;
    GetClientRect(window_, &area);
    return ScaleFromPx(area.bottom);
}

void Form::SetCaption(const std::wstring& caption)
{
    caption_ = caption;
    if (window_ != nullptr)
        SetWindowTextW(window_, caption.c_str());
}

void Form::CreateHandle()
{
    // Calling this again does nothing once the window exists.
    if (window_ != nullptr)
        return;
    // Ensures the toolkit classes, kFormClass among them, are registered before CreateWindowExW
    // uses them.
    ToolkitInstance();
    // Explicit outer bounds given before creation win over the client size.
    RECT given = rect_;
    // Bounds count only with a positive width and height; otherwise the client size decides.
    boundsGiven_ = given.right > given.left && given.bottom > given.top;
    CreateParams params = GetCreateParams();
    ownClass_ = true;
    Form* main = Application::Instance().MainForm();
    // Forms other than the main one are owned by the main form, which keeps them above it.
    HWND owner = (main != nullptr && main != this) ? main->Handle() : nullptr;
    CreateWindowExW(params.ExStyle, params.ClassName, caption_.c_str(), params.Style, CW_USEDEFAULT,
                    CW_USEDEFAULT, 100, 100, owner, nullptr, ToolkitInstance(), static_cast<Control*>(this));
    // CreateWindowExW's return value is not stored; window_ still being null means no window came
    // of it.
    if (window_ == nullptr)
        return;
    dpi_ = WindowDpi(window_);
    // From here on rect_ holds pixels, not design units.
    scaled_ = true;
    // The order of precedence is pixel bounds, then pixel client size, then design bounds, then
    // design client size.
    if (pendingBoundsPx_) {
        PlaceAt(*pendingBoundsPx_);
        pendingBoundsPx_.reset();
    } else if (pendingClientPx_) {
        SetClientSizePx(pendingClientPx_->cx, pendingClientPx_->cy);
    } else if (boundsGiven_) {
        // Each edge and size is scaled separately. At 192 DPI, design bounds 10,20 to 410,320
        // become 20,40 to 820,640.
        rect_ = {ScaleToPx(given.left), ScaleToPx(given.top), 0, 0};
        rect_.right = rect_.left + ScaleToPx(given.right - given.left);
        rect_.bottom = rect_.top + ScaleToPx(given.bottom - given.top);
        PlaceAt(rect_);
    } else {
        SetClientSize(clientWidth_, clientHeight_);
    }
    // rect_ now holds the outer rectangle in screen coordinates; WM_MOVE and WM_SIZE keep it that
    // way.
    GetWindowRect(window_, &rect_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // One tooltip window serves the whole form; SetToolTip registers each control on it.
    // TTS_NOPREFIX shows ampersands in hints as they are.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               ToolkitInstance(), nullptr);
    for (Control* child : Controls())
        child->CreateHandle();
    // Set only after every child window exists, so the first Realign places all children together
    // and WM_SIZE may now call DoResize.
    layoutReady_ = true;
    Realign();
}

void Form::DestroyHandle()
{
    if (toolTip_ != nullptr) {
        DestroyWindow(toolTip_);
        // Cleared, unlike in the destructor, so that a later CreateHandle makes a new tooltip.
        toolTip_ = nullptr;
    }
    if (window_ != nullptr)
        DestroyWindow(window_);
}

void Form::SetToolTip(HWND control, const std::wstring& text)
{
    if (toolTip_ == nullptr)
        return;
    // The version 1 layout works with every common controls version.
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // The old tool is removed first, so new text replaces it and empty text only removes it.
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself.
    SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (text.empty())
        return;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND Form::OwnerForShowing() const
{
    Application& application = Application::Instance();
    // A modal form being shown owns any other form shown meanwhile, so the new form stays above
    // it. Failing that, the main form is the owner; the main form itself gets none.
    if (Form* modal = application.ActiveModalForm(); modal != nullptr && modal != this)
        return modal->Handle();
    Form* main = application.MainForm();
    return (main != nullptr && main != this) ? main->Handle() : nullptr;
}

void Form::PlaceForShowing()
{
    RECT window;
    GetWindowRect(window_, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    RECT around{};
    HWND mainWindow = OwnerForShowing();
    // Designed leaves the window where it is. MainFormCenter with no visible owner falls through
    // and centres on the monitor's work area.
    if (position_ == Position::MainFormCenter && mainWindow != nullptr && IsWindowVisible(mainWindow)) {
        GetWindowRect(mainWindow, &around);
    } else if (position_ != Position::Designed) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(mainWindow != nullptr ? mainWindow : window_, MONITOR_DEFAULTTOPRIMARY),
                        &monitor);
        around = monitor.rcWork;
    } else {
        return;
    }
    // For a work area from 0,0 to 1920,1040 and an 800 by 600 window, this gives left 560 and top
    // 220.
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    if (position_ == Position::MainFormCenter && mainWindow != nullptr && IsWindowVisible(mainWindow)) {
        // Exactly over the main window's centre, wherever it is: the user
        // looks there, even when part of it lies off the screen.
        SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromRect(&around, MONITOR_DEFAULTTONEAREST), &monitor);
    // The right and bottom edges are pulled back inside the work area. For a window larger than
    // the work area, the max lets the left and top edges win.
    left = std::max(std::min(left, static_cast<int>(monitor.rcWork.right) - width), static_cast<int>(monitor.rcWork.left));
    top = std::max(std::min(top, static_cast<int>(monitor.rcWork.bottom) - height), static_cast<int>(monitor.rcWork.top));
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show()
{
    CreateHandle();
    if (window_ == nullptr)
        return;
    // Placement, first focus and OnShow happen only when the form becomes visible. Showing a form
    // that is already visible only brings it to the foreground.
    if (!IsWindowVisible(window_)) {
        PlaceForShowing();
        ShowWindow(window_, SW_SHOW);
        FocusFirstControl();
        DoShow();
    }
    SetForegroundWindow(window_);
}

void Form::Hide()
{
    if (window_ != nullptr)
        ShowWindow(window_, SW_HIDE);
}

bool Form::CloseQuery()
{
    // Closing is allowed unless OnCloseQuery sets this to false.
    bool canClose = true;
    DoCloseQuery(canClose);
    return canClose;
}

void Form::DoCloseQuery(bool& canClose)
{
    if (OnCloseQuery)
        OnCloseQuery(canClose);
}

void Form::DoShow()
{
    if (OnShow)
        OnShow();
}

void Form::DoClose()
{
    if (OnClose)
        OnClose();
}

void Form::DoResize()
{
    if (OnResize)
        OnResize();
}

bool Form::DoMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return OnMessage && OnMessage(message, wParam, lParam, result);
}

void Form::Close()
{
    // While modal, nothing closes here: the loop in ShowModal runs the close query and DoClose.
    if (modal_) {
        // The modal loop asks the close query and ends the showing.
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    DoClose();
    // Closing the main form ends the application; other forms are only hidden, and their windows
    // remain.
    if (Application::Instance().MainForm() == this)
        Application::Instance().Terminate();
    else
        Hide();
}

void Form::SetModalResult(int result)
{
    // Any value other than mrNone ends the modal loop once the close query agrees.
    modalResult_ = result;
    // Wake the modal loop even when the result came from a sent message.
    if (window_ != nullptr)
        PostMessageW(window_, WM_NULL, 0, 0);
}

int Form::ShowModal()
{
    CreateHandle();
    // Returns mrNone without showing when there is no window, a showing is already running, or the
    // form is already visible.
    if (window_ == nullptr || modal_ || IsWindowVisible(window_))
        return mrNone;
    Application& application = Application::Instance();
    HWND owner = OwnerForShowing();
    // The owner set here keeps the form above the window it was shown from.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // Every other enabled form of the application waits for this one.
    std::vector<HWND> disabled;
    for (Form* form : application.Forms()) {
        HWND other = form->Handle();
        if (form != this && other != nullptr && IsWindowEnabled(other)) {
            EnableWindow(other, FALSE);
            disabled.push_back(other);
        }
    }
    // A form shown from inside another modal showing was disabled with the
    // rest of the application; the user must be able to answer it.
    bool wasEnabled = IsWindowEnabled(window_) != FALSE;
    EnableWindow(window_, TRUE);
    modal_ = true;
    modalResult_ = mrNone;
    abandoned_ = false;
    application.EnterModal(this);
    Show();
    // Posted after Show, so the loop below handles it once the form is visible.
    PostMessageW(window_, kModalStarted, 0, 0);
    while (true) {
        if (!application.HandleMessage()) {
            // Once the application's message handling returns false, the showing ends as
            // cancelled.
            modalResult_ = mrCancel;
            break;
        }
        // Abandoning skips the close query; an ordinary result must still pass it.
        if (abandoned_)
            break;
        if (modalResult_ != mrNone) {
            if (CloseQuery())
                break;
            // A refused close query resets the result, and the loop goes on.
            modalResult_ = mrNone;
        }
    }
    DoClose();
    // Owners come back before this form hides, so activation returns to them.
    for (HWND other : disabled)
        EnableWindow(other, TRUE);
    Hide();
    // Restores the disabled state so an outer modal showing finds the window as it left it.
    if (!wasEnabled)
        EnableWindow(window_, FALSE);
    application.LeaveModal(this);
    modal_ = false;
    if (owner != nullptr && IsWindowVisible(owner))
        SetActiveWindow(owner);
    return modalResult_;
}

void Form::FocusFirstControl()
{
    // With no starting control, GetNextDlgTabItem gives the first tab stop. A form without one
    // takes the focus itself.
    HWND focus = GetNextDlgTabItem(window_, nullptr, FALSE);
    if (focus != nullptr)
        ::SetFocus(focus);
    else
        ::SetFocus(window_);
}

Button* Form::FindButton(bool wantDefault, const Container& within) const
{
    // Depth first in child order; the first match wins. Hidden or disabled controls are skipped,
    // and so is everything inside a hidden or disabled container.
    for (Control* control : within.Controls()) {
        if (!control->Visible() || !control->Enabled())
            continue;
        if (auto* button = dynamic_cast<Button*>(control)) {
            if (wantDefault ? button->Default() : button->Cancel())
                return button;
        } else if (auto* container = dynamic_cast<Container*>(control)) {
            if (Button* found = FindButton(wantDefault, *container))
                return found;
        }
    }
    return nullptr;
}

namespace {

bool ShowsButton(const Container& within)
{
    // Any visible button counts, enabled or not, whatever its role; hidden containers are not
    // searched.
    for (Control* control : within.Controls()) {
        if (!control->Visible())
            continue;
        if (dynamic_cast<Button*>(control) != nullptr)
            return true;
        if (auto* container = dynamic_cast<Container*>(control); container != nullptr && ShowsButton(*container))
            return true;
    }
    return false;
}

// The drop-down list a key went to: the box itself or the edit inside it.
HWND ComboBoxOf(HWND window)
{
    // The edit of an editable drop-down list is a child of the combo box, so the parent is checked
    // as well.
    for (HWND candidate : {window, GetParent(window)}) {
        wchar_t className[32] = {};
        if (candidate != nullptr && GetClassNameW(candidate, className, 32) > 0 &&
            lstrcmpiW(className, WC_COMBOBOXW) == 0)
            return candidate;
    }
    return nullptr;
}

}  // namespace

namespace {

void CollectControls(const Container& container, std::vector<Control*>& controls)
{
    // Preorder: each container comes before its children, which sets the order in which mnemonics
    // are searched.
    for (Control* control : container.Controls()) {
        controls.push_back(control);
        if (auto* inner = dynamic_cast<const Container*>(control))
            CollectControls(*inner, controls);
    }
}

// The control a window belongs to: its own, or the one it is part of (the edit inside a drop-down list).
Control* OwningControl(HWND window)
{
    // Walks up the parent chain to the first window that belongs to a toolkit control, or returns
    // null outside them.
    for (; window != nullptr; window = GetParent(window)) {
        if (Control* control = Control::FromHandle(window))
            return control;
    }
    return nullptr;
}

bool UsableWindow(HWND window)
{
    return window != nullptr && IsWindowVisible(window) && IsWindowEnabled(window);
}

}  // namespace

bool Form::PressMnemonic(HWND focus, wchar_t letter)
{
    // Builds "&x" so the typed character takes the same upper-case form a caption's mnemonic has;
    // for example, Alt+s gives "&s", which yields 'S'.
    wchar_t wanted = MnemonicIn(std::wstring(L"&") + letter);
    if (wanted == 0)
        return false;
    std::vector<Control*> controls;
    CollectControls(*this, controls);
    Control* focused = OwningControl(focus);
    auto start = std::find(controls.begin(), controls.end(), focused);
    // The search starts just after the focused control and wraps. With matches at 2 and 5 and the
    // focus on 2, it starts at 3 and finds 5; the next press wraps round to 2. With no controls
    // the loop never runs, so there is no modulo by zero.
    size_t first = start == controls.end() ? 0 : static_cast<size_t>(start - controls.begin()) + 1;
    // From the focused control on, so that a second press reaches a second control with the same letter.
    for (size_t step = 0; step < controls.size(); ++step) {
        Control* control = controls[(first + step) % controls.size()];
        if (control->Mnemonic() == wanted && UsableWindow(control->Handle())) {
            control->MnemonicPressed();
            return true;
        }
    }
    return false;
}

bool Form::PreTranslateMessage(MSG& message)
{
    // A disabled form, such as one behind a modal showing, handles no keys.
    if (window_ == nullptr || !IsWindowEnabled(window_))
        return false;
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        auto key = static_cast<WORD>(message.wParam);
        Control* focused = OwningControl(message.hwnd);
        // Only controls of this form get HandleKey, so a control of another form is never asked.
        if (focused != nullptr && focused->OwnerForm() == this && focused->HandleKey(key))
            return true;
        if (OnShortCut && OnShortCut(key))
            return true;
    }
    if (message.message == WM_SYSCHAR && PressMnemonic(message.hwnd, static_cast<wchar_t>(message.wParam)))
        return true;
    // The test on L' ' leaves out control characters and the space bar.
    if (message.message == WM_CHAR && message.wParam > L' ') {
        // A letter typed where the focus takes no typing (a button, a bar) is a mnemonic, as in dialogs.
        auto code = static_cast<UINT>(SendMessageW(message.hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&message)));
        // Controls that want characters or select text, such as edits, keep what is typed.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE | DLGC_HASSETSEL)) &&
            PressMnemonic(message.hwnd, static_cast<wchar_t>(message.wParam)))
            return true;
    }
    // Enter goes to the focused button, or else to the visible, enabled default button. Escape
    // goes to the cancel button, or else closes a modal form that shows no button.
    if (message.message == WM_KEYDOWN && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
        // An open drop-down list takes Enter and Escape for itself.
        HWND combo = ComboBoxOf(message.hwnd);
        if (combo != nullptr && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0)
            return false;
        if (message.wParam == VK_RETURN) {
            // Enter on a focused button presses that button, as in dialogs.
            Button* focused = dynamic_cast<Button*>(Control::FromHandle(message.hwnd));
            Button* target = focused != nullptr ? focused : FindButton(true, *this);
            if (target != nullptr) {
                target->Click();
                return true;
            }
        } else if (Button* cancel = FindButton(false, *this)) {
            cancel->Click();
            return true;
        } else if (modal_ && !ShowsButton(*this)) {
            // A modal window without buttons (a viewer) closes with Escape;
            // one whose buttons name no Cancel keeps what was typed into it.
            Close();
            return true;
        }
    }
    // Tab, arrow keys between grouped controls.
    return IsDialogMessageW(window_, &message) != FALSE;
}

void Form::RefreshFonts(Control& control)
{
    // The control is told before its children, depth first.
    control.FontChanged();
    if (auto* container = dynamic_cast<Container*>(&control)) {
        for (Control* child : container->Controls())
            RefreshFonts(*child);
    }
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    // OnMessage sees every message first and can answer it with its own result.
    if (DoMessage(message, wParam, lParam, handled))
        return handled;
    switch (message) {
    case WM_CLOSE:
        Close();
        return 0;
    case kModalStarted:
        // When no modal action is run, the showing is abandoned.
        if (modal_ && !Application::Instance().RunModalAction(*this)) {
            // Nobody is there to answer (a test without an action): end the
            // showing at once, whatever the close query would say.
            abandoned_ = true;
            modalResult_ = mrCancel;
        }
        return 0;
    case WM_ACTIVATE:
        // The focus is remembered on deactivation. On activation it is restored and 0 is returned,
        // so default handling does not move it. IsWindow guards against a remembered child that
        // has since been destroyed.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus))
                lastFocus_ = focus;
        } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window_, lastFocus_)) {
            ::SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // Per-monitor aware: the system leaves the scaling to us.
        int oldDpi = dpi_;
        // The high word carries the Y-axis DPI; lParam points to the window rectangle the system
        // suggests.
        dpi_ = HIWORD(wParam);
        if (dpi_ != oldDpi) {
            // Pixel state and fonts are rescaled before the window moves, so the resize and
            // Realign work at the new DPI.
            DpiChanged(oldDpi, dpi_);
            RefreshFonts(*this);
        }
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Realign();
        return 0;
    }
    case WM_GETMINMAXINFO: {
        LRESULT result = Container::HandleMessage(message, wParam, lParam);
        if (minClient_.cx > 0 || minClient_.cy > 0) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // The minimum is kept in design units, so it is scaled at the current DPI and framed
            // into an outer size.
            RECT frame{0, 0, ScaleToPx(minClient_.cx), ScaleToPx(minClient_.cy)};
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
            // Even where the screen is smaller: the layout needs this much.
            info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, frame.right - frame.left);
            info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, frame.bottom - frame.top);
            // The maximum is raised to at least the minimum, so the system cannot cap the window
            // below what the layout needs.
            info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMinTrackSize.x);
            info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMinTrackSize.y);
        }
        return result;
    }
    case DM_GETDEFID:
        // Enter is handled in PreTranslateMessage; report no dialog default.
        return 0;
    case WM_MOVE:
        GetWindowRect(window_, &rect_);
        break;
    case WM_SIZE: {
        GetWindowRect(window_, &rect_);
        LRESULT result = Container::HandleMessage(message, wParam, lParam);
        // OnResize runs only after layout is ready, not while CreateHandle is still sizing the
        // window, and only after the container's own handling.
        if (layoutReady_)
            DoResize();
        return result;
    }
    }
    return Container::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
