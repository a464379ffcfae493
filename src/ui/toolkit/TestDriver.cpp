/*
 * Drives shown controls the way a user's input would, for tests. Each action builds the window
 * messages that a click, a key or a selection would produce. It either sends them straight to the
 * control or routes them through Application::RouteMessage, so the form's own key handling
 * applies. Usable gates most actions on an enabled, visible window whose top-level window is
 * enabled too. The list and tree helpers select through the control and then send the click notice
 * to its parent, and the double-click helpers build on that selection. PumpUntil runs the message
 * loop in short waits so tests can wait for posted work.
 */
#include "ui/toolkit/TestDriver.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/ListView.h"
#include <algorithm>
#include <cstring>
#include <utility>

namespace tk {

bool Usable(const Control& control)
{
    HWND window = control.Handle();
    if (window == nullptr || !IsWindowEnabled(window) || !IsWindowVisible(window))
        return false;
    // A window behind a modal one is disabled as a whole.
    HWND root = GetAncestor(window, GA_ROOT);
    return root != nullptr && IsWindowEnabled(root);
}

bool Press(Control& control)
{
    if (!Usable(control))
        return false;
    // BM_CLICK makes the button window act as if clicked, so it sends its own click notification
    // to its parent.
    SendMessageW(control.Handle(), BM_CLICK, 0, 0);
    return true;
}

void PressKey(Control& control, WORD virtualKey)
{
    // Only a missing window stops it; unlike Press, it does not check Usable.
    HWND window = control.Handle();
    if (window == nullptr)
        return;
    UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // The lParam holds a repeat count of 1 and the scan code from bit 16 up; the release adds bits
    // 30 and 31 (key was down, now going up).
    MSG down{window, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scanCode << 16)), GetTickCount(), {}};
    Application::Instance().RouteMessage(down);
    MSG up{window, WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | (scanCode << 16) | 0xC0000000u), GetTickCount(),
           {}};
    Application::Instance().RouteMessage(up);
}

bool Type(WORD virtualKey, unsigned modifiers)
{
    HWND focus = GetFocus();
    if (focus == nullptr)
        return false;
    // The saved state is restored at the end, so the modifiers seem held only while the two
    // messages are routed; held starts as a copy of it.
    BYTE saved[256] = {}, held[256] = {};
    GetKeyboardState(saved);
    memcpy(held, saved, sizeof(held));
    const std::pair<unsigned, int> keys[] = {{kShift, VK_SHIFT}, {kCtrl, VK_CONTROL}, {kAlt, VK_MENU}};
    for (const auto& [modifier, key] : keys) {
        // A set high bit marks a key as down for GetKeyState and GetKeyboardState.
        if (modifiers & modifier)
            held[key] |= 0x80;
    }
    SetKeyboardState(held);
    // With Alt held, the messages become the WM_SYS ones and carry bit 29, the context code that a
    // real Alt press sets.
    bool alt = (modifiers & kAlt) != 0;
    UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    LPARAM flags = static_cast<LPARAM>(1 | (scanCode << 16) | (alt ? 0x20000000u : 0));
    MSG down{focus, static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), virtualKey, flags, GetTickCount(), {}};
    Application::Instance().RouteMessage(down);
    // The key may have moved the focus (Tab) or closed a window: its release goes where the focus is now.
    HWND now = GetFocus() != nullptr ? GetFocus() : focus;
    MSG up{now, static_cast<UINT>(alt ? WM_SYSKEYUP : WM_KEYUP), virtualKey, flags | static_cast<LPARAM>(0xC0000000u),
           GetTickCount(), {}};
    Application::Instance().RouteMessage(up);
    SetKeyboardState(saved);
    return true;
}

bool TypeMnemonic(wchar_t letter)
{
    HWND focus = GetFocus();
    if (focus == nullptr)
        return false;
    // WM_SYSCHAR with bit 29 set is what Alt plus a letter produces; no key-down or key-up is
    // sent, and the letter goes as given, so its case is up to the caller.
    MSG message{focus, WM_SYSCHAR, letter, static_cast<LPARAM>(1 | 0x20000000u), GetTickCount(), {}};
    Application::Instance().RouteMessage(message);
    return true;
}

