// Container: the docking and anchoring layout, and the forwarding of child
// notifications to the child controls.
#include "ui/toolkit/Control.h"
#include <algorithm>

namespace tk {

Container::Container(Container* parent) : Control(parent) {}

// The background brush is made lazily by BackgroundBrush and owned by the container, so it is
// deleted here together with the object.
Container::~Container()
{
    if (brush_ != nullptr)
        DeleteObject(brush_);
}

// Children are created only after this window exists, because a child's CreateHandle returns early
// while its parent has no handle; if this window fails, none of the children get one.
void Container::CreateHandle()
{
    Control::CreateHandle();
    if (window_ == nullptr)
        return;
    for (Control* child : children_)
        child->CreateHandle();
}

// The area children are laid out in, in pixels: the client rectangle, or an empty one before the
// window exists.
RECT Container::ChildArea() const
{
    RECT area{};
    if (window_ != nullptr)
        GetClientRect(window_, &area);
    return area;
}

void Container::Realign()
{
    // Layout waits until the container is marked ready (child containers are marked by their
    // parent's Realign below), so anchor origins are never recorded against a size that is not yet
    // final.
    if (window_ == nullptr || !layoutReady_)
        return;
    RECT area = ChildArea();
    SIZE size{area.right - area.left, area.bottom - area.top};
    // freeArea shrinks as each docked control takes its strip. For a 400×300 client with a
    // 30-pixel top bar and a 40-pixel bottom bar, the bars take 0–30 and 260–300, and a Client
    // control gets top 30, bottom 260.
    RECT freeArea = area;
    // Docking order: top, bottom, left, right, then the client control; each
    // group in the order the controls were declared.
    for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client, Align::None}) {
        // Align::None comes last and is measured against the whole client size, not freeArea, so
        // docked controls never push anchored ones aside.
        for (Control* child : children_) {
            // A hidden docked control takes no room; a hidden anchored one
            // follows the size all the same, to show in its place later.
            if (child->align_ == pass && (child->visible_ || pass == Align::None))
                AlignChild(*child, freeArea, size);
        }
    }
    // Nested containers are laid out only after their own bounds are placed, and are marked ready
    // here, so their first layout runs against their real size.
    for (Control* child : children_) {
        if (auto* container = dynamic_cast<Container*>(child)) {
            container->layoutReady_ = true;
            container->Realign();
        }
    }
}

// Moves each sibling that is anchored, anchored to the top and whose top is at or below `top` by
// `pixels` (a negative value moves it up), as when a control above grows. Docked controls and
// `except` are left to docking or to the caller.
void Container::ShiftBelow(int top, int pixels, const Control* except)
{
    if (pixels == 0)
        return;
    for (Control* child : children_) {
        if (child == except || child->align_ != Align::None || !(child->anchors_ & akTop))
            continue;
        RECT rect = child->BoundsPx();
        if (rect.top < top)
            continue;
        // One anchored to the bottom as well keeps its bottom edge: the
        // parent's growth moves that one.
        OffsetRect(&rect, 0, pixels);
        if (child->anchors_ & akBottom)
            rect.bottom -= pixels;
        child->SetBoundsPx(rect);
    }
}

// Sorts the child windows row by row (by top, then by left) and restacks them, so Tab moves in
// reading order; the stable sort keeps declaration order for controls at the same spot. Controls
// without a window are left out.
void Container::OrderTabsByPosition()
{
    if (window_ == nullptr)
        return;
    std::vector<Control*> ordered;
    for (Control* child : children_) {
        if (child->window_ != nullptr)
            ordered.push_back(child);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Control* a, const Control* b) {
        RECT left = a->BoundsPx(), right = b->BoundsPx();
        return left.top != right.top ? left.top < right.top : left.left < right.left;
    });
    // The tab order is the windows' z-order: each goes behind the one before it.
    HWND after = HWND_TOP;
    for (Control* child : ordered) {
        // SWP_NOMOVE and SWP_NOSIZE leave the position untouched, so only the z-order changes; the
        // first control goes to HWND_TOP.
        SetWindowPos(child->window_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = child->window_;
    }
}

