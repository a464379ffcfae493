// The fill and the file records of a free-space job. Where exact placement is
// unavailable the volume is filled with hidden temporary files, each wiped
// with every round, until it reports itself full. While it is full (after
// placement, a fill of allocated files makes it so), small files in a hidden
// folder take the free file records, which still hold the names and the
// content of small deleted files: the record area cannot grow then, so they
// take exactly the free ones. Everything goes again at the end, or at once on
// a cancel.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include "platform/HandleHolder.h"
#include "platform/SystemError.h"
#include "engine/Wiperthread.h"

namespace {
// The largest fill file: a volume that runs full before its file does costs
// at most this much written again.
constexpr int64_t kFillFileBytes = int64_t(1) << 30;
// Data a record file gets, largest first: as much as a record holds keeps its
// old data area covered. A size the record cannot hold needs a cluster, which
// a full volume refuses; zero leaves the name and the record alone.
constexpr int32_t kRecordDataSizes[] = {896, 768, 640, 512, 384, 256, 128, 0};
// Folders made in each folder before its files, while its index has room.
constexpr int kSubfoldersPerFolder = 2;

std::wstring Hex(uint32_t value)
{
    wchar_t text[12];
    swprintf(text, 12, L"%X", value);
    return text;
}

// Restores a value when the scope ends.
template <typename T>
class Restore {
public:
    Restore(T& variable, T value) : variable(variable), saved(variable) { variable = value; }
    ~Restore() { variable = saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& variable;
    T saved;
};
}  // namespace

void WiperThread::ShowLastPass()
{
    // A round's loop leaves the pass index one past its last pass.
    state.PassIndex = std::clamp(state.PassIndex, 0, std::max(state.PassCount - 1, 0));
}

bool WiperThread::FillVolume(const std::wstring& root, bool writePasses, int64_t& filledBytes)
{
    Restore<bool> quiet(stopAtDiskFull, true);
    const int64_t clusterLimit = std::max<int64_t>(1, kFillFileBytes / unitSize);
    uint64_t allocated = 0;
    while (!CheckCancelled()) {
        uint64_t callerFree = 0, totalBytes = 0, totalFree = 0;
        if (!io.DiskFreeSpaceEx(root, callerFree, totalBytes, totalFree)) {
            PostSystemError(L"Log.DriveGetSpaceError", io.LastError());
            return false;
        }
        // What this user may still take; a report that never comes down ends
        // once the volume's whole size has been taken.
        int64_t clusters = std::min<int64_t>(clusterLimit, static_cast<int64_t>(callerFree / unitSize));
        if (clusters == 0 || allocated >= totalBytes)
            return true;
        bool full = false;
        HANDLE file = CreateFillFile(root, clusters, full);
        if (file == INVALID_HANDLE_VALUE)
            return full;
        fillFiles.push_back(file);
        allocated += static_cast<uint64_t>(clusters) * unitSize;
        if (writePasses) {
            if (!WipeFillFile(file, clusters))
                return CheckCancelled();
            if (clusters == 0)
                return true;
            filledBytes += clusters * unitSize;
        }
        ShowLastPass();
        ReportProgress();
    }
    return true;
}

HANDLE WiperThread::CreateFillFile(const std::wstring& root, int64_t& clusters, bool& full)
{
    for (;;) {
        bool noRoom = false;
        HANDLE file = CreateTempFile(root, clusters, true, &noRoom);
        if (file != INVALID_HANDLE_VALUE || !noRoom)
            return file;
        // Less than the report says fits (space the file system keeps for itself).
        if (clusters == 1) {
            full = true;
            return INVALID_HANDLE_VALUE;
        }
        clusters /= 2;
    }
}

bool WiperThread::WipeFillFile(HANDLE file, int64_t& clusters)
{
    for (;;) {
        diskFullOffset = -1;
        bool complete = true;
        for (int32_t round = 0; complete && round < state.RoundCount; ++round) {
            state.RoundIndex = round;
            complete = RunRound(file, clusters, BlockUnits(64), 0);
        }
        if (complete)
            return true;
        if (diskFullOffset < 0)
            return false;
        // The volume ran full before the file did: keep what it got, and
        // give that every round from the start.
        int64_t got = std::min(clusters, diskFullOffset / unitSize);
        if (!io.Seek(file, got * unitSize) || !io.SetEnd(file)) {
            PostSystemError(L"Log.TruncateTempFileError", io.LastError());
            return false;
        }
        clusters = got;
        if (clusters == 0)
            return true;
    }
}

std::wstring WiperThread::MakeRecordFolder(const std::wstring& root, DWORD& error)
{
    // A name of its own: another job's folder may be there.
    const uint32_t seed = GetCurrentProcessId() & 0xFFFF;
    for (uint32_t attempt = 0; attempt < 64; ++attempt) {
        std::wstring path = root + L"VQ" + Hex((seed + attempt) & 0xFFFF);
        if (io.CreateDir(path)) {
            recordItems.push_back({path, true});
            state.RecordsReused += 1;
            // Hidden as the fill files are; a folder that stays visible works as well.
            io.SetAttributes(path, FILE_ATTRIBUTE_HIDDEN);
            return path;
        }
        error = io.LastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            break;
    }
    if (!IsDiskFull(error)) {
        TextVariables variables;
        AddSystemError(variables, error);
        PostLog(kLogCategoryError, L"Log.CreateTempFolderError", variables);
    }
    return {};
}

bool WiperThread::ReuseRecords(const std::wstring& folder, DWORD& error)
{
    Restore<bool> quiet(stopAtDiskFull, true);
    Restore<int32_t> unit(unitSize, unitSize);
    recordDataBytes = kRecordDataSizes[0];
    // Folders are filled in the order they were made, so none grows deep.
    std::deque<std::wstring> folders{folder};
    uint32_t serial = 0;
    auto room = [this] { return state.RecordsReused < kMaxRecordItems && !CheckCancelled(); };
    while (!folders.empty() && room()) {
        const std::wstring current = folders.front() + L"\\";
        folders.pop_front();
        for (int made = 0; made < kSubfoldersPerFolder && room(); ++made) {
            std::wstring path = current + Hex(++serial);
            if (!io.CreateDir(path)) {
                error = io.LastError();
                if (IsDiskFull(error))
                    break;
                TextVariables variables;
                AddSystemError(variables, error);
                PostLog(kLogCategoryError, L"Log.CreateTempFolderError", variables);
                return false;
            }
            recordItems.push_back({path, true});
            state.RecordsReused += 1;
            folders.push_back(path);
        }
        while (room()) {
            RecordResult result = WriteRecordFile(current + Hex(++serial), error);
            if (result == RecordResult::Failed)
                return CheckCancelled();
            if (result == RecordResult::NoRoom)
                break;
            state.RecordsReused += 1;
            ShowLastPass();
            ReportProgress();
        }
    }
    return true;
}

WiperThread::RecordResult WiperThread::WriteRecordFile(const std::wstring& path, DWORD& error)
{
    // Buffered, so that its data stays in the record; write-through, so that
    // it reaches it. Not hidden itself (its folder is): a file system may
    // keep attributes beyond the standard ones apart, taking room a full
    // volume does not have.
    HANDLE file = io.Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_WRITE_THROUGH);
    if (file == INVALID_HANDLE_VALUE) {
        error = io.LastError();
        if (IsDiskFull(error))
            return RecordResult::NoRoom;
        PostSystemError(L"Log.CreateTempFileError", error);
        return RecordResult::Failed;
    }
    recordItems.push_back({path, false});
    HandleHolder holder(file, io);
    for (;;) {
        if (recordDataBytes == 0)
            return RecordResult::Written;
        unitSize = recordDataBytes;
        diskFullOffset = -1;
        bool sized = io.Seek(file, recordDataBytes) && io.SetEnd(file);
        DWORD sizeError = sized ? ERROR_SUCCESS : io.LastError();
        bool complete = sized;
        for (int32_t round = 0; complete && round < state.RoundCount; ++round) {
            state.RoundIndex = round;
            complete = RunRound(file, 1, 1, 0);
        }
        if (complete)
            return RecordResult::Written;
        if (!sized && !IsDiskFull(sizeError)) {
            PostSystemError(L"Log.SetTempFileSizeError", sizeError);
            return RecordResult::Failed;
        }
        if (sized && diskFullOffset < 0)
            return RecordResult::Failed;
        // More than a record holds: the next smaller size, from an empty file.
        const int32_t* next = std::find(std::begin(kRecordDataSizes), std::end(kRecordDataSizes), recordDataBytes);
        recordDataBytes = next + 1 < std::end(kRecordDataSizes) ? next[1] : 0;
        if (!io.Seek(file, 0) || !io.SetEnd(file)) {
            PostSystemError(L"Log.TruncateTempFileError", io.LastError());
            return RecordResult::Failed;
        }
    }
}

void WiperThread::RemoveTemporaryItems()
{
    // Inner items first: each was made after the folder that holds it.
    for (auto item = recordItems.rbegin(); item != recordItems.rend(); ++item) {
        if (item->folder ? io.RemoveDir(item->path) : io.Delete(item->path))
            continue;
        (item->folder ? leftTempFolders : leftTempFiles).push_back(item->path);
    }
    recordItems.clear();
    // Delete-on-close: closing a fill file removes it.
    for (HANDLE file : fillFiles)
        io.Close(file);
    fillFiles.clear();
}
