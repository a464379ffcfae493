// The free-space job: every free run of the volume is covered by a hidden
// temporary file that the file system moves exactly onto it, and that file is
// wiped and deleted, so that no existing file is touched. Where the volume
// cannot place files, it is filled instead (Wiperthreadfill.cpp); either
// way the file records are reused while the volume is full.
#include <algorithm>
#include <cstdint>
#include <string>
#include "platform/HandleHolder.h"
#include "platform/SizeText.h"
#include "platform/SystemError.h"
#include "engine/VolumeBitmap.h"
#include "engine/VolumeControl.h"
#include "engine/Wiperthread.h"

namespace {
// Enough for 127 extents; a file in more pieces than that is not in place anyway.
constexpr DWORD kRetrievalBufferSize = 2048;
// Moves refused before any has landed, after which placement counts as
// refused for the whole volume (a handle without the right to move, say).
constexpr int32_t kRefusalsBeforeFill = 64;
// More data than any file record holds (they are 1 or 4 KiB).
constexpr int64_t kLargerThanARecord = 4096;

// A move the file system refuses because of where it was asked to go: the
// clusters are in use, reserved, or not there. Anything else means moving
// cannot work at all.
bool IsPlacementConflict(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_PARAMETER;
}

// Moving is not something this volume does at all.
bool IsUnsupported(DWORD error)
{
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}
}  // namespace

void WiperThread::WipeFreeSpace()
{
    state.State = StateWiping;
    state.Coverage = {};
    state.RecordsReused = 0;
    state.Way = WayUndecided;
    FileInfo& info = *fileList.At(state.TargetIndex);
    const std::wstring root = info.Path;
    const std::wstring device = L"\\\\.\\" + root.substr(0, 2);
    int32_t clusterSize = 0;
    int64_t totalClusters = 0, freeClusters = 0;
    if (!GetVolumeSpace(root, clusterSize, totalClusters, freeClusters)) {
        state.FailedCount += 1;
        info.Success = 0;
        return;
    }
    // Coverage is measured against what was free when the job began.
    const int64_t freeBytes = freeClusters * clusterSize;
    state.Coverage.Total = freeBytes;
    state.TargetWrite.Total = freeBytes * state.RoundCount * wiper->WritePassCount();
    state.TargetRead.Total = freeBytes * state.RoundCount * wiper->VerifyPassCount();
    unitSize = clusterSize;
    leftTempFiles.clear();
    leftTempFolders.clear();
    std::wstring fileSystem;
    // NTFS keeps small files and names in file records, which outlive a plain delete.
    const bool hasRecords = io.FileSystemName(root, fileSystem) &&
                            CompareStringOrdinal(fileSystem.c_str(), -1, L"NTFS", -1, TRUE) == CSTR_EQUAL;

    PlacementState placement;
    const wchar_t* reasonKey = nullptr;
    DWORD reason = ERROR_SUCCESS;
    Placement placed = PlaceFreeRuns(root, device, totalClusters, placement, reasonKey, reason);
    bool failed = placed == Placement::Failed;
    // Clusters placement could not reach are covered by a fill that writes
    // every pass; after a complete placement the fill only makes the volume
    // full for the record phase.
    const bool writeFill = placed == Placement::Unavailable || placement.skippedClusters != 0;
    if (placed == Placement::Unavailable) {
        state.Way = WayFill;
        TextVariables variables;
        AddSystemError(variables, reason);
        PostLog(kLogCategoryInfo, reasonKey, variables);
    } else if (placed == Placement::Done) {
        state.Way = WayPlacement;
        PostLog(kLogCategoryInfo, L"Log.FreeSpacePlacement", {});
    }
    if (writeFill && placement.placedClusters != 0) {
        // What placement wiped is free again and written once more.
        uint64_t callerFree = 0, total = 0, totalFree = 0;
        if (io.DiskFreeSpaceEx(root, callerFree, total, totalFree)) {
            int64_t again = static_cast<int64_t>(totalFree) * state.RoundCount;
            state.TargetWrite.Total += again * wiper->WritePassCount();
            state.TargetRead.Total += again * wiper->VerifyPassCount();
        }
    }

    int64_t filledBytes = 0;
    DWORD recordError = ERROR_SUCCESS;
    if (!failed && !CheckCancelled()) {
        // Made while the root still has room for its name.
        std::wstring folder = MakeRecordFolder(root, recordError);
        failed = !FillVolume(root, writeFill, filledBytes);
        // Only while the volume is full: the record area cannot grow then.
        if (!failed && !CheckCancelled() && !folder.empty())
            failed = !ReuseRecords(folder, recordError);
    }
    RemoveTemporaryItems();
    RemoveLeftTempFiles();
    ReportTrim();

    const bool cancelled = CheckCancelled();
    int64_t covered = placement.placedClusters * clusterSize;
    if (writeFill)
        covered = std::max(covered, filledBytes);
    state.Coverage.Current = covered;
    const bool fullCoverage = covered >= freeBytes;
    const bool recordsMissing = hasRecords && state.RecordsReused == 0;
    // Clusters that could not be covered are not wiped: the log says how many.
    const bool skippedShown = placement.skippedClusters != 0 && !fullCoverage && !cancelled;
    if (skippedShown)
        PostLog(kLogCategoryError, L"Log.FreeSpaceClustersSkipped",
                {{L"ClusterCount", std::to_wstring(placement.skippedClusters)}});
    TextVariables coverage{{L"CoverageCurrent", std::to_wstring(covered)},
                           {L"CoverageCurrentK", FormatSizeKB(covered)},
                           {L"CoverageTotal", std::to_wstring(freeBytes)},
                           {L"CoverageTotalK", FormatSizeKB(freeBytes)},
                           {L"CoveragePercent", std::to_wstring(CoveragePercent(state.Coverage))},
                           {L"RecordsReused", std::to_wstring(state.RecordsReused)}};
    // An error of its own only where nothing else says why coverage fell short.
    PostLog(fullCoverage || cancelled || failed || skippedShown ? kLogCategoryInfo : kLogCategoryError,
            L"Log.FreeSpaceCoverage",
            coverage);
    if (recordsMissing && !cancelled && !failed) {
        TextVariables variables;
        AddSystemError(variables, recordError);
        PostLog(kLogCategoryError, L"Log.FreeSpaceNoRecordsReused", variables);
    }
    if (failed || cancelled || !fullCoverage || recordsMissing) {
        state.PartialCount += 1;
        info.Success = 0;
    } else {
        PostTargetDeleted(state.TargetIndex);
    }
}

