/*
 * Turns a drive's facts into texts of the language files, and keeps one process-wide source that
 * tells where the program's own files are. DriveVariables builds the named values that
 * DriveStatusText, DriveInfoText and the drive lists fill into their language texts, and each
 * unknown fact becomes the same Drive.Unknown text. ApplicationOwnFiles asks whatever source
 * SetOwnFilesSource installed and always fills in the program folder. OwnFilesOf reads the log and
 * settings file locations from a configuration instead. VolumeRefusalSuffix maps a refusal to the
 * tail of a window's text key.
 */
#include "ui/Safeguards.h"

#include <shlwapi.h>

#include "platform/ExecutablePath.h"
#include "settings/Unicodelanguage.h"
#include "settings/Vxuserconfig.h"
#include "ui/Utils.h"

namespace {

std::wstring Unknown(UnicodeLanguage& language) { return language.GetText(L"Drive.Unknown"); }

// Maps the codes of GetDriveTypeW to language keys; any other code, such as DRIVE_NO_ROOT_DIR,
// gets the unknown type's key.
const wchar_t* DriveTypeKey(UINT type)
{
    switch (type) {
    case DRIVE_REMOVABLE: return L"Drive.TypeRemovable";
    case DRIVE_FIXED: return L"Drive.TypeFixed";
    case DRIVE_REMOTE: return L"Drive.TypeRemote";
    case DRIVE_CDROM: return L"Drive.TypeCDROM";
    case DRIVE_RAMDISK: return L"Drive.TypeRamDisk";
    default: return L"Drive.TypeUnknown";
    }
}

std::function<OwnFiles()>& OwnFilesSource()
{
    // A function-local static, built on first use, so there is one source per process and it is
    // empty until SetOwnFilesSource installs one.
    static std::function<OwnFiles()> source;
    return source;
}

}  // namespace

OwnFiles ApplicationOwnFiles()
{
    OwnFiles own = OwnFilesSource() ? OwnFilesSource()() : OwnFiles();
    // A source that names only a log file still yields the program folder; with no source at all
    // the folder is the only location filled.
    if (own.programFolder.empty())
        own.programFolder = ExecutableFolder();
    return own;
}

void SetOwnFilesSource(std::function<OwnFiles()> source)
{
    OwnFilesSource() = std::move(source);
}

OwnFiles OwnFilesOf(VxUserConfig& config)
{
    OwnFiles own;
    own.programFolder = ExecutableFolder();
    // Logging that is off, or absent (default 0), leaves logFile empty, so no log file is
    // protected.
    if (config.ReadInt(L"Config", L"Logging", 0) != 0)
        own.logFile = config.ReadString(L"Config", L"LogFile", DefaultLogPath());
    if (config.StorageType() == StoreAppDataIni || config.StorageType() == StoreBareIni) {
        own.settingsFile = config.IniPath();
        // The profile functions look for a bare name in the Windows folder.
        if (own.settingsFile.find(L'\\') == std::wstring::npos)
            own.settingsFile = SystemVolumeQueries().WindowsFolder() + L"\\" + own.settingsFile;
    }
    return own;
}

std::wstring FormatByteSize(uint64_t bytes)
{
    wchar_t text[64] = {};
    // StrFormatByteSizeW returns null on failure; the size is then shown in KB instead of coming
    // back empty.
    if (!StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, 64))
        return FormatSizeKB(static_cast<int64_t>(bytes));
    return text;
}

std::wstring DriveTypeText(const DriveFacts& facts, UnicodeLanguage& language)
{
    // The shell's own type name wins; only an empty one falls back to the language text for the
    // drive type code.
    return facts.typeName.empty() ? language.GetText(DriveTypeKey(facts.driveType)) : facts.typeName;
}

TextVariables DriveVariables(const DriveFacts& facts, UnicodeLanguage& language)
{
    TextVariables variables;
    std::wstring drive = facts.root;
    // "C:\" becomes "C:" for the Drive value; a root without a trailing backslash passes
    // unchanged.
    while (!drive.empty() && drive.back() == L'\\')
        drive.pop_back();
    variables[L"Drive"] = drive;
    variables[L"DriveType"] = DriveTypeText(facts, language);
    // As Explorer names a drive: by its label, by its type when it has none.
    variables[L"DriveName"] = facts.label.empty() ? variables[L"DriveType"] : facts.label;
    variables[L"FileSystem"] = facts.fileSystem.empty() ? Unknown(language) : facts.fileSystem;
    // Capacity and free space both depend on spaceKnown, so a drive that could not be asked shows
    // Drive.Unknown for both.
    variables[L"Capacity"] = facts.spaceKnown ? FormatByteSize(facts.totalBytes) : Unknown(language);
    variables[L"FreeSpace"] = facts.spaceKnown ? FormatByteSize(facts.freeBytes) : Unknown(language);
    variables[L"DeviceModel"] = facts.model.empty() ? Unknown(language) : facts.model;
    variables[L"Removable"] = language.GetText(facts.removable ? L"Drive.Removable" : L"Drive.NotRemovable");
    return variables;
}

std::wstring DriveStatusText(const DriveFacts& facts, UnicodeLanguage& language)
{
    return language.GetText(L"Drive.Status", DriveVariables(facts, language));
}

std::wstring DriveInfoText(const DriveFacts& facts)
{
    // Uses the program-wide language, unlike DriveStatusText, which takes one as an argument.
    return Language().GetText(L"Drive.Info", DriveVariables(facts));
}

std::wstring SolidStateAdvice(const std::vector<std::wstring>& drives)
{
    if (drives.empty())
        return std::wstring();
    std::wstring names;
    // Taken by value, so dropping the backslash leaves the caller's list untouched.
    for (std::wstring drive : drives) {
        // "C:" as the drive's lines name it; a mounted folder keeps its path.
        if (drive.size() == 3 && drive[1] == L':')
            drive.pop_back();
        // Joined with commas: {"C:\", "E:\"} gives "C:, E:".
        names += (names.empty() ? L"" : L", ") + drive;
    }
    return Language().GetText(L"Drive.SolidStateAdvice", {{L"Drives", names}});
}

const wchar_t* VolumeRefusalSuffix(VolumeRefusal refusal)
{
    switch (refusal) {
    case VolumeRefusal::UnknownVolume: return L"RefusedUnknownVolume";
    case VolumeRefusal::Windows: return L"RefusedWindows";
    case VolumeRefusal::PageFile: return L"RefusedPageFile";
    case VolumeRefusal::Hibernation: return L"RefusedHibernation";
    case VolumeRefusal::Program: return L"RefusedProgram";
    case VolumeRefusal::LogFile: return L"RefusedLogFile";
    case VolumeRefusal::SettingsFile: return L"RefusedSettingsFile";
    // Any value not named above yields an empty suffix.
    default: return L"";
    }
}
