/*
 * Builds a real main window on test files of its own. The constructor writes a test brand,
 * optionally changed by a callback, to a branding file in a temporary or given folder, writes the
 * language files and selects language 0. Start then hands the window the shared brand,
 * configuration, language and log, plus the optional elevation and volume seams. WriteInt and
 * WriteString first load the branding file into the shared brand while it is still empty, because
 * the configuration store is chosen from it at first use. FindFolderNode walks the window's folder
 * tree from its first root, expanding one level at a time. The destructor stops the window and
 * puts back the application title saved at construction.
 */
#include "ui/MainWindowHarness.h"

#include "platform/Shellfolder.h"
#include "settings/Oemutils.h"
#include "ui/toolkit/Application.h"

// Every value goes through `add`, which returns null for the one path equal to `leaveOut`, and the
// setters skip null, so a test can drop exactly one value. For example, "Settings/ButtonWidth"
// makes add(settings, "ButtonWidth") build that same path and return null, so ButtonWidth is never
// created.
void MakeTestBrand(COEMConfig& brand, const std::string& leaveOut)
{
    auto add = [&](COEMConfigGroup& group, const std::string& name) {
        static COEMConfigValue* const none = nullptr;
        // A value directly in the brand has only its name as its path, and a value in a group gets
        // the group name and a slash in front, which is the form `leaveOut` uses.
        std::string path = (&group == &brand ? "" : group.GetName() + "/") + name;
        // `none` is a typed null, so both branches of the conditional are COEMConfigValue*.
        return path == leaveOut ? none : group.AddValue(name);
    };
    auto setInt = [](COEMConfigValue* value, int32_t number) {
        if (value != nullptr)
            value->SetInt(number);
    };
    auto setBool = [](COEMConfigValue* value, bool flag) {
        if (value != nullptr)
            value->SetBool(flag);
    };
    setBool(add(brand, "UpdateLanguageDef"), false);
    COEMConfigGroup& settings = *brand.AddGroup("Settings");
    setInt(add(settings, "ConfigStorageType"), StoreAppDataIni);
    setInt(add(settings, "DefaultWidth"), 700);
    setInt(add(settings, "DefaultHeight"), 500);
    setInt(add(settings, "ButtonWidth"), 70);
    setInt(add(settings, "ButtonHeight"), 56);
    setBool(add(settings, "FlatButtons"), true);
    setBool(add(settings, "ButtonHints"), true);
    setBool(add(settings, "SecondConfirmation"), true);
    // Each button's value is named by appending "Position", for example ButtonWipePosition = 0.
    // Help, About and Exit take -3, -2 and -1.
    const std::pair<const char*, int> slots[] = {
        {"ButtonWipe", 0},    {"ButtonDriveWipe", 1}, {"ButtonFreeSpaceWipe", 2}, {"ButtonRefresh", 3},
        {"ButtonLog", 4},     {"ButtonOptions", 5},   {"ButtonHelp", -3},         {"ButtonAbout", -2},
        {"ButtonExit", -1}};
    for (const auto& [button, slot] : slots)
        setInt(add(settings, std::string(button) + "Position"), slot);
}

// Each LF becomes CRLF, so a "\r\n" already in `text` would turn into "\r\r\n". The byte-order
// mark goes in front and the raw UTF-16 code units follow, which are little-endian on Windows.
// CREATE_ALWAYS replaces any file already at `path`.
void WriteLanguageFile(const std::wstring& path, const std::wstring& text)
{
    std::wstring crlf;
    for (wchar_t c : text) {
        if (c == L'\n')
            crlf += L'\r';
        crlf += c;
    }
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(crlf.data()), crlf.size() * sizeof(wchar_t));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The base file 0000.LNG carries the captions, hints, column names, status texts and log texts the
// tests look for. With `german`, 0007.LNG overrides only a few keys and sets another font size. A
// CreateDirectoryW failure because LNG already exists is ignored, so a given folder can be reused.
void WriteTestLanguageFiles(const std::wstring& folder, bool german)
{
    CreateDirectoryW((folder + L"\\LNG").c_str(), nullptr);
    WriteLanguageFile(folder + L"\\LNG\\0000.LNG",
                      L"[MainWindow]\n"
                      L"Title=Varnox Test\n"
                      L"ButtonWipeCaption=Wipe\nButtonWipeHint=Wipe the selection\n"
                      L"ButtonDriveWipeCaption=Wipe Drive\nButtonDriveWipeHint=Wipe the drive\n"
                      L"ButtonFreeSpaceWipeCaption=Free Space\nButtonFreeSpaceWipeHint=Wipe the free space\n"
                      L"ButtonOptionsCaption=Options\nButtonOptionsHint=Settings\n"
                      L"ButtonRefreshCaption=Refresh\nButtonRefreshHint=Read again\n"
                      L"ButtonHelpCaption=Help\nButtonHelpHint=Help pages\n"
                      L"ButtonAboutCaption=About\nButtonAboutHint=About it\n"
                      L"ButtonExitCaption=Exit\nButtonExitHint=Close it\n"
                      L"ButtonLogCaption=Log\nButtonLogHint=The log\n"
                      L"ColumnName=Name\nColumnModified=Modified\nColumnType=Type\nColumnSize=Size\n"
                      L"NoFilesSelected=Nothing selected\n"
                      L"DirsSelected=Folders: $(DirCount)\n"
                      L"FilesSelected=Files: $(FileCount) ($(FileSize) bytes, $(FileSizeK))\n"
                      L"DirsAndFilesSelected=Folders: $(DirCount), files: $(FileCount) ($(FileSize) bytes, "
                      L"$(FileSizeK))\n"
                      L"ShutdownBlocked=A wipe is running\nCloseBlocked=Not while a wipe runs\n"
                      L"[Log]\nApplicationStartup=Started.\nApplicationShutdown=Closed.\n"
                      L"[Drive]\nTypeFixed=Fixed\nStatus=$(DriveName) ($(Drive)): $(FileSystem), $(Capacity), "
                      L"$(FreeSpace) free\n"
                      L"[Font]\nName=Tahoma\nSize=8\n");
    if (german)
        WriteLanguageFile(folder + L"\\LNG\\0007.LNG",
                          L"[MainWindow]\nTitle=Varnox Probe\nButtonWipeCaption=Löschen\n"
                          L"ButtonWipeHint=Auswahl löschen\nColumnName=Name\nColumnModified=Geändert\n"
                          L"ColumnType=Typ\nColumnSize=Größe\n[Font]\nName=Tahoma\nSize=10\n");
}