// Docked children take a strip of freeArea at their stored height or width and shrink it, while
// Client takes what is left. Anchored children are placed from their recorded origin, moved or
// stretched by how much the client has grown since.
void Container::AlignChild(Control& child, RECT& freeArea, SIZE clientSize)
{
    RECT rect = child.rect_;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    switch (child.align_) {
    case Align::Top:
        rect = {freeArea.left, freeArea.top, freeArea.right, freeArea.top + height};
        freeArea.top = rect.bottom;
        break;
    case Align::Bottom:
        rect = {freeArea.left, freeArea.bottom - height, freeArea.right, freeArea.bottom};
        freeArea.bottom = rect.top;
        break;
    case Align::Left:
        rect = {freeArea.left, freeArea.top, freeArea.left + width, freeArea.bottom};
        freeArea.left = rect.right;
        break;
    case Align::Right:
        rect = {freeArea.right - width, freeArea.top, freeArea.right, freeArea.bottom};
        freeArea.right = rect.left;
        break;
    case Align::Client:
        rect = freeArea;
        break;
    case Align::None: {
        // The origin is recorded on the first layout, so the first Realign places the control
        // where it was set, and later ones move it by the difference.
        if (!child.anchorRect_)
            child.RecordAnchorOrigin();
        const RECT& origin = *child.anchorRect_;
        // Example: recorded in a parent 400 wide that is now 500 wide gives dx = 100; a
        // right-anchored control moves 100 to the right, and one anchored both left and right
        // widens by 100.
        int dx = clientSize.cx - child.anchorParent_.cx;
        int dy = clientSize.cy - child.anchorParent_.cy;
        Anchors anchors = child.anchors_;
        rect = origin;
        if (anchors & akRight) {
            if (anchors & akLeft)
                rect.right += dx;
            else
                OffsetRect(&rect, dx, 0);
        } else if (!(anchors & akLeft) && child.anchorParent_.cx > 0) {
            // Anchored to neither side: the centre keeps its relative place.
            int centre = MulDiv(origin.left + width / 2, clientSize.cx, child.anchorParent_.cx);
            rect.left = centre - width / 2;
            rect.right = rect.left + (origin.right - origin.left);
        }
        if (anchors & akBottom) {
            if (anchors & akTop)
                rect.bottom += dy;
            else
                OffsetRect(&rect, 0, dy);
        } else if (!(anchors & akTop) && child.anchorParent_.cy > 0) {
            int centre = MulDiv(origin.top + height / 2, clientSize.cy, child.anchorParent_.cy);
            rect.top = centre - height / 2;
            rect.bottom = rect.top + (origin.bottom - origin.top);
        }
        // A parent that shrinks far enough can turn the rectangle inside out; the size is then
        // clamped to zero rather than left negative.
        rect.right = std::max(rect.right, rect.left);
        rect.bottom = std::max(rect.bottom, rect.top);
        break;
    }
    }
    // Keep the stored size of a docked control unless docking decides it.
    if (child.align_ == Align::Left || child.align_ == Align::Right)
        rect.right = std::max(rect.right, rect.left);
    if (child.align_ == Align::Top || child.align_ == Align::Bottom)
        rect.bottom = std::max(rect.bottom, rect.top);
    // Always through the window: after a DPI change the stored rectangle is
    // already the new one while the window still has the old size.
    child.PlaceAt(rect);
}

// The whole subtree is repainted, because children without a colour of their own take this one
// through Color() and BackgroundBrush.
void Container::SetColor(COLORREF color)
{
    color_ = color;
    if (window_ != nullptr)
        RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

COLORREF Container::Color() const
{
    // An unset colour is inherited up the parent chain, ending at the system's button-face colour
    // for a root.
    if (color_)
        return *color_;
    return Parent() != nullptr ? Parent()->Color() : GetSysColor(COLOR_BTNFACE);
}

HBRUSH Container::BackgroundBrush() const
{
    COLORREF color = Color();
    // The brush is cached and remade only when the resolved colour changes, so a parent's new
    // colour reaches its children at their next paint.
    if (brush_ == nullptr || brushColor_ != color) {
        if (brush_ != nullptr)
            DeleteObject(brush_);
        brush_ = CreateSolidBrush(color);
        brushColor_ = color;
    }
    return brush_;
}

void Container::FontChanged()
{
    Control::FontChanged();
    // Only children that follow the parent's font are told; a child given its own font through
    // SetFont keeps it.
    for (Control* child : children_) {
        if (child->parentFont_)
            child->FontChanged();
    }
}

// Notifications the system sends to a parent about its children are routed to the child control's
// own handler; unknown senders and unhandled notifications go on to the default handling.
LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Menu and accelerator commands carry no control window in lParam, so FromHandle finds
        // nothing and they fall through to the default handling.
        if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            child->OnCommand(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (Control* child = FromHandle(header->hwndFrom)) {
            bool handled = false;
            LRESULT result = child->OnNotify(header, handled);
            if (handled)
                return result;
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            child->OnScroll(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // TRUE tells the system the item has been drawn; a control that declines leaves the
        // drawing to the default handling.
        if (Control* child = FromHandle(item->hwndItem); child != nullptr && child->OnDrawItem(*item))
            return TRUE;
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The brush returned by the child's OnCtlColor paints static text and buttons, which by
        // default is the container's background.
        if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(child->OnCtlColor(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window_, &area);
        // Erasing with the resolved colour, and returning 1 to report the background as erased,
        // gives the container its own colour.
        FillRect(reinterpret_cast<HDC>(wParam), &area, BackgroundBrush());
        return 1;
    }
    case WM_PRINTCLIENT: {
        RECT area;
        GetClientRect(window_, &area);
        // Drawing into a DC the system supplies uses the same background as on screen.
        FillRect(reinterpret_cast<HDC>(wParam), &area, BackgroundBrush());
        return 0;
    }
    case WM_SIZE:
        // Every resize lays the children out again; the message still goes on to the default
        // handler afterwards.
        Realign();
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

}  // namespace tk
