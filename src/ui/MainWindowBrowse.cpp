// The main window's folder tree and the listing of the selected folder.
#include "ui/MainWindow.h"

#include "platform/LongPath.h"
#include "platform/Shellfolder.h"
#include "settings/Unicodelanguage.h"
#include "ui/Safeguards.h"
#include "ui/Utils.h"
#include "ui/toolkit/Scopes.h"

#include <unordered_set>

namespace {

// True only for the three-character form letter, colon, backslash: "C:\" passes, while "C:" and
// "C:\Windows" do not; the first character itself is not checked.
bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

// A folder with file-system storage. Some shell folders claim it but have no
// path: those are virtual, or their listing would be the current directory.
bool HasFileSystemPath(const ShellFolder& folder)
{
    return (folder.attributes & SFGAO_FILESYSTEM) != 0 && !folder.fileSystemPath.empty();
}

// File names compare without regard to case.
std::wstring NameKey(std::wstring name)
{
    // Upper-cases the copy in place over its full length, so "docs" and "DOCS" give the same key
    // in the sets that prevent duplicate rows and paths.
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// What the directory scan calls a child folder: its name on disk. The shell's
// display name may be a translation ("Documents" for "Dokumente").
std::wstring ScanName(const ShellFolder& folder)
{
    if (!HasFileSystemPath(folder))
        return folder.displayName;
    std::wstring path = folder.fileSystemPath;
    // Trailing backslashes are removed so that rfind finds the separator before the last part:
    // "C:\Users\Dokumente\" gives "Dokumente". A drive root "C:\" becomes "C:", rfind returns
    // npos, npos + 1 wraps to 0, and the whole "C:" is the name.
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path.substr(path.rfind(L'\\') + 1);
}

uint64_t FileTimeValue(const FILETIME& time)
{
    // Joins the two 32-bit halves into one count; AddRow treats the value 0 as no known time.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

void TFormMain::SetBusyCursor(bool busy) { SetBusy(busy); }

int TFormMain::FolderIcon(const ShellFolder& folder) const
{
    // The item id is tried first; a result of -1 falls back to a lookup by parsing name.
    int index = IconCache().IndexForItemId(folder.absoluteId);
    return index != -1 ? index : IconCache().IndexForPath(folder.parsingName);
}

bool TFormMain::IsBrowsable(const ShellFolder& folder) const
{
    // Only items that are or contain file-system storage go into the tree; of those, drive roots
    // without a root directory, network drives and CD drives are dropped, and so is the Network
    // folder, matched by parsing name. Before InitialiseTree creates networkFolder, that last test
    // excludes nothing.
    if (!(folder.attributes & SFGAO_FILESYSANCESTOR))
        return false;
    if (IsDriveRoot(folder.fileSystemPath)) {
        UINT type = GetDriveTypeW(folder.fileSystemPath.c_str());
        if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_REMOTE || type == DRIVE_CDROM)
            return false;
    }
    return networkFolder == nullptr || folder.parsingName != networkFolder->parsingName;
}

void TFormMain::InitialiseTree()
{
    TV.SetImages(IconCache().ImageList());
    LV.SetSmallImages(IconCache().ImageList());
    // Must exist before AddChildFolders runs below, because IsBrowsable compares every child
    // against it.
    networkFolder = std::make_unique<ShellFolder>(CSIDL_NETWORK);
    auto desktop = std::make_unique<ShellFolder>(CSIDL_DESKTOP);
    int image = FolderIcon(*desktop);
    std::wstring name = desktop->displayName;
    // The name is copied before the move, since the tree node takes ownership of the desktop's
    // ShellFolder.
    tk::TreeNode root = TV.AddChild(nullptr, name, std::move(desktop), image, image);
    // The desktop's children are read at once and without a placeholder, so the root expands
    // showing real folders.
    AddChildFolders(root);
    TV.Expand(root);
    // Until something is listed the wipe buttons must not offer anything.
    UpdateToolbarButtons();
}

void TFormMain::AddChildFolders(tk::TreeNode node)
{
    ShellFolder* folder = TV.Data<ShellFolder>(node);
    // Nodes without a ShellFolder, and ShellFolders without a folder interface, have no children
    // to enumerate.
    if (folder == nullptr || !folder->folder)
        return;
    folder->StartEnumeration(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
    while (ShellFolder* found = folder->NextChild()) {
        // NextChild hands over a raw pointer; wrapping it here deletes every rejected child at the
        // continue and passes accepted ones on to the tree.
        std::unique_ptr<ShellFolder> child(found);
        if (!IsBrowsable(*child))
            continue;
        int image = FolderIcon(*child);
        // Attributes and name are read before the move below leaves child empty.
        bool hasSubfolders = (child->attributes & SFGAO_HASSUBFOLDER) != 0;
        std::wstring name = child->displayName;
        tk::TreeNode added = TV.AddChild(node, name, std::move(child), image, image);
        // A placeholder gives the node an expand button without enumerating it; ReadChildren swaps
        // it for the real children on first use.
        if (added != nullptr && hasSubfolders)
            TV.AddPlaceholder(added);
    }
}

bool TFormMain::ChildrenRead(tk::TreeNode node) const
{
    tk::TreeNode first = TV.FirstChild(node);
    // A node with no children at all also counts as unread, so a folder without browsable
    // sub-folders is enumerated again on each call.
    return first != nullptr && !TV.IsPlaceholder(first);
}

void TFormMain::ReadChildren(tk::TreeNode node)
{
    if (ChildrenRead(node))
        return;
    // The placeholder has to go before enumerating: left in place, it would stay the first child
    // and ChildrenRead would keep returning false.
    if (tk::TreeNode placeholder = TV.FirstChild(node))
        TV.DeleteNode(placeholder);
    AddChildFolders(node);
}

void TFormMain::TVExpanding(tk::TreeNode node, bool& allowExpansion)
{
    tk::BusyScope busy(*this);
    ReadChildren(node);
    // Expansion is allowed even when ReadChildren found nothing to add.
    allowExpansion = true;
}

void TFormMain::TVChange(tk::TreeNode node)
{
    if (node == nullptr)
        return;
    ShellFolder* folder = TV.Data<ShellFolder>(node);
    {
        // The busy scope ends with this block, so the cursor is restored before the toolbar and
        // selection status are refreshed. Panel 0 shows the scanning text only while ListFolder
        // runs, then the folder's path or display name.
        tk::BusyScope busy(*this);
        ReadChildren(node);
        StatusBar.SetPanelText(0, L"Scanning " + TV.NodeText(node));
        ListFolder(node);
        if (folder != nullptr)
            StatusBar.SetPanelText(0, HasFileSystemPath(*folder) ? folder->fileSystemPath : folder->displayName);
    }
    UpdateToolbarButtons();
    UpdateSelectionStatus();
}

int TFormMain::AddRow(const std::wstring& caption, std::unique_ptr<LVData> row, bool withSize)
{
    // All texts are taken before the row moves into the list. Folders pass withSize false, so only
    // a drive with a known capacity gets a size; the columns are 1 modified, 2 type, 3 size.
    std::wstring modified = row->modified != 0 ? FormatFileTime(row->modified) : std::wstring();
    std::wstring type = row->typeName;
    std::wstring size = withSize ? FormatSizeKB(row->size) : std::wstring();
    // A drive shows its capacity as the system shows the size of drives.
    if (row->drive && row->drive->spaceKnown)
        size = FormatByteSize(row->drive->totalBytes);
    int image = row->iconIndex;
    int index = LV.AddItem(caption, std::move(row), image);
    // A failed insert returns its negative index unchanged and sets no sub-items.
    if (index < 0)
        return index;
    if (!modified.empty())
        LV.SetSubItem(index, 1, modified);
    if (!type.empty())
        LV.SetSubItem(index, 2, type);
    if (!size.empty())
        LV.SetSubItem(index, 3, size);
    return index;
}

void TFormMain::ListFolder(tk::TreeNode node)
{
    // Rows come in two steps: the tree's children of the node as folder rows, then the directory
    // scan's files and any sub-folder the tree did not list. Virtual folders stop after the first
    // step.
    ShellFolder* folder = TV.Data<ShellFolder>(node);
    tk::UpdateScope<tk::ListView> drawing(LV);
    ClearList();
    fileTypes_.Clear();
    // A sub-folder that both the shell and the directory scan report is listed once.
    std::unordered_set<std::wstring> listed;
    for (tk::TreeNode child = TV.FirstChild(node); child != nullptr; child = TV.NextSibling(child)) {
        ShellFolder* childFolder = TV.Data<ShellFolder>(child);
        if (childFolder == nullptr)
            continue;
        // The key comes from the name on disk, so the scan's "Dokumente" matches the tree child
        // shown as "Documents".
        listed.insert(NameKey(ScanName(*childFolder)));
        AddRow(childFolder->displayName, MakeFolderRow(*childFolder), false);
    }
    if (folder == nullptr || !HasFileSystemPath(*folder))
        return;
    WIN32_FIND_DATAW entry;
    // FindExInfoBasic leaves short names unread and FIND_FIRST_EX_LARGE_FETCH asks for larger
    // batches; both only speed up the scan.
    HANDLE search = FindFirstFileExW(ExtendedPath(folder->fileSystemPath + L"\\*.*").c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be read still shows the folder rows added above.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A failed insert means the tree already listed that directory; files are never filtered
        // this way.
        if (directory && !listed.insert(NameKey(name)).second)
            continue;
        bool ownIcon = false;
        std::unique_ptr<LVData> row = MakeFileRow(*folder, entry, ownIcon);
        // The path is copied while row is still valid, since the queue entry needs it after the
        // move.
        std::wstring path = ownIcon ? row->path : std::wstring();
        int index = AddRow(name, std::move(row), !directory);
        if (ownIcon && index >= 0)
            ownIcons_.emplace_back(index, std::move(path));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // Own icons are loaded later through a posted message, so the listing appears before any of
    // them is read.
    if (OwnIconsPending())
        PostMessageW(Handle(), WM_LOAD_OWN_ICONS, 0, 0);
}

// A few at a time, so the window answers the user meanwhile.
void TFormMain::LoadOwnIcons()
{
    DWORD start = GetTickCount();
    // A slice of at most 30 ms per message; the unsigned subtraction stays correct when the tick
    // count wraps.
    while (OwnIconsPending() && GetTickCount() - start < 30) {
        // The position advances before the checks, so a skipped entry is never visited again.
        const auto& [index, path] = ownIcons_[nextOwnIcon_++];
        LVData* row = RowData(index);
        // An entry whose row has gone, or whose index now holds another path, is dropped.
        if (row == nullptr || row->path != path)
            continue;
        row->iconIndex = IconCache().IndexForPath(path);
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = index;
        item.iImage = row->iconIndex;
        // LVIF_IMAGE limits the update to the item's image.
        SendMessageW(LV.Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Posts itself again until the queue is used up.
    if (OwnIconsPending())
        PostMessageW(Handle(), WM_LOAD_OWN_ICONS, 0, 0);
}

std::unique_ptr<LVData> TFormMain::MakeFolderRow(ShellFolder& folder)
{
    auto row = std::make_unique<LVData>();
    // Points at the ShellFolder owned by a tree node; the row is valid only while that node lives,
    // which is why the list is cleared before child nodes are deleted.
    row->folder = &folder;
    row->iconIndex = FolderIcon(folder);
    if (HasFileSystemPath(folder)) {
        row->path = folder.fileSystemPath;
        row->typeName = ShellTypeName(row->path);
        if (IsDriveRoot(row->path)) {
            // The device itself is asked only when a wipe window opens for it.
            row->drive = std::make_unique<DriveFacts>(ReadDriveFacts(volumes_, row->path, false));
            row->typeName = DriveTypeText(*row->drive, language_);
        }
        // A folder is found by its own name, without a closing backslash.
        std::wstring self = row->path;
        // Keeps at least three characters, so "D:\Data\" becomes "D:\Data" while "C:\" stays
        // whole.
        while (self.size() > 3 && self.back() == L'\\')
            self.pop_back();
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(ExtendedPath(self).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            // When the lookup fails, modified stays at its initial value and AddRow shows no date.
            row->modified = FileTimeValue(found.ftLastWriteTime);
            FindClose(search);
        }
    }
    return row;
}

std::unique_ptr<LVData> TFormMain::MakeFileRow(const ShellFolder& parent, const WIN32_FIND_DATAW& entry,
                                               bool& ownIcon)
{
    auto row = std::make_unique<LVData>();
    row->path = parent.fileSystemPath;
    // A separator is added only when missing: "C:\" with "a.txt" gives "C:\a.txt", and "C:\Data"
    // gives "C:\Data\a.txt".
    if (row->path.empty() || row->path.back() != L'\\')
        row->path += L'\\';
    row->path += entry.cFileName;
    row->size = static_cast<int64_t>((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
    row->modified = FileTimeValue(entry.ftLastWriteTime);
    int32_t icon = -1;
    // Fills the icon and the type name; its result decides whether ListFolder puts the row into
    // the own-icon queue.
    ownIcon = fileTypes_.Lookup(row->path, entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                icon, row->typeName);
    row->iconIndex = icon;
    return row;
}

void TFormMain::LVDblClick()
{
    std::vector<int> selected = LV.SelectedRows();
    // Only the first selected row counts, and only a folder row leads anywhere.
    if (selected.empty())
        return;
    LVData* row = RowData(selected.front());
    if (row == nullptr || row->folder == nullptr)
        return;
    // Selecting the node lists it anew, which releases this row.
    std::wstring wanted = row->folder->parsingName;
    tk::BusyScope busy(*this);
    tk::TreeNode parent = TV.Selected();
    if (parent == nullptr)
        return;
    // Makes sure the children exist before searching them by parsing name.
    ReadChildren(parent);
    for (tk::TreeNode child = TV.FirstChild(parent); child != nullptr; child = TV.NextSibling(child)) {
        ShellFolder* folder = TV.Data<ShellFolder>(child);
        if (folder != nullptr && folder->parsingName == wanted) {
            TV.Select(child);
            return;
        }
    }
}

void TFormMain::ClearList()
{
    tk::UpdateScope<tk::ListView> drawing(LV);
    // The queue and its position are cleared together with the rows, so LoadOwnIcons never reads
    // entries of an earlier listing.
    LV.Clear();
    ownIcons_.clear();
    nextOwnIcon_ = 0;
}

void TFormMain::DeleteChildNodes(tk::TreeNode node)
{
    if (node == nullptr)
        return;
    // The rows of the listing point at the folders of the listed node's children.
    for (tk::TreeNode shown = TV.Selected(); shown != nullptr; shown = TV.ParentNode(shown)) {
        if (shown == node) {
            ClearList();
            break;
        }
    }
    TV.DeleteChildren(node);
}

void TFormMain::ButtonRefreshClick()
{
    tk::TreeNode node = TV.Selected();
    if (node == nullptr)
        return;
    tk::BusyScope busy(*this);
    // The rows go before the folders they point at.
    ClearList();
    tk::UpdateScope<tk::TreeView> drawing(TV);
    DeleteChildNodes(node);
    // Children are read again at once rather than through a placeholder.
    AddChildFolders(node);
    // Deselecting first makes the reselection a change, so the node is listed again; the empty
    // selection itself is ignored by TVChange.
    TV.Select(nullptr);
    TV.Select(node);
}

std::vector<std::wstring> TFormMain::SelectionToWipe() const
{
    std::vector<std::wstring> paths;
    // No selected node means no listing, so there is nothing to return.
    if (TV.Selected() == nullptr)
        return paths;
    std::unordered_set<std::wstring> added;
    for (int row : LV.SelectedRows()) {
        const LVData* data = RowData(row);
        // A folder without a path is virtual: nothing of it can be wiped.
        if (data == nullptr || data->path.empty() || !added.insert(NameKey(data->path)).second)
            continue;
        paths.push_back(data->path);
    }
    return paths;
}

std::wstring TFormMain::SelectedDriveRoot() const
{
    if (TV.Selected() == nullptr)
        return std::wstring();
    std::vector<int> selected = LV.SelectedRows();
    if (selected.empty())
        return std::wstring();
    const LVData* data = RowData(selected.front());
    // Only a first selected row of size 0 whose path is a drive root qualifies; otherwise the
    // result is empty.
    if (data == nullptr || data->size != 0 || !IsDriveRoot(data->path))
        return std::wstring();
    return data->path;
}

void TFormMain::LVSelectItem()
{
    // The list reports every row whose state changed; one refresh serves them all.
    if (selectionUpdatePending)
        return;
    selectionUpdatePending = true;
    PostMessageW(Handle(), WM_SELECTION_CHANGED, 0, 0);
}

void TFormMain::UpdateToolbarButtons()
{
    bool any = false;
    int roots = 0;
    for (int row : LV.SelectedRows()) {
        const LVData* data = RowData(row);
        if (data == nullptr)
            continue;
        if (data->folder == nullptr) {
            any = true;
            continue;
        }
        // A virtual folder spoils the whole selection.
        if (!HasFileSystemPath(*data->folder)) {
            any = false;
            roots = 0;
            break;
        }
        any = true;
        if (IsDriveRoot(data->folder->fileSystemPath))
            ++roots;
    }
    ButtonFreeSpaceWipe.SetEnabled(roots == 1);
    ButtonDriveWipe.SetEnabled(roots == 1);
    ButtonWipe.SetEnabled(any && roots == 0);
    ButtonRefresh.SetEnabled(TV.Selected() != nullptr);
}

void TFormMain::UpdateSelectionStatus()
{
    int64_t folders = 0, files = 0, total = 0;
    // Rows without folder data count as files and add their size; a missing row adds 0.
    for (int row : LV.SelectedRows()) {
        const LVData* data = RowData(row);
        if (data != nullptr && data->folder != nullptr) {
            ++folders;
        } else {
            ++files;
            total += data != nullptr ? data->size : 0;
        }
    }
    TextVariables variables;
    std::wstring key;
    // The key follows the counts: none gives NoFilesSelected, only folders DirsSelected, only
    // files FilesSelected, both DirsAndFilesSelected; variables are set only for nonzero counts.
    if (folders == 0 && files == 0) {
        key = L"MainWindow.NoFilesSelected";
    } else {
        if (folders > 0)
            variables[L"DirCount"] = std::to_wstring(folders);
        if (files > 0) {
            variables[L"FileCount"] = std::to_wstring(files);
            variables[L"FileSize"] = std::to_wstring(total);
            variables[L"FileSizeK"] = FormatSizeKB(total);
        }
        key = files == 0 ? L"MainWindow.DirsSelected"
              : folders == 0 ? L"MainWindow.FilesSelected"
                             : L"MainWindow.DirsAndFilesSelected";
    }
    StatusBar.SetPanelText(1, language_.GetText(key, variables));
    UpdateFolderStatus();
}

void TFormMain::UpdateFolderStatus()
{
    std::vector<int> selected = LV.SelectedRows();
    const LVData* first = selected.empty() ? nullptr : RowData(selected.front());
    // A drive as the first selected row shows its facts; otherwise panel 0 falls back to the
    // selected node's path, or its display name when it has none.
    if (first != nullptr && first->drive) {
        StatusBar.SetPanelText(0, DriveStatusText(*first->drive, language_));
        return;
    }
    tk::TreeNode node = TV.Selected();
    ShellFolder* folder = node != nullptr ? TV.Data<ShellFolder>(node) : nullptr;
    if (folder != nullptr)
        StatusBar.SetPanelText(0, HasFileSystemPath(*folder) ? folder->fileSystemPath : folder->displayName);
}