// Member order matters here. `ownFolder` is declared before `folder`, so the temporary folder
// exists before its path is taken. `config` and `language` are built from `folder` after that, so
// they get the final path.
MainWindowHarness::MainWindowHarness(const std::function<void(COEMConfig&)>& adjust, const std::wstring& folder)
    : savedTitle(tk::Application::Instance().Title()),
      ownFolder(folder.empty() ? std::make_unique<TempDir>() : nullptr),
      folder(folder.empty() ? ownFolder->Path() : folder)
{
    COEMConfig brand;
    MakeTestBrand(brand);
    if (adjust)
        adjust(brand);
    // Uses operator/ on the harness, giving folder + "\KESTO.OEM".
    brandingPath = *this / L"KESTO.OEM";
    SaveOEMFile(brandingPath, brand);
    // The German file is always written, so a test can switch languages without writing files
    // itself.
    WriteTestLanguageFiles(this->folder, true);
    language.SelectLanguage(0);
}

// The window goes first, so nothing in its teardown can overwrite the title put back afterwards.
MainWindowHarness::~MainWindowHarness()
{
    Stop();
    tk::Application::Instance().SetTitle(savedTitle);
}

// Each call builds a new window that holds pointers to the harness's branding, config, language
// and log, so the harness must outlive it. A second Start replaces the previous window.
// `elevation` and `volumes` are copied at this point, so a test sets them before calling Start.
TFormMain& MainWindowHarness::Start()
{
    MainWindowSetup setup;
    setup.brandingPath = brandingPath;
    setup.branding = &branding;
    setup.config = &config;
    setup.language = &language;
    setup.log = &log;
    setup.elevation = elevation;
    setup.volumes = volumes;
    window = std::make_unique<TFormMain>(setup);
    return *window;
}

// DestroyHandle runs before reset, as after the application's run. Without a window, only the
// reset happens, so repeated calls are harmless.
void MainWindowHarness::Stop()
{
    if (window)
        window->DestroyHandle();
    window.reset();
}

// Reads through the same VxUserConfig the window was given.
int32_t MainWindowHarness::ReadInt(const std::wstring& section, const std::wstring& key, int32_t defaultValue)
{
    return config.ReadInt(section, key, defaultValue);
}

void MainWindowHarness::WriteInt(const std::wstring& section, const std::wstring& key, int32_t value)
{
    // The store is chosen from the branding at its first use: load it first.
    if (branding.Children().empty())
        LoadOEMFile(brandingPath, branding);
    config.WriteInt(section, key, value);
}

// Loads the branding first for the same reason as WriteInt.
void MainWindowHarness::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    if (branding.Children().empty())
        LoadOEMFile(brandingPath, branding);
    config.WriteString(section, key, value);
}

namespace {

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder)
{
    if (folder.empty() || path.size() <= folder.size() ||
        CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                             static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
        return false;
    return folder.back() == L'\\' || path[folder.size()] == L'\\';
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    // A length of -1 compares the whole null-terminated strings, ordinally and ignoring case.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Down through the folders whose path holds the wanted one, and through
// virtual folders near the top (the computer folder) that lead to drives.
tk::TreeNode Search(tk::TreeView& tree, tk::TreeNode node, const std::wstring& path, int depth)
{
    // Expands first so the node's children exist before they are walked.
    tree.Expand(node);
    // The first pass looks only for an exact match among direct children, so a hit at this level
    // wins over any deeper one.
    for (tk::TreeNode child = tree.FirstChild(node); child != nullptr; child = tree.NextSibling(child)) {
        ShellFolder* folder = tree.Data<ShellFolder>(child);
        if (folder != nullptr && SamePath(folder->fileSystemPath, path))
            return child;
    }
    for (tk::TreeNode child = tree.FirstChild(node); child != nullptr; child = tree.NextSibling(child)) {
        ShellFolder* folder = tree.Data<ShellFolder>(child);
        if (folder == nullptr)
            continue;
        // Virtual folders with no file-system path and csidl -1 are followed only at depths 0 and
        // 1, which keeps the walk from expanding every virtual branch.
        bool virtualNearTop = folder->fileSystemPath.empty() && depth < 2 && folder->csidl == -1;
        if (StartsWithFolder(path, folder->fileSystemPath) || virtualNearTop) {
            // A branch that does not hold the path falls through to the next sibling.
            if (tk::TreeNode found = Search(tree, child, path, depth + 1))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

tk::TreeNode FindFolderNode(TFormMain& window, const std::wstring& path)
{
    // FirstChild(nullptr) gives the tree's first top-level node, which Search expands at depth 0.
    return Search(window.TV, window.TV.FirstChild(nullptr), path, 0);
}
