/*
 * Decides which places no wipe may destroy and checks selected paths and whole volumes against
 * them. Each place is reduced to a Location: a volume identity and an upper-case path on that
 * volume. The constructor resolves the Windows folder, its Temp folder and the program's own
 * folder, log and settings once. Check resolves each selected path only the first time it sees it,
 * caches it in selections, and records its volume; it then builds a scanned item's location by
 * appending the part of its path past the selection. ProtectedTargetFilter puts one mutex around
 * the checker so the scan thread and the window can both use it.
 */
#include "targets/ProtectedTargets.h"

#include "log/Log.h"

namespace {

// Case is folded so that Location fields can be compared with plain equality; an empty string
// comes back unchanged.
std::wstring Upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Strips backslashes at both ends, so "\WINDOWS\" gives "WINDOWS" and a string of backslashes only
// gives an empty path, which means the volume root.
std::wstring WithoutEndSlashes(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    size_t first = path.find_first_not_of(L'\\');
    return first == std::wstring::npos ? std::wstring() : path.substr(first);
}

// Only the trailing backslashes go, so a leading "\\?\" or "\\" stays intact for concatenation.
std::wstring WithoutEndSlash(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// An empty path stays empty, so an unknown mount point is still recognisable as empty afterwards.
std::wstring WithEndSlash(std::wstring path)
{
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path;
}

// Compares only the first prefix.size() characters, ignoring case with ordinal rules; a prefix
// longer than the text never matches.
bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// Places left empty keep an empty volume, which Inside treats as containing nothing, so an absent
// log or settings file protects nothing.
ProtectedTargets::ProtectedTargets(VolumeQueries& queries, const OwnFiles& own) : queries(queries), own(own)
{
    windowsFolder = queries.WindowsFolder();
    if (!windowsFolder.empty()) {
        windows = Resolve(windowsFolder);
        // Temp is derived from the resolved Windows location rather than resolved on its own, e.g.
        // path "WINDOWS" gives "WINDOWS\TEMP", already in upper case.
        windowsTemp = windows;
        windowsTemp.path += windowsTemp.path.empty() ? L"TEMP" : L"\\TEMP";
    }
    if (!own.programFolder.empty())
        program = Resolve(own.programFolder);
    if (!own.logFile.empty())
        log = Resolve(own.logFile);
    if (!own.settingsFile.empty())
        settings = Resolve(own.settingsFile);
}

// Walks up from the path until the file system can resolve an existing ancestor, then puts the
// unresolved names back on. E.g. "C:\App\logs\new.log" with no logs folder: the full path fails,
// so rest becomes "\new.log"; "C:\App\logs" fails, so rest becomes "\logs\new.log"; "C:\App"
// resolves, and its final path gets "\logs\new.log" appended. The volume comes from the resolved
// path, so a junction or subst letter on the way leads to the real volume.
ProtectedTargets::Location ProtectedTargets::Resolve(const std::wstring& path)
{
    std::wstring wanted = WithoutExtendedPrefix(path);
    // Stops at three characters so that "C:\" keeps the backslash of its root.
    while (wanted.size() > 3 && wanted.back() == L'\\')
        wanted.pop_back();
    // The nearest item that exists is resolved by the file system; the names
    // below it (a log file not written yet) are kept as they are.
    std::wstring base = wanted, rest, real;
    for (int depth = 0; depth < 256 && real.empty(); ++depth) {
        real = queries.FinalPath(base);
        if (!real.empty())
            break;
        size_t cut = base.find_last_of(L'\\');
        // Stops at a root: no backslash left, a trailing backslash, or a backslash among the first
        // two characters.
        if (cut == std::wstring::npos || cut + 1 >= base.size() || cut < 2)
            break;
        std::wstring parent = base.substr(0, cut);
        // "C:" alone would name the drive's current folder, so the root "C:\" is queried instead.
        if (parent.size() == 2 && parent[1] == L':')
            parent += L'\\';
        rest = base.substr(cut) + rest;
        base = parent;
    }
    // When nothing along the way resolves, the path as given is used unchanged.
    if (real.empty())
        real = wanted;
    else if (!rest.empty())
        real = WithoutEndSlash(real) + rest;

    Location location;
    location.mountPoint = WithEndSlash(queries.VolumePathName(real));
    if (!location.mountPoint.empty())
        location.guidPath = WithEndSlash(queries.VolumeGuidPath(location.mountPoint));
    location.identified = !location.guidPath.empty();
    location.volume = Upper(location.identified ? location.guidPath : location.mountPoint);
    std::wstring inner = real;
    // The trailing slash lets a path equal to its mount point match, e.g. real "D:\Data\x" with
    // mount point "D:\" leaves "Data\x"; min keeps substr in range when real is no longer than the
    // mount point.
    if (!location.mountPoint.empty() && StartsWith(WithEndSlash(real), location.mountPoint))
        inner = real.substr(std::min(real.size(), location.mountPoint.size()));
    else if (real.size() >= 3 && real[1] == L':')
        inner = real.substr(3);
    location.path = Upper(WithoutEndSlashes(inner));
    return location;
}

// Inside only when both are on the same volume; an empty place path means the volume root, which
// holds everything on it. The backslash test keeps "WINDOWS2" from counting as inside "WINDOWS".
bool ProtectedTargets::Inside(const Location& item, const Location& place)
{
    if (place.volume.empty() || item.volume != place.volume)
        return false;
    if (place.path.empty() || item.path == place.path)
        return true;
    return item.path.size() > place.path.size() && item.path.compare(0, place.path.size(), place.path) == 0 &&
           item.path[place.path.size()] == L'\\';
}

// Windows is tested first, so the Temp exception only lets Temp's contents fall through to the
// later checks, while Temp itself stays a Windows folder. The log and settings files match only
// exactly.
Protection ProtectedTargets::Classify(const Location& location) const
{
    // The Temp folder's contents may go; the folder itself stays with Windows.
    if (Inside(location, windows) && !(Inside(location, windowsTemp) && location.path != windowsTemp.path))
        return Protection::WindowsFolder;
    if (Inside(location, program))
        return Protection::ProgramFolder;
    if (!log.volume.empty() && location.volume == log.volume && location.path == log.path)
        return Protection::LogFile;
    if (!settings.volume.empty() && location.volume == settings.volume && location.path == settings.path)
        return Protection::SettingsFile;
    return Protection::None;
}

// Checked both ways: a selection inside a protected place, or one that contains such a place, as
// "C:\" contains the Windows folder.
bool ProtectedTargets::Near(const Location& location) const
{
    for (const Location* place : {&windows, &program, &log, &settings})
        if (Inside(location, *place) || Inside(*place, location))
            return true;
    return false;
}

Protection ProtectedTargets::Check(const std::wstring& path, const std::wstring& selected)
{
    // Selections are keyed by the selected string exactly as passed, so the same folder spelled in
    // another case is resolved again.
    auto found = selections.find(selected);
    if (found == selections.end()) {
        Selection selection;
        selection.location = Resolve(selected);
        selection.mayHoldProtected = Near(selection.location);
        const Location& at = selection.location;
        bool known = false;
        for (const Volume& volume : volumes)
            known = known || Upper(volume.guidPath.empty() ? volume.mountPoint : volume.guidPath) == at.volume;
        // A volume is recorded only once and only when it has some identity; the comparison uses
        // the same GUID-or-mount-point choice that Resolve makes.
        if (!known && !at.volume.empty())
            volumes.push_back({at.mountPoint, at.guidPath});
        found = selections.emplace(selected, selection).first;
    }
    const Selection& selection = found->second;
    // Far from every protected place, nothing below the selection is near one either.
    if (!selection.mayHoldProtected)
        return Protection::None;
    Location location = selection.location;
    // E.g. selected "D:\Work" and path "D:\Work\Sub\f.txt" append "SUB\F.TXT" to the selection's
    // resolved path; a path no longer than the selection is the selection itself.
    if (path.size() > selected.size()) {
        std::wstring below = Upper(WithoutEndSlashes(path.substr(selected.size())));
        if (!below.empty())
            location.path += location.path.empty() ? below : L"\\" + below;
    }
    return Classify(location);
}

// Rules are tried in a fixed order and the first match wins: unknown volume, Windows, listed page
// files, page or swap files at the root, hibernation, then the program's own places. cause stays
// the root unless a rule names another file.
VolumeRefusal ProtectedTargets::RefuseVolume(const std::wstring& root, std::wstring& cause)
{
    Location volume = Resolve(root);
    cause = root;
    if (!volume.identified)
        return VolumeRefusal::UnknownVolume;
    if (!windows.volume.empty() && windows.volume == volume.volume) {
        cause = windowsFolder;
        return VolumeRefusal::Windows;
    }
    for (const std::wstring& pageFile : queries.PageFiles()) {
        if (Resolve(pageFile).volume == volume.volume) {
            cause = pageFile;
            return VolumeRefusal::PageFile;
        }
    }
    // Also files Windows does not list (the page file of modern apps, one of
    // another boot), at the root of the volume (not of a subst letter's folder).
    const std::wstring rootFolder = WithEndSlash(volume.mountPoint.empty() ? root : volume.mountPoint);
    for (const wchar_t* name : {L"pagefile.sys", L"swapfile.sys"}) {
        if (queries.FileExists(rootFolder + name)) {
            cause = rootFolder + name;
            return VolumeRefusal::PageFile;
        }
    }
    if (queries.FileExists(rootFolder + L"hiberfil.sys")) {
        cause = rootFolder + L"hiberfil.sys";
        return VolumeRefusal::Hibernation;
    }
    // Pairs each protected place with the path it was configured from, so cause reports the
    // configured name; a place whose volume is empty is skipped.
    const struct {
        const Location& place;
        const std::wstring& path;
        VolumeRefusal refusal;
    } own[] = {{program, this->own.programFolder, VolumeRefusal::Program},
               {log, this->own.logFile, VolumeRefusal::LogFile},
               {settings, this->own.settingsFile, VolumeRefusal::SettingsFile}};
    for (const auto& item : own) {
        if (!item.place.volume.empty() && item.place.volume == volume.volume) {
            cause = item.path;
            return item.refusal;
        }
    }
    return VolumeRefusal::None;
}

std::vector<ProtectedTargets::Volume> ProtectedTargets::SelectionVolumes() const
{
    return volumes;
}

// None has no record and gets an empty key.
const wchar_t* LeftOutLogKey(Protection reason)
{
    switch (reason) {
    case Protection::WindowsFolder: return L"Log.LeftOutWindowsFolder";
    case Protection::ProgramFolder: return L"Log.LeftOutProgramFolder";
    case Protection::LogFile: return L"Log.LeftOutLogFile";
    case Protection::SettingsFile: return L"Log.LeftOutSettingsFile";
    case Protection::HoldsProtected: return L"Log.LeftOutFolderKept";
    default: return L"";
    }
}

ProtectedTargetFilter::ProtectedTargetFilter(VolumeQueries& queries, const OwnFiles& own, Logger& log)
    : targets(queries, own), log(log)
{
}

bool ProtectedTargetFilter::LeaveOut(const std::wstring& path, const std::wstring& selected)
{
    Protection reason;
    {
        // The lock guards selections and volumes, which Check fills in on first use; it is
        // released before Record, which takes it again itself.
        MutexHolder hold(lock);
        reason = targets.Check(path, selected);
    }
    if (reason == Protection::None)
        return false;
    Record(path, reason);
    return true;
}

void ProtectedTargetFilter::KeepFolder(const std::wstring& path)
{
    Record(path, Protection::HoldsProtected);
}

// Logging happens after the lock is released, so the logger never runs under the filter's mutex.
void ProtectedTargetFilter::Record(const std::wstring& path, Protection reason)
{
    {
        MutexHolder hold(lock);
        leftOut.push_back({path, reason});
    }
    // Left out on purpose, and said so before anything is wiped: no error.
    log.Add(LogCategory::Info, path, LeftOutLogKey(reason));
}

// Returns a copy, so the caller can read it while the scan thread keeps appending.
std::vector<LeftOutTarget> ProtectedTargetFilter::LeftOut() const
{
    MutexHolder hold(lock);
    return leftOut;
}

std::vector<ProtectedTargets::Volume> ProtectedTargetFilter::SelectionVolumes() const
{
    MutexHolder hold(lock);
    return targets.SelectionVolumes();
}
