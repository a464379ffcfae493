/*
 * Answers volume queries from tables a test fills: drives keyed by upper-case root with a closing
 * backslash, redirects kept in the order added, and mounted folders mapped to drive roots.
 * Comparisons go through Upper and Slashed, so they ignore case, and a folder contains only paths
 * below its closing backslash. VolumePathName follows subst letters and then takes the longest
 * root, GUID path or mount folder that contains the result. FinalPath follows every redirect. The
 * per-drive queries find a Drive by root or GUID path and return false, leaving their outputs
 * untouched, when none matches or that drive's facts are marked unknown.
 */
#include "support/FakeVolumeQueries.h"

#include <windows.h>

namespace {

std::wstring Upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Gives a folder its closing backslash: "C:\Data" becomes "C:\Data\", while "E:\" stays as it is.
std::wstring Slashed(std::wstring path)
{
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return path;
}

// `path` lies at or below `place` (both ending with a backslash when folders).
bool Below(const std::wstring& path, const std::wstring& place)
{
    return Upper(Slashed(path)).compare(0, place.size(), Upper(place)) == 0;
}

}  // namespace

FakeVolumeQueries::FakeVolumeQueries()
{
    Drive& system = AddDrive(L"C:\\", L"\\\\?\\Volume{0000000c-0000-0000-0000-000000000001}\\");
    system.label = L"System";
    system.totalBytes = 256ull << 30;
    system.freeBytes = 64ull << 30;
    system.storage = {.product = L"Example SSD 256GB", .seekPenalty = 0, .trim = 1};
}

FakeVolumeQueries::Drive& FakeVolumeQueries::AddDrive(const std::wstring& root, const std::wstring& guidPath)
{
    // operator[] reuses an existing entry, so adding a root again replaces only its GUID path. The
    // returned reference stays valid because map nodes never move.
    Drive& drive = drives[Upper(Slashed(root))];
    drive.guidPath = guidPath;
    return drive;
}

void FakeVolumeQueries::Redirect(const std::wstring& from, const std::wstring& to)
{
    redirects.push_back({Slashed(from), Slashed(to)});
}

void FakeVolumeQueries::Mount(const std::wstring& folder, const std::wstring& root)
{
    mounts[Upper(Slashed(folder))] = Upper(Slashed(root));
}

std::wstring FakeVolumeQueries::Follow(std::wstring path, bool lettersOnly) const
{
    // Makes at most 16 passes, each applying every matching redirect in the order added. A pass
    // that changes nothing ends the loop, so chains are followed to their end and a cycle stops
    // after 16 passes.
    for (int step = 0; step < 16; ++step) {
        bool followed = false;
        for (const auto& [from, to] : redirects) {
            bool letter = from.size() == 3;
            if ((lettersOnly && !letter) || !Below(path, from))
                continue;
            // A junction opened itself is the link, not where it leads.
            if (!letter && Upper(Slashed(path)) == Upper(from))
                continue;
            // For example, "R:\x" with from "R:\" and to "H:\Data\" gives "H:\Data\x\"; the tail
            // keeps the caller's case.
            path = to + Slashed(path).substr(from.size());
            followed = true;
        }
        if (!followed)
            break;
    }
    // Drops closing backslashes except on a bare root, so "H:\Data\x\" ends as "H:\Data\x" and
    // "C:\" stays.
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring FakeVolumeQueries::FinalPath(const std::wstring& path)
{
    return resolvesPaths ? Follow(path, false) : std::wstring();
}

std::wstring FakeVolumeQueries::VolumePathName(const std::wstring& path)
{
    // Subst letters are followed before anything else, as the system does.
    const std::wstring followed = Follow(path, true);
    // The longest match wins: for "D:\Mnt\Sys\Windows", "D:\" (3 characters) loses to
    // "D:\MNT\SYS\" (11). With no match the result stays empty.
    std::wstring best;
    auto consider = [&](const std::wstring& place) {
        if (place.size() > best.size() && Below(followed, place))
            best = place;
    };
    for (const auto& [root, drive] : drives) {
        consider(root);
        consider(drive.guidPath);
    }
    for (const auto& mount : mounts)
        consider(mount.first);
    return best;
}

std::wstring FakeVolumeQueries::VolumeGuidPath(const std::wstring& mountPoint)
{
    std::wstring point = Upper(Slashed(mountPoint));
    auto mounted = mounts.find(point);
    const Drive* drive = Find(mounted != mounts.end() ? mounted->second : point);
    return drive ? drive->guidPath : std::wstring();
}

const FakeVolumeQueries::Drive* FakeVolumeQueries::Find(const std::wstring& root) const
{
    std::wstring wanted = Upper(Slashed(root));
    for (const auto& [name, drive] : drives)
        if (name == wanted || (!drive.guidPath.empty() && Upper(drive.guidPath) == wanted))
            return &drive;
    return nullptr;
}

bool FakeVolumeQueries::VolumeInformation(const std::wstring& root, std::wstring& label, std::wstring& fileSystem,
                                          DWORD& serialNumber)
{
    const Drive* drive = Find(root);
    if (drive)
        label = drive->label, fileSystem = drive->fileSystem, serialNumber = drive->serialNumber;
    return drive != nullptr;
}

bool FakeVolumeQueries::Space(const std::wstring& root, uint64_t& totalBytes, uint64_t& freeBytes)
{
    const Drive* drive = Find(root);
    if (drive && drive->spaceKnown)
        totalBytes = drive->totalBytes, freeBytes = drive->freeBytes;
    return drive && drive->spaceKnown;
}

bool FakeVolumeQueries::Storage(const std::wstring& root, StorageFacts& facts)
{
    const Drive* drive = Find(root);
    if (drive && drive->storageKnown)
        facts = drive->storage;
    return drive && drive->storageKnown;
}

bool FakeVolumeQueries::FileExists(const std::wstring& path)
{
    // Only the question is upper-cased, so `files` must already hold upper-case paths.
    return files.count(Upper(path)) != 0;
}