bool Showing(const Control& control)
{
    return control.Handle() != nullptr && IsWindowVisible(control.Handle());
}

namespace {

// The notice a click leaves with the control's parent.
void NotifyClick(HWND window, UINT code, int row)
{
    // Filled like a list view's own click notice, with the control ID read from the window; the
    // tree caller passes -1 as the row.
    NMITEMACTIVATE notice{};
    notice.hdr.hwndFrom = window;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    notice.hdr.code = code;
    notice.iItem = row;
    SendMessageW(GetParent(window), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

void SetRowState(HWND window, int row, UINT state, UINT mask)
{
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    // Row -1 applies the state to every row; only the bits in mask change.
    SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Client-area point in the middle of a row's label, scrolled into view first.
POINT RowPoint(HWND window, int row)
{
    SendMessageW(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT rect{};
    // LVM_GETITEMRECT reads which part of the row to measure from rect.left, here the label.
    rect.left = LVIR_LABEL;
    SendMessageW(window, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void SendDoubleClick(HWND window, POINT point)
{
    LPARAM position = MAKELPARAM(point.x, point.y);
    // No button-down precedes the double-click message; the release follows it, so the control
    // sees the button come up.
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, position);
    SendMessageW(window, WM_LBUTTONUP, 0, position);
}

}  // namespace

bool ChooseItem(ListView& list, int row, bool extend)
{
    if (!Usable(list) || row < 0 || row >= list.Count())
        return false;
    HWND window = list.Handle();
    ::SetFocus(window);
    // Without extend, every row loses its selection first, so the chosen row ends up alone.
    if (!extend)
        SetRowState(window, -1, 0, LVIS_SELECTED);
    SetRowState(window, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection mark is the anchor that later Shift selections start from.
    SendMessageW(window, LVM_SETSELECTIONMARK, 0, row);
    // The parent gets NM_CLICK after the state has changed, as it would after a real click.
    NotifyClick(window, NM_CLICK, row);
    return true;
}

bool ChooseItems(ListView& list, std::initializer_list<int> rows)
{
    // The first row replaces the selection and the rest extend it. An empty list returns true and
    // changes nothing. A refused row stops the loop and leaves the earlier rows selected.
    bool first = true;
    for (int row : rows) {
        if (!ChooseItem(list, row, !first))
            return false;
        first = false;
    }
    return true;
}

bool ChooseItem(TreeView& tree, TreeNode node)
{
    if (!Usable(tree) || node == nullptr)
        return false;
    ::SetFocus(tree.Handle());
    tree.Select(node);
    NotifyClick(tree.Handle(), NM_CLICK, -1);
    // Success means the tree reports the node as selected after Select, not merely that the call
    // ran.
    return tree.Selected() == node;
}

bool DoubleClick(ListView& list, int row)
{
    if (!ChooseItem(list, row))
        return false;
    SendDoubleClick(list.Handle(), RowPoint(list.Handle(), row));
    return true;
}

bool DoubleClick(TreeView& tree, TreeNode node)
{
    if (!ChooseItem(tree, node))
        return false;
    HWND window = tree.Handle();
    // The node is scrolled into view first, so its rectangle lies in the client area.
    SendMessageW(window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node));
    // TVM_GETITEMRECT takes the node in the rectangle's place.
    union {
        RECT rect;
        HTREEITEM item;
    } place{};
    place.item = node;
    // TRUE asks for the text part of the node only; the middle of that part is the point
    // double-clicked.
    SendMessageW(window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&place));
    RECT rect = place.rect;
    SendDoubleClick(window, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    Application& application = Application::Instance();
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps elapsed correct across a GetTickCount wrap.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        application.ProcessMessages();
        // Checked again after handling messages, so a condition met there returns before any wait.
        if (done())
            return true;
        // Waits at most 20 ms, or the time left if that is less, so a posted message or the
        // timeout is noticed soon; MWMO_INPUTAVAILABLE also wakes on input already queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, std::min<DWORD>(timeoutMs - elapsed, 20), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
    return true;
}

}  // namespace tk
