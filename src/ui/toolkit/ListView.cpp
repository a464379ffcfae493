/*
 * Wraps the common list-view control in report mode. Rows added before the window exists wait in
 * pending_ with their sub-item texts and key, and AfterCreate inserts them; after that the window
 * holds the rows and most getters ask it. A row's key is released through store_ on the control's
 * deletion notice, when an insert fails, and on Clear or window destruction. In owner-data mode
 * the caller keeps the rows, giving a count through SetItemCount and cell contents through OnData.
 * One tooltip tool spans the list and shows a cell's full text when it is cut off.
 */
#include "ui/toolkit/ListView.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Gdi.h"
#include <windowsx.h>
#include <algorithm>

namespace tk {

ListView::ListView(Container* parent) : Control(parent) { SetTabStop(true); }

DWORD ListView::Style() const
{
    // LVS_SHAREIMAGELISTS leaves the image list to the caller, so destroying the list view does
    // not destroy it.
    DWORD style = LVS_REPORT | LVS_SHAREIMAGELISTS;
    if (!multiSelect_)
        style |= LVS_SINGLESEL;
    if (!readOnly_)
        style |= LVS_EDITLABELS;
    if (!hideSelection_)
        style |= LVS_SHOWSELALWAYS;
    if (!columnClick_)
        style |= LVS_NOSORTHEADER;
    // Owner data can only be chosen at creation; ApplyStyle's mask never touches this bit.
    if (ownerData_)
        style |= LVS_OWNERDATA;
    return style;
}

DWORD ListView::ExtendedStyle() const
{
    // Double buffering is always on; ApplyStyle's mask leaves it untouched.
    DWORD style = LVS_EX_DOUBLEBUFFER;
    if (rowSelect_)
        style |= LVS_EX_FULLROWSELECT;
    if (flatScrollBars_)
        style |= LVS_EX_FLATSB;
    return style;
}

Control::CreateParams ListView::GetCreateParams() const
{
    CreateParams params;
    params.ClassName = WC_LISTVIEWW;
    params.Style = Style();
    params.ExStyle = WS_EX_CLIENTEDGE;
    return params;
}

// A width set through SetColumnWidthPx is kept in pixels; any other width is in units and is
// scaled for the current DPI.
int ListView::ColumnPx(const Column& column) const { return column.pixels ? column.width : ScaleToPx(column.width); }

void ListView::AfterCreate()
{
    SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ExtendedStyle());
    // One tool over the whole list; its text follows the cell under the mouse.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                           ToolkitInstance(), nullptr);
    if (tip_ != nullptr) {
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V1_SIZE;
        // TTF_IDISHWND makes the tool the whole list window; TTF_TRANSPARENT passes mouse messages
        // over the tip through to the list.
        tool.uFlags = TTF_IDISHWND | TTF_TRANSPARENT;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(window_);
        // Starts empty, so no tip shows until TrackTip finds a cut cell.
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // A long text wraps where it has spaces rather than run off the screen.
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
    }
    for (size_t index = 0; index < columns_.size(); ++index) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(columns_[index].caption.c_str());
        column.cx = ColumnPx(columns_[index]);
        SendMessageW(window_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    }
    if (smallImages_ != nullptr)
        SendMessageW(window_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_));
    if (ownerData_) {
        // Owner-data lists have no pending rows; only the count is passed on.
        SendMessageW(window_, LVM_SETITEMCOUNT, ownerDataCount_, 0);
        return;
    }
    // Rows added before the window existed.
    std::vector<PendingRow> rows = std::move(pending_);
    // Cleared after the move so pending_ is certainly empty; once the window exists, RowKey,
    // ItemText and Count read the window instead.
    pending_.clear();
    // Redraw is held off while the rows go in.
    BeginUpdate();
    for (const PendingRow& row : rows) {
        int index = InsertIntoWindow(row.caption, row.imageIndex, row.key);
        for (size_t column = 0; column < row.subItems.size(); ++column) {
            if (!row.subItems[column].empty())
                SetSubItem(index, static_cast<int>(column) + 1, row.subItems[column]);
        }
    }
    EndUpdate();
}

void ListView::WindowDestroyed()
{
    // The rows went with the window; the tip belongs to the form's window, so it goes now.
    store_.Clear();
    // IsWindow guards against the tip having already been destroyed along with its owner.
    if (tip_ != nullptr && IsWindow(tip_))
        DestroyWindow(tip_);
    tip_ = nullptr;
    tipText_.clear();
    // -1 means the mouse is over no cell.
    tipRow_ = tipColumn_ = -1;
}

