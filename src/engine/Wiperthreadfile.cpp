// The target operations of a file job: wipe and delete a file, remove a directory.
#include "platform/HandleHolder.h"
#include "platform/LongPath.h"
#include "engine/Wiperthread.h"

void WiperThread::WipeFile()
{
    state.State = StateWiping;
    FileInfo& info = *fileList.At(state.TargetIndex);
    // Exclusive, unbuffered and write-through, so that every pass reaches the
    // medium. Attributes are left alone: a read-only file fails here. Some
    // systems (Wine run by root) would open it anyway, so it is refused first.
    // A symbolic link is opened as itself, never followed: the file it points
    // to was not selected, and only the link (no data of its own) is removed;
    // for the same reason its streams are not looked for.
    // Unless it is known not to be a link, even its streams are left alone.
    DWORD attributes = io.Attributes(info.Path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        PostSystemError(L"Log.FileOpenError", io.LastError());
        state.FailedCount += 1;
        info.Success = 0;
        return;
    }
    bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    // Listed before the file is opened: listing needs no access the open would deny.
    // A file that is gone is reported by the open, as ever.
    std::vector<std::wstring> streamNames;
    if (!readOnly && !link && !ListStreams(info.Path, streamNames, true)) {
        state.FailedCount += 1;
        info.Success = 0;
        return;
    }
    if (!readOnly)
        targetHandle = io.Open(info.Path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                               FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING | FILE_FLAG_OPEN_REPARSE_POINT);
    if (readOnly || targetHandle == INVALID_HANDLE_VALUE) {
        DWORD error = readOnly ? DWORD(ERROR_ACCESS_DENIED) : io.LastError();
        PostSystemError(L"Log.FileOpenError", error);
        state.FailedCount += 1;
        info.Success = 0;
        return;
    }
    bool complete = true;
    LinkDecision decision = LinkDecision::Wipe;
    DWORD links = 1;
    {
        HandleHolder holder(targetHandle, io);
        // Without knowing its names, overwriting could reach a file the user did not select.
        BY_HANDLE_FILE_INFORMATION information{};
        if (!io.FileInformation(targetHandle, information)) {
            PostSystemError(L"Log.FileOpenError", io.LastError());
            state.FailedCount += 1;
            info.Success = 0;
            return;
        }
        links = information.nNumberOfLinks;
        decision = DecideLinks(information);
        if (decision == LinkDecision::Wipe) {
            StreamSet streams(io);
            if (!OpenStreams(info.Path, streamNames, streams)) {
                complete = false;
            } else {
                // The file may have grown since it was listed; every byte it holds
                // now is wiped, and the job's totals grow with it.
                int64_t size = static_cast<int64_t>(info.Size);
                int64_t current = 0;
                if (io.Size(targetHandle, current) && current > size) {
                    int64_t added = ((current + unitSize - 1) / unitSize - (size + unitSize - 1) / unitSize) *
                                    unitSize * state.RoundCount;
                    state.TotalWrite.Total += added * wiper->WritePassCount();
                    state.TotalRead.Total += added * wiper->VerifyPassCount();
                    size = current;
                }
                complete = WipeContents(streams, targetHandle, (size + unitSize - 1) / unitSize);
                if (complete && !CheckCancelled())
                    ClearSizeAndTimes(streams, targetHandle);
            }
            if (complete && links > 1)
                wipedContents.insert({information.dwVolumeSerialNumber,
                                      (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow});
        }
    }
    if (decision == LinkDecision::KeepContent) {
        RemoveKeptName(info, links);
        return;
    }
    if (decision == LinkDecision::AlreadyWiped) {
        // Its content was overwritten under another of its names: nothing is written here.
        int64_t bytes = static_cast<int64_t>((info.Size + unitSize - 1) / unitSize) * unitSize * state.RoundCount;
        state.TotalWrite.Total -= bytes * wiper->WritePassCount();
        state.TotalRead.Total -= bytes * wiper->VerifyPassCount();
    }
    // A cancel that arrived after the last pass still keeps the file: it is
    // deleted only while the user has not said stop.
    if (!complete || CheckCancelled()) {
        state.PartialCount += 1;
        info.Success = 0;
        return;
    }
    // The file system may have put the passes elsewhere than the earlier data.
    if (decision == LinkDecision::Wipe && (attributes & FILE_ATTRIBUTE_COMPRESSED))
        PostWarning(L"Log.CompressedFileWarning");
    if (decision == LinkDecision::Wipe && (attributes & FILE_ATTRIBUTE_ENCRYPTED))
        PostWarning(L"Log.EncryptedFileWarning");
    state.State = StateDeleting;
    ReportProgress();
    if (HideAndRemove(info.Path, false, L"Log.FileDeleteError") == RemoveResult::Removed) {
        NameRemoved();
        PostTargetDeleted(state.TargetIndex);
        state.FileDeletions += 1;
    } else {
        state.PartialCount += 1;
        info.Success = 0;
    }
}

WiperThread::LinkDecision WiperThread::DecideLinks(const BY_HANDLE_FILE_INFORMATION& information)
{
    const FileIdentity identity{information.dwVolumeSerialNumber,
                                (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    // Once overwritten under one name, the names left of it are only removed.
    if (wipedContents.count(identity))
        return LinkDecision::AlreadyWiped;
    if (information.nNumberOfLinks <= 1)
        return LinkDecision::Wipe;
    if (targetIdentities.empty())
        ReadTargetIdentities();
    targetIdentities[state.TargetIndex] = identity;
    // Distinct names: a path listed twice is still one name.
    std::set<std::wstring> names;
    for (size_t index = 0; index < targetIdentities.size(); ++index)
        if (targetIdentities[index] == identity) {
            std::wstring name = ExtendedPath(fileList.At(static_cast<int32_t>(index))->Path);
            CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
            names.insert(name);
        }
    return names.size() < information.nNumberOfLinks ? LinkDecision::KeepContent : LinkDecision::Wipe;
}

void WiperThread::ReadTargetIdentities()
{
    targetIdentities.assign(static_cast<size_t>(state.TargetCount), std::nullopt);
    for (int32_t index = 0; index < state.TargetCount; ++index) {
        const FileInfo& target = *fileList.At(index);
        if (!target.IsFile || index == state.TargetIndex)
            continue;
        // Attributes alone: allowed whoever holds the file open, and changes nothing.
        HANDLE file = io.Open(target.Path, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT);
        if (file == INVALID_HANDLE_VALUE)
            continue;  // a name that is gone holds nothing
        BY_HANDLE_FILE_INFORMATION information{};
        if (io.FileInformation(file, information))
            targetIdentities[index] = FileIdentity{
                information.dwVolumeSerialNumber,
                (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
        io.Close(file);
    }
}

void WiperThread::NameRemoved()
{
    if (!targetIdentities.empty())
        targetIdentities[state.TargetIndex].reset();
}

void WiperThread::RemoveKeptName(FileInfo& info, DWORD links)
{
    state.State = StateDeleting;
    ReportProgress();
    PostLog(kLogCategoryError, L"Log.HardLinkKept", {{L"LinkCount", std::to_wstring(links)}});
    // Only the name goes: size and times belong to the file its other names keep.
    if (!CheckCancelled() && HideAndRemove(info.Path, false, L"Log.NameDeleteError") == RemoveResult::Removed)
        NameRemoved();
    state.PartialCount += 1;
    info.Success = 0;
}

void WiperThread::DeleteDirectory()
{
    state.State = StateDeleting;
    state.RoundIndex = state.RoundCount;
    state.PassIndex = 0;
    state.TargetWrite = {};
    state.TargetRead = {};
    ReportProgress();
    FileInfo& info = *fileList.At(state.TargetIndex);
    // A folder link is removed as itself; nothing of or behind it is read or
    // changed. One that cannot be examined might be a link: it stays.
    DWORD attributes = io.Attributes(info.Path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        PostSystemError(L"Log.DirDeleteError", io.LastError());
        state.FailedCount += 1;
        info.Success = 0;
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::vector<std::wstring> streamNames;
        if (!ListStreams(info.Path, streamNames, false)) {
            state.FailedCount += 1;
            info.Success = 0;
            return;
        }
        bool complete = true;
        if (!streamNames.empty()) {
            StreamSet streams(io);
            state.State = StateWiping;
            complete = OpenStreams(info.Path, streamNames, streams) &&
                       WipeContents(streams, INVALID_HANDLE_VALUE, 0) && !CheckCancelled();
            if (complete)
                ClearSizeAndTimes(streams, INVALID_HANDLE_VALUE);
            state.State = StateDeleting;
        }
        if (!complete) {
            state.PartialCount += 1;
            info.Success = 0;
            return;
        }
        ClearFolderTimes(info.Path);
    }
    switch (HideAndRemove(info.Path, true, L"Log.DirDeleteError")) {
    case RemoveResult::Removed:
        PostTargetDeleted(state.TargetIndex);
        state.DirDeletions += 1;
        break;
    case RemoveResult::Failed:
        state.FailedCount += 1;
        info.Success = 0;
        break;
    case RemoveResult::Cancelled:
        state.PartialCount += 1;
        info.Success = 0;
        break;
    }
}