WiperThread::Placement WiperThread::PlaceFreeRuns(const std::wstring& root, const std::wstring& device,
                                                  int64_t totalClusters, PlacementState& placement,
                                                  const wchar_t*& reasonKey, DWORD& reason)
{
    // Read access is enough for the bitmap and move requests; the volume
    // itself is never written. Without it (no administrator rights, a
    // network drive) placement is unavailable.
    targetHandle = io.Open(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING);
    if (targetHandle == INVALID_HANDLE_VALUE) {
        reasonKey = L"Log.FreeSpaceFillNoVolume";
        reason = io.LastError();
        return Placement::Unavailable;
    }
    HandleHolder holder(targetHandle, io);
    bitmapRounding = 8;
    ExtentArray extents;
    for (int64_t cluster = 0; cluster < totalClusters; cluster += kAnalysisWindow) {
        if (CheckCancelled())
            return Placement::Cancelled;
        int64_t freeCount = 0;
        DWORD error = ERROR_SUCCESS;
        if (!AnalyzeVolume(extents, freeCount, cluster + kAnalysisWindow, cluster, error)) {
            reasonKey = L"Log.FreeSpaceFillNoBitmap";
            reason = error;
            return Placement::Unavailable;
        }
        if (freeCount != 0) {
            Placement result = WipeExtents(root, extents, placement, reasonKey, reason);
            if (result != Placement::Done)
                return result;
        }
        ReportProgress();
    }
    return CheckCancelled() ? Placement::Cancelled : Placement::Done;
}