void ListView::SetOwnerData(bool ownerData)
{
    if (window_ != nullptr) {
        // Owner data is a creation style, so a later change is reported and ignored.
        Application::Instance().ReportMisuse(L"ListView::SetOwnerData after the window was created");
        return;
    }
    ownerData_ = ownerData;
}

void ListView::SetItemCount(int count)
{
    // A negative count becomes 0; LVSICF_NOSCROLL keeps the scroll position when the count
    // changes.
    ownerDataCount_ = std::max(count, 0);
    if (window_ != nullptr && ownerData_)
        SendMessageW(window_, LVM_SETITEMCOUNT, ownerDataCount_, LVSICF_NOSCROLL);
}

void ListView::ApplyStyle()
{
    if (window_ == nullptr)
        return;
    LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    // Only these bits change on a live window; the report and owner-data bits stay as created.
    const LONG_PTR mask = LVS_SINGLESEL | LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    SetWindowLongPtrW(window_, GWL_STYLE, (style & ~mask) | (Style() & mask));
    // The mask limits the change to the two extended styles that have setters.
    SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB, ExtendedStyle());
}

void ListView::SetMultiSelect(bool multiSelect)
{
    multiSelect_ = multiSelect;
    ApplyStyle();
}

void ListView::SetRowSelect(bool rowSelect)
{
    rowSelect_ = rowSelect;
    ApplyStyle();
}

void ListView::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    ApplyStyle();
}

void ListView::SetHideSelection(bool hideSelection)
{
    hideSelection_ = hideSelection;
    ApplyStyle();
}

void ListView::SetFlatScrollBars(bool flat)
{
    flatScrollBars_ = flat;
    ApplyStyle();
}

void ListView::SetColumnClick(bool columnClick)
{
    columnClick_ = columnClick;
    ApplyStyle();
}

