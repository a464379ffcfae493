/*
 * Simulates a volume in memory for engine tests. Files, folders and named streams live in
 * path-keyed maps. A file's bytes are either resident in its record or stored in clusters of a
 * byte image, and a cluster bitmap tracks which clusters are used. Open, Seek, Transfer, SetEnd
 * and Close act on numbered handles: volume handles reach the image directly, while file handles
 * go through MapRange, which turns file offsets into image offsets. A record area hands out
 * records that carry names and resident data over old content, and it grows when it runs out.
 * Every public method takes a recursive mutex, so nested calls such as FreeRuns into InUse can
 * lock again.
 */
#include "SimulatedVolume.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using Lock = std::lock_guard<std::recursive_mutex>;

// The partition length and the image size are both totalClusters × bytesPerSector ×
// sectorsPerCluster. For example, 1000 clusters of 8 sectors of 512 bytes give 4,096,000 bytes.
SimulatedVolume::SimulatedVolume(const std::wstring& root, uint32_t bytesPerSector, uint32_t sectorsPerCluster,
                                 int64_t totalClusters, bool keepContents)
    : partitionLength(totalClusters * bytesPerSector * sectorsPerCluster),
      geometrySectorSize(bytesPerSector),
      root(root),
      bytesPerSector(bytesPerSector),
      sectorsPerCluster(sectorsPerCluster),
      clusterSize(static_cast<int32_t>(bytesPerSector * sectorsPerCluster)),
      totalClusters(totalClusters),
      image(static_cast<uint64_t>(totalClusters) * bytesPerSector * sectorsPerCluster, keepContents)
{
}