WiperThread::Placement WiperThread::WipeExtents(const std::wstring& root, ExtentArray& extents,
                                                PlacementState& placement, const wchar_t*& reasonKey, DWORD& reason)
{
    size_t index = 0;
    while (index < extents.Count()) {
        if (CheckCancelled())
            return Placement::Cancelled;
        HANDLE file = CreateTempFile(root, extents[index].Clusters);
        if (file == INVALID_HANDLE_VALUE)
            return Placement::Failed;
        // Closing the file deletes it, on every way out of this attempt.
        HandleHolder holder(file, io);
        DWORD error = ERROR_SUCCESS;
        int code = MoveTempFile(file, extents[index], error);
        const bool none = placement.placedClusters == 0;
        if (code == MoveLocationUnknown || code == MoveFailed) {
            // Before anything has landed, a volume that cannot move or locate
            // files is one without placement; later it is a failure.
            if (none && (code == MoveLocationUnknown || IsUnsupported(error))) {
                reasonKey = L"Log.FreeSpaceFillNoMoves";
                reason = error;
                return Placement::Unavailable;
            }
            PostSystemError(code == MoveLocationUnknown ? L"Log.GetTempFileLocationError" : L"Log.MoveTempFileError",
                            error);
            return Placement::Failed;
        }
        if (code != MovePlaced) {
            // Refused clusters (in use, or reserved by the system) are expected
            // and not logged; other refusals are, once placement is known to work.
            if (code == MoveRefused && error != ERROR_ACCESS_DENIED) {
                if (!none)
                    PostSystemError(L"Log.MoveTempFileError", error);
                else if (placement.heldError == ERROR_SUCCESS)
                    placement.heldError = error;
                else
                    placement.heldRepeats += 1;
            }
            if (none && ++placement.refusals >= kRefusalsBeforeFill) {
                reasonKey = L"Log.FreeSpaceFillNoMoves";
                reason = placement.heldError != ERROR_SUCCESS ? placement.heldError : error;
                if (reason == ERROR_SUCCESS)
                    reason = ERROR_ACCESS_DENIED;
                return Placement::Unavailable;
            }
            Extent& run = extents[index];
            if (run.Clusters > 1) {
                int64_t half = run.Clusters / 2;
                Extent rest{run.StartCluster + half, run.Clusters - half};
                run.Clusters = half;
                extents.InsertAfter(index, rest);
            } else {
                placement.skippedClusters += 1;
                ++index;
            }
            continue;
        }
        if (none && placement.heldError != ERROR_SUCCESS) {
            PostSystemError(L"Log.MoveTempFileError", placement.heldError);
            repeatedErrors += placement.heldRepeats;
            placement.heldError = ERROR_SUCCESS;
        }
        if (!WipeTempFile(file, extents[index]))
            return CheckCancelled() ? Placement::Cancelled : Placement::Failed;
        TrimTempFile(file, extents[index].Clusters * unitSize);
        placement.placedClusters += extents[index].Clusters;
        ++index;
    }
    return Placement::Done;
}

bool WiperThread::GetVolumeSpace(const std::wstring& root, int32_t& clusterSize, int64_t& totalClusters,
                                 int64_t& freeClusters)
{
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeCount = 0, totalCount = 0;
    uint64_t callerFreeBytes = 0, totalBytes = 0, totalFreeBytes = 0;
    if (!io.DiskFreeSpace(root, sectorsPerCluster, bytesPerSector, freeCount, totalCount) ||
        !io.DiskFreeSpaceEx(root, callerFreeBytes, totalBytes, totalFreeBytes)) {
        PostSystemError(L"Log.DriveGetSpaceError", io.LastError());
        return false;
    }
    uint64_t size = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    // A volume without a cluster size cannot be addressed (no medium, say).
    if (size == 0 || size > INT32_MAX) {
        PostSystemError(L"Log.DriveGetSpaceError", ERROR_NOT_READY);
        return false;
    }
    clusterSize = static_cast<int32_t>(size);
    totalClusters = static_cast<int64_t>(totalBytes / size);
    freeClusters = static_cast<int64_t>(totalFreeBytes / size);
    return true;
}

bool WiperThread::AnalyzeVolume(ExtentArray& extents, int64_t& freeCount, int64_t endCluster, int64_t startCluster,
                                DWORD& error)
{
    // What a reply taught about the system's rounding serves the later windows too.
    VolumeBitmapBuffer buffer{[this](DWORD size) { return GetScratchBuffer(size); }, bitmapRounding};
    bool scanned = ScanVolumeBitmap(io, targetHandle, buffer, startCluster, endCluster, extents, freeCount, error);
    bitmapRounding = buffer.rounding;
    return scanned;
}

HANDLE WiperThread::CreateTempFile(const std::wstring& root, int64_t clusters, bool quietWhenFull, bool* full)
{
    // A volume without room is where a fill ends; anything else is logged.
    auto report = [&](const wchar_t* key, DWORD error) {
        if (quietWhenFull && IsDiskFull(error)) {
            *full = true;
            return;
        }
        PostSystemError(key, error);
    };
    std::wstring name;
    if (io.TempFileName(root, L"VQ", 0, name) == 0) {
        report(L"Log.MakeTempFileNameError", io.LastError());
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = io.Open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                          FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = io.LastError();
        report(L"Log.CreateTempFileError", error);
        // The empty file that naming created is ours; leave nothing behind.
        if (!io.Delete(name))
            leftTempFiles.push_back(name);
        return INVALID_HANDLE_VALUE;
    }
    HandleHolder holder(file, io);
    // File systems without compression (FAT) refuse the request as such;
    // some (network drives, Wine's) answer that they do not support it.
    if (!SetFileCompression(io, file, COMPRESSION_FORMAT_NONE) && io.LastError() != ERROR_INVALID_FUNCTION &&
        io.LastError() != ERROR_NOT_SUPPORTED) {
        PostSystemError(L"Log.DisableTempFileCompressionError", io.LastError());
        return INVALID_HANDLE_VALUE;
    }
    // Data small enough for the file record would stay there (NTFS), with no
    // cluster to place or to cover; a file once larger keeps its clusters.
    if (clusters * unitSize < kLargerThanARecord && io.Seek(file, kLargerThanARecord))
        io.SetEnd(file);  // without room for it, the file is sized as asked all the same
    if (!io.Seek(file, clusters * unitSize)) {
        report(L"Log.SetTempFileSizeError", io.LastError());
        return INVALID_HANDLE_VALUE;
    }
    if (!io.SetEnd(file)) {
        report(L"Log.TruncateTempFileError", io.LastError());
        return INVALID_HANDLE_VALUE;
    }
    HANDLE result = file;
    file = INVALID_HANDLE_VALUE;  // the caller owns it now
    return result;
}

