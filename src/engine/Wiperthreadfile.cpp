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
    // to was not selected, and only the link (no data of its own) is removed.
    DWORD attributes = io.Attributes(info.Path);
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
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
            // The file may have grown since it was listed; every byte it holds now
            // is wiped, and the job's totals grow with it.
            int64_t size = static_cast<int64_t>(info.Size);
            int64_t current = 0;
            if (io.Size(targetHandle, current) && current > size) {
                int64_t added = ((current + unitSize - 1) / unitSize - (size + unitSize - 1) / unitSize) *
                                unitSize * state.RoundCount;
                state.TotalWrite.Total += added * wiper->WritePassCount();
                state.TotalRead.Total += added * wiper->VerifyPassCount();
                size = current;
            }
            int64_t units = (size + unitSize - 1) / unitSize;
            for (state.RoundIndex = 0; state.RoundIndex < state.RoundCount; ++state.RoundIndex) {
                if (!WipeRound(units) || CheckCancelled()) {
                    complete = false;
                    break;
                }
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
    state.State = StateDeleting;
    ReportProgress();
    if (io.Delete(info.Path)) {
        NameRemoved();
        PostTargetDeleted(state.TargetIndex);
        state.FileDeletions += 1;
    } else {
        DWORD error = io.LastError();
        PostSystemError(L"Log.FileDeleteError", error);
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
    if (io.Delete(info.Path))
        NameRemoved();
    else
        PostSystemError(L"Log.NameDeleteError", io.LastError());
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
    if (io.RemoveDir(info.Path)) {
        PostTargetDeleted(state.TargetIndex);
        state.DirDeletions += 1;
    } else {
        DWORD error = io.LastError();
        PostSystemError(L"Log.DirDeleteError", error);
        state.FailedCount += 1;
        info.Success = 0;
    }
}