// Sets the thread's last error and returns false, so a bool method can end with `return
// Fail(code);`.
bool SimulatedVolume::Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool SimulatedVolume::SameName(const std::wstring& a, const std::wstring& b) const
{
    // Ignores case and compares ordinally. It is used for the root and device paths, while the
    // maps themselves compare keys exactly.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void SimulatedVolume::EnsureBitmap()
{
    // Sized on first use to one bit per cluster plus 8 spare bytes; for example, 1000 clusters
    // give 125 + 8 = 133 bytes. Later calls keep the existing marks.
    if (bitmap.empty())
        bitmap.assign(static_cast<size_t>(totalClusters / 8 + 8), 0);
}

void SimulatedVolume::Mark(int64_t cluster, bool inUse)
{
    // `cluster >> 3` picks the byte and `cluster & 7` picks the bit, so cluster 13 is bit 5 of
    // byte 1.
    uint8_t& byte = bitmap[static_cast<size_t>(cluster >> 3)];
    uint8_t bit = static_cast<uint8_t>(1u << (cluster & 7));
    // Marking a cluster that is already in the wanted state changes nothing, so `usedClusters`
    // counts each cluster once even if it is marked twice.
    if (((byte & bit) != 0) == inUse)
        return;
    byte ^= bit;
    usedClusters += inUse ? 1 : -1;
}

void SimulatedVolume::SetInUse(int64_t start, int64_t count, bool inUse)
{
    Lock lock(mutex);
    EnsureBitmap();
    // Clusters at or past totalClusters are skipped, so a range that runs off the end is clipped
    // rather than rejected.
    for (int64_t c = start; c < start + count && c < totalClusters; ++c)
        Mark(c, inUse);
}

void SimulatedVolume::AddFile(const std::wstring& path, const std::string& content)
{
    Lock lock(mutex);
    EnsureBitmap();
    // `operator[]` creates the entry for a new path. For an existing path, Allocate keeps its
    // leading clusters and adds or frees clusters at the tail.
    File& file = files[path];
    // Rounds up to whole clusters: with 4096-byte clusters, 5000 bytes take 2 clusters and empty
    // content takes none.
    Allocate(file, (static_cast<int64_t>(content.size()) + clusterSize - 1) / clusterSize);
    file.size = static_cast<int64_t>(content.size());
    std::vector<std::pair<int64_t, int64_t>> pieces;
    // Splits the content over the file's extents in file order, so data for clusters that are not
    // contiguous still lands in each one.
    MapRange(file, 0, file.size, pieces);
    const auto* data = reinterpret_cast<const uint8_t*>(content.data());
    for (const auto& [offset, length] : pieces) {
        image.Write(static_cast<uint64_t>(offset), data, static_cast<size_t>(length), false);
        data += length;
    }
}

void SimulatedVolume::AddDirectory(const std::wstring& path)
{
    Lock lock(mutex);
    directories.insert(path);
}

void SimulatedVolume::AddStream(const std::wstring& path, const std::wstring& name, const std::string& content)
{
    // A named stream is stored as an ordinary file entry named "path:name". Prefix searches on
    // "path:" find it for deletes, renames and stream listings.
    AddFile(path + L":" + name, content);
}

std::vector<uint64_t> SimulatedVolume::TimesOf(const std::wstring& path)
{
    Lock lock(mutex);
    auto found = times.find(path);
    // A path that was never given times reads as three zeros, in the creation, access, write order
    // that SetTimes stores.
    return found == times.end() ? std::vector<uint64_t>(3, 0) : found->second;
}

bool SimulatedVolume::InUseByHandle(const std::wstring& name) const
{
    // Volume handles are ignored. A handle on the item itself or on any of its "name:" streams
    // counts as a use.
    for (const auto& entry : handles)
        if (!entry.second.volume && (entry.second.name == name || entry.second.name.rfind(name + L":", 0) == 0))
            return true;
    return false;
}

void SimulatedVolume::RemoveStreams(const std::wstring& path)
{
    // `lower_bound` on "path:" starts at the first possible stream key in the sorted map. The loop
    // stops at the first key without that prefix, and each stream's clusters are freed before its
    // entry is erased.
    for (auto entry = files.lower_bound(path + L":"); entry != files.end() && entry->first.rfind(path + L":", 0) == 0;) {
        Release(entry->second);
        entry = files.erase(entry);
    }
}

bool SimulatedVolume::Exists(const std::wstring& path)
{
    Lock lock(mutex);
    return files.count(path) != 0 || directories.count(path) != 0;
}

bool SimulatedVolume::ParentExists(const std::wstring& path) const
{
    size_t slash = path.rfind(L'\\');
    // Only paths below the root (compared without case) that are longer than it can have a parent.
    // The root itself and paths on other drives fail.
    if (slash == std::wstring::npos || path.size() <= root.size() || !SameName(path.substr(0, root.size()), root))
        return false;
    // `slash + 1 == root.size()` means the parent is the root, which needs no entry in
    // `directories`. For example, with root "X:\" the path "X:\a.txt" has its slash at index 2.
    return slash + 1 == root.size() || directories.count(path.substr(0, slash)) != 0;
}

std::string SimulatedVolume::ContentOf(const std::wstring& path)
{
    Lock lock(mutex);
    auto found = files.find(path);
    return found == files.end() ? std::string() : Content(found->second);
}

bool SimulatedVolume::InUse(int64_t cluster)
{
    Lock lock(mutex);
    EnsureBitmap();
    // Reads bit `cluster & 7` of byte `cluster >> 3`, the same layout that Mark writes.
    return (bitmap[static_cast<size_t>(cluster >> 3)] >> (cluster & 7)) & 1;
}

int64_t SimulatedVolume::FreeClusters()
{
    Lock lock(mutex);
    return totalClusters - usedClusters;
}

void SimulatedVolume::Fragment(uint32_t seed, int64_t maxUsed, int64_t maxFree)
{
    Lock lock(mutex);
    EnsureBitmap();
    uint32_t state = seed;
    // A linear congruential step. Bits 8 and up of the state give a length from 1 to `limit`.
    auto next = [&state](int64_t limit) {
        state = state * 1664525u + 1013904223u;
        return 1 + static_cast<int64_t>((state >> 8) % static_cast<uint32_t>(limit));
    };
    // Alternates a used run and a free run from cluster 0 to the end, each clipped to the clusters
    // left. The same seed therefore always produces the same layout.
    for (int64_t c = 0; c < totalClusters;) {
        int64_t used = std::min(next(maxUsed), totalClusters - c);
        SetInUse(c, used);
        c += used + std::min(next(maxFree), totalClusters - c - used);
    }
}

std::vector<Extent> SimulatedVolume::FreeRuns()
{
    Lock lock(mutex);
    std::vector<Extent> runs;
    // Scans every cluster and extends the last run when a free cluster directly follows it. For
    // example, free clusters 3, 4, 5 and 9 give the runs {3,3} and {9,1}.
    for (int64_t c = 0; c < totalClusters; ++c) {
        if (InUse(c))
            continue;
        if (!runs.empty() && runs.back().StartCluster + runs.back().Clusters == c)
            runs.back().Clusters += 1;
        else
            runs.push_back({c, 1});
    }
    return runs;
}

void SimulatedVolume::RefuseMoves(int64_t start, int64_t count, DWORD error, int times)
{
    Lock lock(mutex);
    moveRules.push_back({start, count, error, times, false});
}

void SimulatedVolume::IgnoreMovesTo(int64_t start)
{
    Lock lock(mutex);
    moveRules.push_back({start, 1, 0, -1, true});
}

void SimulatedVolume::FailControl(DWORD code, int nth, DWORD error, bool persistent)
{
    Lock lock(mutex);
    controlFaults.push_back({code, nth, error, persistent});
}

void SimulatedVolume::BadSector(int64_t sector, DWORD error)
{
    Lock lock(mutex);
    // A second call for the same sector replaces its error. In Transfer, bad sectors fail only
    // writes through the volume handle.
    badSectors[sector] = error;
}

std::vector<SimulatedVolume::MoveRecord> SimulatedVolume::Moves()
{
    Lock lock(mutex);
    // Returned by value while the lock is held, so a test can inspect the list while a job is
    // still adding to it.
    return moves;
}

std::vector<int64_t> SimulatedVolume::TempFileSizes()
{
    Lock lock(mutex);
    return tempFileSizes;
}

std::vector<Extent> SimulatedVolume::Trims()
{
    Lock lock(mutex);
    return trims;
}

std::set<std::wstring> SimulatedVolume::Names()
{
    Lock lock(mutex);
    std::set<std::wstring> names;
    // Includes stream entries ("path:name") but not folders; Folders lists those.
    for (const auto& entry : files)
        names.insert(entry.first);
    return names;
}

std::vector<std::pair<std::wstring, std::wstring>> SimulatedVolume::Renames()
{
    Lock lock(mutex);
    return renames;
}

std::set<std::wstring> SimulatedVolume::Folders()
{
    Lock lock(mutex);
    return directories;
}

int64_t SimulatedVolume::ClustersOf(const std::wstring& path)
{
    Lock lock(mutex);
    auto found = files.find(path);
    return found == files.end() ? 0 : Clusters(found->second);
}

int SimulatedVolume::OpenHandles()
{
    Lock lock(mutex);
    // File, folder and volume handles all count.
    return static_cast<int>(handles.size());
}

bool SimulatedVolume::Dismounted()
{
    Lock lock(mutex);
    return dismounted;
}

DWORD SimulatedVolume::VolumeOpenAccess()
{
    Lock lock(mutex);
    return volumeAccess;
}

DWORD SimulatedVolume::LastFileFlags()
{
    Lock lock(mutex);
    return lastFileFlags;
}

SimulatedVolume::OpenHandle* SimulatedVolume::Find(HANDLE handle)
{
    auto found = handles.find(handle);
    return found == handles.end() ? nullptr : &found->second;
}

SimulatedVolume::File* SimulatedVolume::FileOf(HANDLE handle)
{
    OpenHandle* open = Find(handle);
    // Unknown handles and volume handles give null, as does a file handle whose entry has since
    // been erased.
    if (!open || open->volume)
        return nullptr;
    auto found = files.find(open->name);
    return found == files.end() ? nullptr : &found->second;
}

int64_t SimulatedVolume::Clusters(const File& file) const
{
    int64_t clusters = 0;
    for (const Extent& extent : file.extents)
        clusters += extent.Clusters;
    return clusters;
}

// Joins neighbouring cluster numbers in the order given, so extents follow file order rather than
// disk order. For example, 5, 6, 7, 10 give {5,3} and {10,1}, while 7, 5, 6 give {7,1} and {5,2}.
std::vector<Extent> SimulatedVolume::Merge(const std::vector<int64_t>& clusters)
{
    std::vector<Extent> extents;
    for (int64_t c : clusters) {
        if (!extents.empty() && extents.back().StartCluster + extents.back().Clusters == c)
            extents.back().Clusters += 1;
        else
            extents.push_back({c, 1});
    }
    return extents;
}

// Flattens the file into a cluster list in file order, changes only its tail, and then merges it
// back into extents. Clusters that are kept never move.
bool SimulatedVolume::Allocate(File& file, int64_t clusters)
{
    std::vector<int64_t> owned;
    for (const Extent& extent : file.extents)
        for (int64_t c = extent.StartCluster; c < extent.StartCluster + extent.Clusters; ++c)
            owned.push_back(c);
    // Shrinking frees the clusters past the new count. A file of 5 clusters cut to 2 frees its
    // 3rd, 4th and 5th clusters.
    if (clusters < static_cast<int64_t>(owned.size())) {
        for (size_t i = static_cast<size_t>(clusters); i < owned.size(); ++i)
            Mark(owned[i], false);
        owned.resize(static_cast<size_t>(clusters));
    } else if (clusters > static_cast<int64_t>(owned.size())) {
        int64_t needed = clusters - static_cast<int64_t>(owned.size());
        // Refuses the whole growth before marking anything, so a failed call leaves both the file
        // and the bitmap unchanged.
        if (needed > totalClusters - usedClusters)
            return Fail(ERROR_DISK_FULL);
        std::vector<int64_t> fresh;
        // HighestFree collects free clusters from the top down, then reverses them so the new tail
        // still ascends. With free clusters 8 and 9 it collects 9, 8 and appends 8, 9. Otherwise
        // the lowest free clusters are taken first.
        if (placement == Placement::HighestFree) {
            for (int64_t c = totalClusters - 1; c >= 0 && static_cast<int64_t>(fresh.size()) < needed; --c)
                if (!InUse(c))
                    fresh.push_back(c);
            std::reverse(fresh.begin(), fresh.end());
        } else {
            for (int64_t c = 0; c < totalClusters && static_cast<int64_t>(fresh.size()) < needed; ++c)
                if (!InUse(c))
                    fresh.push_back(c);
        }
        for (int64_t c : fresh) {
            Mark(c, true);
            owned.push_back(c);
        }
    }
    file.extents = Merge(owned);
    return true;
}

void SimulatedVolume::Release(File& file)
{
    // Frees every cluster of every extent and empties the list. Size, data and record are left to
    // the caller.
    for (const Extent& extent : file.extents)
        for (int64_t c = extent.StartCluster; c < extent.StartCluster + extent.Clusters; ++c)
            Mark(c, false);
    file.extents.clear();
}

// Walks the extents, with `vcnBase` as the file cluster where each one begins, and emits an image
// offset and length for each extent the range crosses. For example, with 4096-byte clusters,
// extents {100,1},{50,2}, offset 3000 and 3000 bytes, it gives 1096 bytes at 100·4096+3000 and
// then 1904 bytes at 50·4096.
bool SimulatedVolume::MapRange(const File& file, int64_t offset, int64_t bytes,
                               std::vector<std::pair<int64_t, int64_t>>& pieces)
{
    int64_t vcnBase = 0;
    for (const Extent& extent : file.extents) {
        int64_t extentStart = vcnBase * clusterSize;
        int64_t extentEnd = (vcnBase + extent.Clusters) * clusterSize;
        if (bytes > 0 && offset < extentEnd && offset >= extentStart) {
            int64_t part = std::min(bytes, extentEnd - offset);
            pieces.push_back({extent.StartCluster * clusterSize + (offset - extentStart), part});
            offset += part;
            bytes -= part;
        }
        vcnBase += extent.Clusters;
    }
    // False when the range runs past the last cluster; any pieces already found stay in the
    // vector.
    return bytes == 0;
}

std::vector<Extent> SimulatedVolume::FileExtents(HANDLE handle)
{
    Lock lock(mutex);
    File* file = FileOf(handle);
    return file ? file->extents : std::vector<Extent>{};
}

std::string SimulatedVolume::FileContent(HANDLE handle)
{
    Lock lock(mutex);
    File* file = FileOf(handle);
    return file ? Content(*file) : std::string();
}

std::string SimulatedVolume::Content(const File& file)
{
    // Resident bytes come straight from `data`. Other files are read a whole cluster at a time and
    // then cut to `size`, which drops the slack after the last byte.
    if (file.resident)
        return file.data;
    std::string content;
    for (const Extent& extent : file.extents) {
        size_t at = content.size();
        content.resize(at + static_cast<size_t>(extent.Clusters) * clusterSize);
        image.Read(static_cast<uint64_t>(extent.StartCluster) * clusterSize, reinterpret_cast<uint8_t*>(&content[at]),
                   static_cast<size_t>(extent.Clusters) * clusterSize);
    }
    content.resize(static_cast<size_t>(file.size));
    return content;
}

HANDLE SimulatedVolume::Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                             DWORD flagsAndAttributes)
{
    // The share mode is not modelled. Sharing is judged below only by whether another handle
    // already has this path.
    Lock lock(mutex);
    (void)share;
    OpenHandle open;
    open.access = access;
    open.flags = flagsAndAttributes;
    // The device path opens the whole volume. Only OPEN_EXISTING is accepted, and the access
    // requested is kept for VolumeOpenAccess.
    if (SameName(path, Device())) {
        if (disposition != OPEN_EXISTING) {
            Fail(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        open.volume = true;
        volumeAccess = access;
    } else {
        // A folder opens only as a folder, and only for its attributes and times.
        if (directories.count(path) != 0 && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) &&
            !(access & (GENERIC_READ | GENERIC_WRITE)) && disposition == OPEN_EXISTING) {
            open.directory = true;
            open.name = path;
            HANDLE handle = reinterpret_cast<HANDLE>(nextHandle);
            nextHandle += 4;
            handles[handle] = open;
            return handle;
        }
        // A folder opened in any other way is refused with access denied. A path whose parent is
        // missing gives path not found.
        if (!ParentExists(path) || directories.count(path) != 0) {
            Fail(directories.count(path) != 0 ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        auto found = files.find(path);
        if (found == files.end() && disposition == OPEN_EXISTING) {
            Fail(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (found != files.end() && disposition == CREATE_NEW) {
            Fail(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        // Opening for attributes alone shares with anyone, as on a real volume.
        if (access & ~(FILE_READ_ATTRIBUTES | SYNCHRONIZE))
            for (const auto& entry : handles)
                if (!entry.second.volume && entry.second.name == path) {
                    Fail(ERROR_SHARING_VIOLATION);
                    return INVALID_HANDLE_VALUE;
                }
        // A new file takes a record before any entry is made, so a full disk fails the open and
        // leaves no entry behind.
        if (found == files.end()) {
            int64_t record = -1;
            if (!TakeRecord(path, record))
                return INVALID_HANDLE_VALUE;
            File& made = files[path];
            made.record = record;
            // New files start resident, and their data stays in the record until a write or SetEnd
            // goes past residentBytes.
            made.resident = true;
        }
        File& file = files[path];
        // Truncates the file: its clusters are freed, and it becomes resident again only if it
        // owns a record (record ≥ 0).
        if (disposition == CREATE_ALWAYS) {
            Release(file);
            file.size = 0;
            file.data.clear();
            file.resident = file.record >= 0;
        }
        // Attributes come from the flags whenever the file is created or replaced. Only
        // OPEN_EXISTING on an existing file keeps the old attributes.
        if (found == files.end() || disposition != OPEN_EXISTING)
            file.attributes =
                flagsAndAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
        open.name = path;
        lastFileFlags = flagsAndAttributes;
    }
    // Handle values rise by 4 from `nextHandle` and are not reused while the volume exists.
    HANDLE handle = reinterpret_cast<HANDLE>(nextHandle);
    nextHandle += 4;
    handles[handle] = open;
    return handle;
}

bool SimulatedVolume::Seek(HANDLE handle, int64_t offset)
{
    Lock lock(mutex);
    OpenHandle* open = Find(handle);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    if (offset < 0)
        return Fail(ERROR_NEGATIVE_SEEK);
    open->pointer = offset;
    return true;
}

bool SimulatedVolume::Transfer(HANDLE handle, void* buffer, DWORD bytes, DWORD& done, bool write)
{
    Lock lock(mutex);
    // Zeroed first, so every failure reports that no bytes were moved.
    done = 0;
    OpenHandle* open = Find(handle);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    if (write && !(open->access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    // Unbuffered handles transfer whole sectors only.
    if ((open->flags & FILE_FLAG_NO_BUFFERING) && (open->pointer % bytesPerSector != 0 || bytes % bytesPerSector != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    auto* data = static_cast<uint8_t*>(buffer);
    if (open->volume) {
        if (write) {
            volumeWriteCalls += 1;
            // A mounted file system keeps its sectors to itself.
            if (!dismounted)
                return Fail(ERROR_ACCESS_DENIED);
        }
        // Reads and writes alike must stay within the partition; a range ending exactly at its end
        // is allowed.
        if (static_cast<uint64_t>(open->pointer) + bytes > static_cast<uint64_t>(partitionLength))
            return Fail(ERROR_SECTOR_NOT_FOUND);
        if (write) {
            // `first..last` is the half-open range of sectors touched. With 512-byte sectors,
            // pointer 1024 and 1024 bytes touch sectors 2 and 3, so a bad sector 3 fails the whole
            // write before any byte is written, but sector 4 does not.
            int64_t first = open->pointer / bytesPerSector, last = (open->pointer + bytes) / bytesPerSector;
            auto bad = badSectors.lower_bound(first);
            if (bad != badSectors.end() && bad->first < last)
                return Fail(bad->second);
            image.Write(static_cast<uint64_t>(open->pointer), data, bytes);
        } else {
            image.Read(static_cast<uint64_t>(open->pointer), data, bytes);
        }
        open->pointer += bytes;
        done = bytes;
        return true;
    }
    File& file = files[open->name];
    if (file.resident) {
        int64_t end = open->pointer + bytes;
        if (!write) {
            // Reads stop at `size`. A pointer at or past the end reads 0 bytes and still succeeds.
            int64_t length = std::max<int64_t>(0, std::min<int64_t>(bytes, file.size - open->pointer));
            std::memcpy(data, file.data.data() + open->pointer, static_cast<size_t>(length));
            open->pointer += length;
            done = static_cast<DWORD>(length);
            return true;
        }
        fileWriteCalls += 1;
        // A write that ends within residentBytes stays in the record, growing `data` as needed.
        // WriteRecord then copies the name and data over the record.
        if (end <= recordArea.residentBytes) {
            if (static_cast<int64_t>(file.data.size()) < end)
                file.data.resize(static_cast<size_t>(end));
            std::memcpy(file.data.data() + open->pointer, data, bytes);
            file.size = std::max(file.size, end);
            WriteRecord(open->name, file);
            open->pointer = end;
            done = bytes;
            return true;
        }
        // A longer write first moves the file into clusters sized for `end`, copying its resident
        // bytes, and then falls through to the cluster write below.
        if (!MakeNonResident(file, end))
            return false;
        // Undone because the cluster path below counts the call again, so one write counts once.
        fileWriteCalls -= 1;
    }
    // Writes move every byte asked for, while reads stop at the file's size.
    int64_t length = write ? bytes : std::max<int64_t>(0, std::min<int64_t>(bytes, file.size - open->pointer));
    std::vector<std::pair<int64_t, int64_t>> pieces;
    if (write) {
        fileWriteCalls += 1;
        // A write may extend a file into its last cluster, never beyond its
        // clusters: temporary files are sized first, and a write past that is
        // a fault of the caller.
        if (!MapRange(file, open->pointer, length, pieces))
            return Fail(ERROR_DISK_FULL);
        file.size = std::max(file.size, open->pointer + length);
    } else if (!MapRange(file, open->pointer, length, pieces)) {
        return Fail(ERROR_READ_FAULT);
    }
    // Pieces are in file order, so the buffer advances through them in step.
    for (const auto& [volumeOffset, part] : pieces) {
        if (write)
            image.Write(static_cast<uint64_t>(volumeOffset), data, static_cast<size_t>(part));
        else
            image.Read(static_cast<uint64_t>(volumeOffset), data, static_cast<size_t>(part));
        data += part;
    }
    open->pointer += length;
    done = static_cast<DWORD>(length);
    return true;
}

bool SimulatedVolume::Read(HANDLE file, void* buffer, DWORD bytes, DWORD& done)
{
    return Transfer(file, buffer, bytes, done, false);
}

bool SimulatedVolume::Write(HANDLE file, const void* buffer, DWORD bytes, DWORD& done)
{
    return Transfer(file, const_cast<void*>(buffer), bytes, done, true);
}

bool SimulatedVolume::Flush(HANDLE file)
{
    Lock lock(mutex);
    // Nothing is buffered in this model, so Flush only checks that the handle exists.
    return Find(file) ? true : Fail(ERROR_INVALID_HANDLE);
}

bool SimulatedVolume::Size(HANDLE handle, int64_t& size)
{
    Lock lock(mutex);
    File* file = FileOf(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    size = file->size;
    return true;
}

bool SimulatedVolume::SetEnd(HANDLE handle)
{
    Lock lock(mutex);
    File* file = FileOf(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // The new end of the file is the handle's current position.
    int64_t size = Find(handle)->pointer;
    // A resident file stays resident while the new size still fits in its record.
    if (file->resident && size <= recordArea.residentBytes) {
        file->data.resize(static_cast<size_t>(size));
        file->size = size;
        WriteRecord(Find(handle)->name, *file);
        return true;
    }
    if (file->resident && !MakeNonResident(*file, size))
        return false;
    // Rounds up to whole clusters: 1 byte keeps one 4096-byte cluster, and size 0 frees them all.
    if (!Allocate(*file, (size + clusterSize - 1) / clusterSize))
        return false;
    file->size = size;
    OpenHandle& open = *Find(handle);
    // Each handle gets its own slot in tempFileSizes on its first cluster-backed SetEnd. Later
    // calls overwrite that slot with the current cluster count, so the list holds the latest size
    // for each handle.
    if (open.sizeEntry < 0) {
        open.sizeEntry = int64_t(tempFileSizes.size());
        tempFileSizes.push_back(0);
    }
    tempFileSizes[size_t(open.sizeEntry)] = Clusters(*file);
    return true;
}

bool SimulatedVolume::Close(HANDLE handle)
{
    Lock lock(mutex);
    OpenHandle* open = Find(handle);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    // Only file handles opened with FILE_FLAG_DELETE_ON_CLOSE remove their file, and they do it
    // here rather than at open; the clusters and record are freed first.
    if (!open->volume && (open->flags & FILE_FLAG_DELETE_ON_CLOSE)) {
        Release(files[open->name]);
        ReleaseRecord(open->name, files[open->name].record);
        files.erase(open->name);
    }
    handles.erase(handle);
    return true;
}

bool SimulatedVolume::Delete(const std::wstring& path)
{
    Lock lock(mutex);
    auto found = files.find(path);
    if (found == files.end())
        return Fail(ERROR_FILE_NOT_FOUND);
    // A file goes with all its streams, and not while any of them is open.
    if (InUseByHandle(path))
        return Fail(ERROR_SHARING_VIOLATION);
    Release(found->second);
    ReleaseRecord(path, found->second.record);
    files.erase(found);
    // Stream entries go after the main entry, and their clusters are freed; the file's times are
    // dropped as well.
    RemoveStreams(path);
    times.erase(path);
    return true;
}

bool SimulatedVolume::RemoveDir(const std::wstring& path)
{
    Lock lock(mutex);
    if (directories.count(path) == 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    // The trailing backslash keeps "X:\ab\f" from counting as inside "X:\a". Any file, stream or
    // subfolder below the folder blocks the removal.
    const std::wstring inside = path + L"\\";
    for (const auto& entry : files)
        if (entry.first.rfind(inside, 0) == 0)
            return Fail(ERROR_DIR_NOT_EMPTY);
    for (const std::wstring& directory : directories)
        if (directory.rfind(inside, 0) == 0)
            return Fail(ERROR_DIR_NOT_EMPTY);
    if (InUseByHandle(path))
        return Fail(ERROR_SHARING_VIOLATION);
    directories.erase(path);
    RemoveStreams(path);
    times.erase(path);
    // A folder made by CreateDir gives back its record and its index cluster if it grew one.
    // Folders added by AddDirectory have neither.
    auto record = directoryRecords.find(path);
    if (record != directoryRecords.end()) {
        ReleaseRecord(path, record->second);
        directoryRecords.erase(record);
    }
    auto index = indexClusters.find(path);
    if (index != indexClusters.end()) {
        Mark(index->second, false);
        indexClusters.erase(index);
    }
    folderEntries.erase(path);
    return true;
}

DWORD SimulatedVolume::Attributes(const std::wstring& path)
{
    Lock lock(mutex);
    // The root and folders report only the directory attribute. A file with no attributes set
    // reports FILE_ATTRIBUTE_NORMAL instead of 0.
    if (SameName(path, root) || directories.count(path) != 0)
        return FILE_ATTRIBUTE_DIRECTORY;
    auto found = files.find(path);
    if (found == files.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return found->second.attributes ? found->second.attributes : FILE_ATTRIBUTE_NORMAL;
}

bool SimulatedVolume::FileInformation(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
{
    Lock lock(mutex);
    File* file = FileOf(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // A file gets an index on its first query and keeps it, so repeated queries agree and
    // different files get different indexes. Rename moves the File entry, so the index survives
    // it.
    if (file->index == 0)
        file->index = nextFileIndex++;
    information = {};
    information.dwFileAttributes = file->attributes;
    // The same serial is reported for every file.
    information.dwVolumeSerialNumber = 0x5A5A0001;
    information.nFileSizeHigh = static_cast<DWORD>(file->size >> 32);
    information.nFileSizeLow = static_cast<DWORD>(file->size);
    information.nNumberOfLinks = 1;
    information.nFileIndexHigh = static_cast<DWORD>(file->index >> 32);
    information.nFileIndexLow = static_cast<DWORD>(file->index);
    return true;
}

bool SimulatedVolume::Rename(const std::wstring& from, const std::wstring& to)
{
    Lock lock(mutex);
    bool folder = directories.count(from) != 0;
    if (!folder && files.count(from) == 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (!ParentExists(to))
        return Fail(ERROR_PATH_NOT_FOUND);
    // Renaming to the same name, ignoring case, is allowed. Any other existing file or folder at
    // the target fails.
    if (!SameName(from, to) && (files.count(to) != 0 || directories.count(to) != 0))
        return Fail(ERROR_ALREADY_EXISTS);
    if (InUseByHandle(from))
        return Fail(ERROR_SHARING_VIOLATION);
    // The item, its streams and (a folder) everything below it take the new name.
    auto renamed = [&](const std::wstring& name) -> std::wstring {
        if (name == from)
            return to;
        if (name.rfind(from + L":", 0) == 0 || (folder && name.rfind(from + L"\\", 0) == 0))
            return to + name.substr(from.size());
        return name;
    };
    // Every map is rebuilt under the new keys. Renaming folder "X:\d" to "X:\e" turns "X:\d\f"
    // into "X:\e\f" and "X:\d:s" into "X:\e:s", while "X:\dx" is left alone.
    std::map<std::wstring, File> movedFiles;
    for (auto& [name, file] : files)
        movedFiles[renamed(name)] = std::move(file);
    files = std::move(movedFiles);
    std::set<std::wstring> movedDirectories;
    for (const std::wstring& name : directories)
        movedDirectories.insert(renamed(name));
    directories = std::move(movedDirectories);
    std::map<std::wstring, std::vector<uint64_t>> movedTimes;
    for (auto& [name, value] : times)
        movedTimes[renamed(name)] = value;
    times = std::move(movedTimes);
    renames.push_back({from, to});
    return true;
}

bool SimulatedVolume::SetTimes(HANDLE handle, const FILETIME& creation, const FILETIME& access, const FILETIME& write)
{
    Lock lock(mutex);
    OpenHandle* open = Find(handle);
    if (!open || open->volume)
        return Fail(ERROR_INVALID_HANDLE);
    // Joins the two FILETIME halves into one 64-bit value, stored in creation, access, write
    // order.
    auto value = [](const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    times[open->name] = {value(creation), value(access), value(write)};
    return true;
}

bool SimulatedVolume::Streams(const std::wstring& path, std::vector<std::wstring>& names)
{
    Lock lock(mutex);
    names.clear();
    if (files.count(path) == 0 && directories.count(path) == 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    // Names keep their leading colon: for "X:\f:s1" the entry is ":s1". The unnamed main stream is
    // never listed.
    for (auto entry = files.lower_bound(path + L":"); entry != files.end() && entry->first.rfind(path + L":", 0) == 0;
         ++entry)
        names.push_back(entry->first.substr(path.size()));
    return true;
}

bool SimulatedVolume::DiskFreeSpace(const std::wstring& path, DWORD& sectorsPerClusterOut, DWORD& bytesPerSectorOut,
                                    DWORD& freeClustersOut, DWORD& totalClustersOut)
{
    Lock lock(mutex);
    if (!SameName(path, root))
        return Fail(ERROR_PATH_NOT_FOUND);
    sectorsPerClusterOut = sectorsPerCluster;
    bytesPerSectorOut = bytesPerSector;
    // Capped at 0xFFFFFFFF so that large counts fit the 32-bit outputs.
    freeClustersOut = static_cast<DWORD>(std::min<int64_t>(totalClusters - usedClusters, 0xFFFFFFFF));
    totalClustersOut = static_cast<DWORD>(std::min<int64_t>(totalClusters, 0xFFFFFFFF));
    return true;
}

bool SimulatedVolume::DiskFreeSpaceEx(const std::wstring& path, uint64_t& callerFreeBytes, uint64_t& totalBytes,
                                      uint64_t& totalFreeBytes)
{
    Lock lock(mutex);
    if (!SameName(path, root))
        return Fail(ERROR_PATH_NOT_FOUND);
    totalBytes = static_cast<uint64_t>(totalClusters) * clusterSize;
    totalFreeBytes = static_cast<uint64_t>(totalClusters - usedClusters) * clusterSize;
    callerFreeBytes = totalFreeBytes;
    return true;
}

UINT SimulatedVolume::TempFileName(const std::wstring& directory, const std::wstring& prefix, UINT unique,
                                   std::wstring& name)
{
    Lock lock(mutex);
    name.clear();
    if (!SameName(directory, root)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // With `unique` at 0 a counter supplies the number and an empty file is created. A nonzero
    // `unique` only forms the name. Only the low 16 bits appear, in hex: root "X:\", prefix
    // "tmpfile" and number 26 give "X:\tmp1A.tmp".
    UINT number = unique ? unique : nextUnique++;
    wchar_t digits[16];
    swprintf(digits, 16, L"%X", number & 0xFFFF);
    name = root + prefix.substr(0, 3) + digits + L".tmp";
    if (!unique) {
        // Made empty, as the system does.
        int64_t record = -1;
        if (!TakeRecord(name, record)) {
            name.clear();
            return 0;
        }
        File& file = files[name];
        file.record = record;
        file.resident = true;
    }
    return number;
}

bool SimulatedVolume::CreateDir(const std::wstring& path)
{
    Lock lock(mutex);
    // `path + "\"` matching the root catches the root when it is given without its trailing
    // backslash.
    if (files.count(path) != 0 || directories.count(path) != 0 || SameName(path + L"\\", root))
        return Fail(ERROR_ALREADY_EXISTS);
    if (!ParentExists(path))
        return Fail(ERROR_PATH_NOT_FOUND);
    int64_t record = -1;
    // Each new folder uses a record and counts as one entry in its parent's folderEntries.
    if (!TakeRecord(path, record))
        return false;
    directories.insert(path);
    directoryRecords[path] = record;
    return true;
}

bool SimulatedVolume::SetAttributes(const std::wstring& path, DWORD attributes)
{
    Lock lock(mutex);
    auto found = files.find(path);
    // Folders accept the call but store no attributes.
    if (found != files.end())
        found->second.attributes = attributes;
    else if (directories.count(path) == 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    return true;
}

bool SimulatedVolume::FileSystemName(const std::wstring& path, std::wstring& name)
{
    Lock lock(mutex);
    if (!SameName(path, root))
        return Fail(ERROR_PATH_NOT_FOUND);
    name = fileSystemName;
    return true;
}

void SimulatedVolume::SetRecordArea(const RecordArea& area, const std::string& oldContent)
{
    Lock lock(mutex);
    recordArea = area;
    // Every free record starts out holding `oldContent`, so that FreeRecordsHolding can later
    // count how many free records still hold old text.
    records.assign(static_cast<size_t>(area.freeRecords), Record{false, oldContent});
}

int64_t SimulatedVolume::FreeRecordsHolding(const std::string& text)
{
    Lock lock(mutex);
    int64_t count = 0;
    for (const Record& record : records)
        count += !record.inUse && record.content.find(text) != std::string::npos;
    return count;
}

int64_t SimulatedVolume::RecordsGrown()
{
    Lock lock(mutex);
    return recordsGrown;
}

std::wstring SimulatedVolume::FolderOf(const std::wstring& path) const
{
    size_t slash = path.rfind(L'\\');
    // A path without a slash gives an empty folder. "X:\a\b" gives "X:\a", and "X:\b" gives "X:".
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool SimulatedVolume::TakeRecord(const std::wstring& path, int64_t& record)
{
    EnsureBitmap();
    auto freeCluster = [this] {
        for (int64_t c = 0; c < totalClusters; ++c)
            if (!InUse(c))
                return c;
        return int64_t(-1);
    };
    // Once a folder made by CreateDir holds folderEntries names, the next entry takes one free
    // cluster as its index. The folder keeps that cluster until RemoveDir, and it is taken only
    // once.
    const std::wstring folder = FolderOf(path);
    // A folder made here holds only so many names in its record.
    bool indexGrows = directoryRecords.count(folder) != 0 && folderEntries[folder] >= recordArea.folderEntries &&
                      indexClusters.count(folder) == 0;
    if (indexGrows) {
        int64_t cluster = freeCluster();
        if (cluster < 0)
            return Fail(ERROR_DISK_FULL);
        Mark(cluster, true);
        indexClusters[folder] = cluster;
    }
    // Uses the lowest-numbered free record.
    auto found = std::find_if(records.begin(), records.end(), [](const Record& r) { return !r.inUse; });
    if (found == records.end()) {
        int64_t cluster = freeCluster();
        if (cluster < 0)
            return Fail(ERROR_DISK_FULL);
        // The area grows into a cluster of its own, which it keeps.
        Mark(cluster, true);
        // `recordsGrown` counts the records added, not the number of times the area grew.
        recordsGrown += recordArea.growth;
        records.resize(records.size() + static_cast<size_t>(recordArea.growth));
        // Hands out the first of the newly added records.
        found = records.end() - recordArea.growth;
    }
    record = found - records.begin();
    found->inUse = true;
    folderEntries[folder] += 1;
    // The stored name starts at the last slash, so "X:\d\f.txt" writes "\f.txt". Each wide
    // character is narrowed to one char. It overwrites the front of the old content, or replaces
    // all of it when the name is longer.
    std::string name(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end());
    found->content.replace(0, std::min(name.size(), found->content.size()), name);
    return true;
}

void SimulatedVolume::ReleaseRecord(const std::wstring& path, int64_t record)
{
    // A record of -1 means there is none, so nothing is freed or counted.
    if (record < 0)
        return;
    records[size_t(record)].inUse = false;
    folderEntries[FolderOf(path)] -= 1;
}

void SimulatedVolume::WriteRecord(const std::wstring& path, const File& file)
{
    if (file.record < 0)
        return;
    const std::wstring folder = FolderOf(path);
    // Writes the name followed by the resident data over the front of the record. Older content
    // past that length stays, so 12 bytes written over a 100-byte record leave bytes 12 to 99 as
    // they were.
    std::string written(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end());
    written += file.data;
    std::string& content = records[size_t(file.record)].content;
    content.replace(0, std::min(written.size(), content.size()), written);
}

bool SimulatedVolume::MakeNonResident(File& file, int64_t bytes)
{
    // Copied because `data` is cleared below. If Allocate fails, the file stays resident with its
    // data intact.
    const std::string data = file.data;
    if (!Allocate(file, (bytes + clusterSize - 1) / clusterSize))
        return false;
    file.resident = false;
    file.data.clear();
    std::vector<std::pair<int64_t, int64_t>> pieces;
    // Copies only the resident bytes into the new clusters; the rest of those clusters is not
    // written here.
    MapRange(file, 0, static_cast<int64_t>(data.size()), pieces);
    const auto* from = reinterpret_cast<const uint8_t*>(data.data());
    for (const auto& [offset, length] : pieces) {
        image.Write(static_cast<uint64_t>(offset), from, static_cast<size_t>(length), false);
        from += length;
    }
    return true;
}