void ListView::SetSmallImages(HIMAGELIST images)
{
    smallImages_ = images;
    if (window_ != nullptr)
        SendMessageW(window_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

void ListView::AddColumn(const std::wstring& caption, int width)
{
    columns_.push_back({caption, width, false});
    if (window_ == nullptr)
        return;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(caption.c_str());
    column.cx = ColumnPx(columns_.back());
    SendMessageW(window_, LVM_INSERTCOLUMNW, columns_.size() - 1, reinterpret_cast<LPARAM>(&column));
}

void ListView::SetColumnCaption(int column, const std::wstring& caption)
{
    if (column < 0 || column >= ColumnCount())
        return;
    columns_[static_cast<size_t>(column)].caption = caption;
    if (window_ == nullptr)
        return;
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(window_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
}

void ListView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Resets the pixel flag, so the width is again scaled by DPI.
    columns_[static_cast<size_t>(column)] = {columns_[static_cast<size_t>(column)].caption, width, false};
    if (window_ != nullptr)
        SendMessageW(window_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(ScaleToPx(width), 0));
}

// Reads pixels, from the window when there is one, and converts them back to units.
int ListView::ColumnWidth(int column) const { return ScaleFromPx(ColumnWidthPx(column)); }

void ListView::SetColumnWidthPx(int column, int pixels)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // A negative pixel width becomes 0.
    pixels = std::max(pixels, 0);
    columns_[static_cast<size_t>(column)] = {columns_[static_cast<size_t>(column)].caption, pixels, true};
    if (window_ != nullptr)
        SendMessageW(window_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(pixels, 0));
}

int ListView::ColumnWidthPx(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    if (window_ == nullptr)
        return ColumnPx(columns_[static_cast<size_t>(column)]);
    // The live width includes any resizing the user did by dragging the header.
    return static_cast<int>(SendMessageW(window_, LVM_GETCOLUMNWIDTH, column, 0));
}

int ListView::InsertRow(const std::wstring& caption, int imageIndex, LPARAM key)
{
    if (ownerData_) {
        // The key is released on each failed path, since no row will own it.
        store_.Release(key);
        Application::Instance().ReportMisuse(L"ListView::AddItem on an owner-data list");
        return -1;
    }
    if (window_ == nullptr) {
        pending_.push_back({caption, imageIndex, key, {}});
        // Returns the pending position; AfterCreate appends pending rows in order, so it becomes
        // the row's index in the window.
        return static_cast<int>(pending_.size()) - 1;
    }
    int row = InsertIntoWindow(caption, imageIndex, key);
    if (row < 0)
        store_.Release(key);
    return row;
}

int ListView::InsertIntoWindow(const std::wstring& caption, int imageIndex, LPARAM key)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    // Appends after the last row.
    item.iItem = Count();
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.lParam = key;
    item.iImage = imageIndex;
    // LVM_INSERTITEMW returns the new index, or -1 on failure.
    return static_cast<int>(SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

LPARAM ListView::RowKey(int row) const
{
    if (window_ == nullptr) {
        if (row < 0 || row >= static_cast<int>(pending_.size()))
            return 0;
        return pending_[static_cast<size_t>(row)].key;
    }
    // Owner-data rows carry no key.
    if (ownerData_)
        return 0;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(window_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.lParam;
}

void ListView::SetSubItem(int row, int column, const std::wstring& text)
{
    if (window_ == nullptr) {
        if (row < 0 || row >= static_cast<int>(pending_.size()) || column < 1)
            return;
        auto& subItems = pending_[static_cast<size_t>(row)].subItems;
        // E.g. column 3 on a row with one sub-item grows subItems to 3 and fills index 2; column 0
        // is the caption and is not stored here.
        if (subItems.size() < static_cast<size_t>(column))
            subItems.resize(static_cast<size_t>(column));
        subItems[static_cast<size_t>(column) - 1] = text;
        return;
    }
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(window_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::wstring ListView::ItemText(int row, int column) const
{
    if (window_ == nullptr) {
        if (row < 0 || row >= static_cast<int>(pending_.size()))
            return {};
        const PendingRow& pending = pending_[static_cast<size_t>(row)];
        if (column == 0)
            return pending.caption;
        return static_cast<size_t>(column) <= pending.subItems.size() ? pending.subItems[static_cast<size_t>(column) - 1]
                                                                      : std::wstring();
    }
    // A path may be far longer than any buffer guessed: grow until the text fits.
    for (size_t size = 1024;; size *= 4) {
        std::wstring text(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        auto length = static_cast<size_t>(SendMessageW(window_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        // The message returns the copied length without the terminator, so length + 1 < size means
        // nothing was cut. Sizes go 1024, 4096, 16384, 65536, and at 65536 whatever came back is
        // returned.
        if (length + 1 < size || size >= 65536) {
            text.resize(std::min(length, size));
            return text;
        }
    }
}

int ListView::Count() const
{
    if (window_ != nullptr)
        return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
    // Before creation: the owner-data count, or the number of pending rows.
    return ownerData_ ? ownerDataCount_ : static_cast<int>(pending_.size());
}

void ListView::DeleteItem(int row)
{
    if (window_ != nullptr) {
        // The deletion notice releases the row's data.
        SendMessageW(window_, LVM_DELETEITEM, row, 0);
    } else if (row >= 0 && row < static_cast<int>(pending_.size())) {
        // Pending rows get no deletion notice, so their key is released here.
        store_.Release(pending_[static_cast<size_t>(row)].key);
        pending_.erase(pending_.begin() + row);
    }
}

void ListView::Clear()
{
    if (ownerData_) {
        SetItemCount(0);
        return;
    }
    if (window_ != nullptr)
        SendMessageW(window_, LVM_DELETEALLITEMS, 0, 0);
    pending_.clear();
    // Whatever the notices did not release (none reach a form being torn down).
    store_.Clear();
}

void ListView::SetSelected(int row, bool selected)
{
    if (window_ == nullptr)
        return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    // Row -1 changes every row, which Ctrl+A relies on.
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(window_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

bool ListView::Selected(int row) const
{
    return window_ != nullptr && (SendMessageW(window_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED);
}

int ListView::SelCount() const
{
    return window_ != nullptr ? static_cast<int>(SendMessageW(window_, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

std::vector<int> ListView::SelectedRows() const
{
    std::vector<int> rows;
    if (window_ == nullptr)
        return rows;
    int row = -1;
    // Walks the selection from -1 (before the first row) until LVM_GETNEXTITEM returns -1.
    while ((row = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) != -1)
        rows.push_back(row);
    return rows;
}

int ListView::FocusedRow() const
{
    if (window_ == nullptr)
        return -1;
    return static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListView::MakeVisible(int row)
{
    if (window_ != nullptr)
        SendMessageW(window_, LVM_ENSUREVISIBLE, row, FALSE);
}

void ListView::BeginUpdate()
{
    // Nested calls count; only the outermost pair turns redrawing off and on.
    if (updateCount_++ == 0 && window_ != nullptr)
        SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate()
{
    // An unmatched EndUpdate does nothing. The full redraw afterwards repaints what was skipped
    // while redraw was off.
    if (updateCount_ == 0 || --updateCount_ > 0 || window_ == nullptr)
        return;
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ListView::DpiChanged(int oldDpi, int newDpi)
{
    Control::DpiChanged(oldDpi, newDpi);
    if (window_ == nullptr)
        return;
    for (int column = 0; column < ColumnCount(); ++column) {
        int width = static_cast<int>(SendMessageW(window_, LVM_GETCOLUMNWIDTH, column, 0));
        // Rescales the live widths, keeping user-dragged sizes: 100 px from 96 to 144 DPI becomes
        // 150 px.
        SendMessageW(window_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(MulDiv(width, newDpi, oldDpi), 0));
    }
}

int ListView::ClientWidth() const
{
    RECT area{};
    if (window_ != nullptr)
        GetClientRect(window_, &area);
    // 0 before creation.
    return ScaleFromPx(area.right);
}

void ListView::SelectionChanged(int first, int last, bool selected)
{
    if (!OnSelectItem)
        return;
    // One call per row, e.g. 3..5 gives calls for rows 3, 4 and 5.
    for (int row = first; row <= last; ++row)
        OnSelectItem(row, selected);
}

LRESULT ListView::OnNotify(NMHDR* header, bool& handled)
{
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only a change of the selected bit counts; focus and other state changes are ignored.
        if (!(change->uChanged & LVIF_STATE) || !((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            break;
        bool selected = (change->uNewState & LVIS_SELECTED) != 0;
        // A change of every row at once (select all, clear all) arrives as row
        // -1; the handler still hears of each row.
        if (change->iItem >= 0)
            SelectionChanged(change->iItem, change->iItem, selected);
        else
            SelectionChanged(0, Count() - 1, selected);
        break;
    }
    case LVN_ODSTATECHANGED: {
        // Owner data: a range of rows changed at once (shift-click).
        auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
        if ((change->uOldState ^ change->uNewState) & LVIS_SELECTED)
            SelectionChanged(change->iFrom, change->iTo, (change->uNewState & LVIS_SELECTED) != 0);
        break;
    }
    case LVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        if (!ownerData_ || !OnData)
            break;
        std::wstring text;
        int image = -1;
        OnData(info->item.iItem, info->item.iSubItem, text, image);
        // Copies at most cchTextMax - 1 characters and terminates, e.g. a 300-character text into
        // a 260-character buffer keeps 259.
        if ((info->item.mask & LVIF_TEXT) && info->item.pszText != nullptr && info->item.cchTextMax > 0) {
            size_t length = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax) - 1);
            text.copy(info->item.pszText, length);
            info->item.pszText[length] = L'\0';
        }
        if (info->item.mask & LVIF_IMAGE)
            info->item.iImage = image;
        break;
    }
    case LVN_DELETEITEM: {
        auto* deletion = reinterpret_cast<NMLISTVIEW*>(header);
        // OnDeletion runs before the key is released, so it still sees the row's data.
        if (OnDeletion)
            OnDeletion(deletion->iItem, reinterpret_cast<void*>(deletion->lParam));
        store_.Release(deletion->lParam);
        break;
    }
    case LVN_DELETEALLITEMS:
        // FALSE: a deletion notice for every row, so owners can release their data.
        handled = true;
        return FALSE;
    case NM_DBLCLK:
        // On a row; a double-click on the empty part of the list means nothing.
        if (OnDblClick && reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0)
            OnDblClick();
        break;
    }
    return 0;
}

namespace {

// A cell's text on one line: tabs and line breaks would split a copied row.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& character : text) {
        if (character == L'\t' || character == L'\r' || character == L'\n')
            character = L' ';
    }
    return text;
}

bool CopyToClipboard(HWND owner, const std::wstring& text)
{
    // Fails when another window holds the clipboard open.
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    // Includes the terminator, which CF_UNICODETEXT text needs.
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool copied = false;
    if (memory != nullptr) {
        memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // On success the clipboard owns the memory; only on failure is it freed here.
        copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!copied)
            GlobalFree(memory);
    }
    CloseClipboard();
    return copied;
}

}  // namespace

std::wstring ListView::SelectedRowsText() const
{
    std::wstring text;
    // Tab-separated cells, one CRLF-ended line per selected row, in row order.
    for (int row : SelectedRows()) {
        for (int column = 0; column < ColumnCount(); ++column) {
            if (column > 0)
                text += L'\t';
            text += OneLine(ItemText(row, column));
        }
        text += L"\r\n";
    }
    return text;
}

bool ListView::HandleKey(WORD virtualKey)
{
    // GetKeyState is negative while the key is down.
    bool control = GetKeyState(VK_CONTROL) < 0;
    // Enter acts like a double-click on the selection; the return value says whether the key was
    // used.
    if (virtualKey == VK_RETURN && !control && OnDblClick && SelCount() > 0) {
        OnDblClick();
        return true;
    }
    if (control && virtualKey == 'A' && multiSelect_) {
        SetSelected(-1, true);
        return true;
    }
    if (control && virtualKey == 'C' && copyRows_ && SelCount() > 0) {
        CopyToClipboard(window_, SelectedRowsText());
        return true;
    }
    return false;
}

RECT ListView::CellTextRect(int row, int column) const
{
    RECT rect{};
    if (column == 0) {
        // The label, without the icon before it.
        rect.left = LVIR_LABEL;
        SendMessageW(window_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    } else {
        // LVM_GETSUBITEMRECT takes the sub-item in top and the part in left.
        rect.top = column;
        rect.left = LVIR_BOUNDS;
        SendMessageW(window_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    }
    return rect;
}

std::wstring ListView::CutCellText(int row, int column) const
{
    // An empty result means no tip for this cell.
    if (window_ == nullptr || row < 0 || row >= Count() || column < 0 || column >= ColumnCount())
        return std::wstring();
    std::wstring text = ItemText(row, column);
    if (text.empty())
        return text;
    RECT cell = CellTextRect(row, column);
    SIZE size = MeasureText(FontHandle(), text, 0, DT_SINGLELINE | DT_NOPREFIX);
    // The list leaves a margin on both sides of a cell's text.
    return size.cx + ScaleToPx(12) > cell.right - cell.left ? text : std::wstring();
}

bool ListView::CellAt(POINT point, int& row, int& column) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SendMessageW(window_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    row = hit.iItem;
    column = hit.iSubItem;
    // A hit below the rows or off the item area counts as no cell.
    return row >= 0 && (hit.flags & LVHT_ONITEM) != 0;
}

void ListView::TrackTip(POINT point)
{
    int row = -1, column = -1;
    if (!CellAt(point, row, column))
        row = column = -1;
    // Moves within the same cell do nothing, so the tip is not reset on every pixel.
    if (row == tipRow_ && column == tipColumn_)
        return;
    tipRow_ = row;
    tipColumn_ = column;
    std::wstring text = row >= 0 ? CutCellText(row, column) : std::wstring();
    if (text == tipText_)
        return;
    tipText_ = text;
    // Hides the current tip before its text changes; an empty text keeps it from showing.
    SendMessageW(tip_, TTM_POP, 0, 0);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(window_);
    tool.lpszText = const_cast<wchar_t*>(tipText_.c_str());
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ListView::PlaceTip()
{
    // Over the cut text itself, so the tip reads as the cell unfolded.
    RECT rect = CellTextRect(tipRow_, tipColumn_);
    // Shifts right to where the text starts: 2 units past the label's edge, 6 in a sub-item cell.
    rect.left += ScaleToPx(tipColumn_ == 0 ? 2 : 6);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    // TRUE turns the text rectangle into the tip window's rectangle, so the tip's text lands over
    // the cell's.
    SendMessageW(tip_, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    SetWindowPos(tip_, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (tip_ != nullptr && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        if (message == WM_MOUSEMOVE)
            TrackTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Mouse messages are relayed so the tooltip can time its showing and hiding.
        MSG relay{window_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    }
    if (message == WM_NOTIFY && tip_ != nullptr) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == tip_ && header->code == TTN_SHOW && tipRow_ >= 0) {
            PlaceTip();
            // TRUE tells the tooltip its position was set here, so it does not place itself at the
            // mouse.
            return TRUE;
        }
    }
    return Control::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