bool WiperThread::LocateTempFile(HANDLE file, bool& single, Extent& location)
{
    alignas(8) uint8_t buffer[kRetrievalBufferSize];
    auto* pointers = reinterpret_cast<RETRIEVAL_POINTERS_BUFFER*>(buffer);
    bool more = false;
    if (!GetRetrievalPointers(io, file, pointers, sizeof(buffer), more))
        return false;
    // More pieces than the buffer holds is an answer too: not in one piece.
    single = !more && pointers->ExtentCount == 1;
    if (single)
        location = {pointers->Extents[0].Lcn.QuadPart,
                    pointers->Extents[0].NextVcn.QuadPart - pointers->StartingVcn.QuadPart};
    return true;
}

int WiperThread::MoveTempFile(HANDLE file, const Extent& extent, DWORD& error)
{
    bool single = false;
    Extent location;
    if (!LocateTempFile(file, single, location)) {
        error = io.LastError();
        return MoveLocationUnknown;
    }
    if (single && location.StartCluster == extent.StartCluster)
        return MovePlaced;
    if (!MoveFileClusters(io, targetHandle, file, 0, extent.StartCluster, static_cast<DWORD>(extent.Clusters))) {
        error = io.LastError();
        return IsPlacementConflict(error) ? MoveRefused : MoveFailed;
    }
    if (!LocateTempFile(file, single, location)) {
        error = io.LastError();
        return MoveLocationUnknown;
    }
    if (!single || location.StartCluster != extent.StartCluster)
        return MoveMisplaced;
    if (location.Clusters != extent.Clusters)
        return MoveWrongLength;
    return MovePlaced;
}

bool WiperThread::WipeTempFile(HANDLE file, const Extent& extent)
{
    // Rounds run per run of clusters; error offsets are positions on the volume.
    for (state.RoundIndex = 0; state.RoundIndex < state.RoundCount; ++state.RoundIndex)
        if (!RunRound(file, extent.Clusters, BlockUnits(64), extent.StartCluster * unitSize))
            return false;
    ShowLastPass();
    return true;
}

void WiperThread::RemoveLeftTempFiles()
{
    for (const std::wstring& name : leftTempFiles) {
        if (io.Delete(name))
            continue;
        TextVariables variables;
        AddSystemError(variables, io.LastError());
        variables[L"FileName"] = name;
        PostLog(kLogCategoryError, L"Log.TempFileDeleteError", variables);
    }
    leftTempFiles.clear();
    // Inner folders come first (RemoveTemporaryItems keeps that order).
    for (const std::wstring& folder : leftTempFolders) {
        if (io.RemoveDir(folder))
            continue;
        TextVariables variables;
        AddSystemError(variables, io.LastError());
        variables[L"FolderName"] = folder;
        PostLog(kLogCategoryError, L"Log.TempFolderDeleteError", variables);
    }
    leftTempFolders.clear();
}

void WiperThread::TrimTempFile(HANDLE file, int64_t bytes)
{
    if (trimSupport < 0) {
        bool supported = false;
        trimSupport = QueryTrimSupport(io, targetHandle, supported) && supported ? 1 : 0;
    }
    if (trimSupport == 0)
        return;
    if (TrimFileRange(io, file, 0, static_cast<uint64_t>(bytes))) {
        trimmedBytes += bytes;
        return;
    }
    // The wipe stands without it; the drive is not asked again during this target.
    trimSupport = 0;
    TextVariables variables;
    AddSystemError(variables, io.LastError());
    PostLog(kLogCategoryInfo, L"Log.FreeSpaceTrimFailed", variables);
}

void WiperThread::ReportTrim()
{
    if (trimmedBytes > 0)
        PostLog(kLogCategoryInfo, L"Log.FreeSpaceTrimmed", {{L"TrimmedSize", std::to_wstring(trimmedBytes)}});
    trimSupport = -1;
    trimmedBytes = 0;
}
