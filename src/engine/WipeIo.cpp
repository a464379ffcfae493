/*
 * Each WipeIo operation is forwarded to the matching Win32 call, and its BOOL is turned into bool,
 * so the thread's last error stays as that call set it. Operations on file paths pass them through
 * ExtendedPath first, while volume queries (free space, temporary names, file-system name) pass
 * the root unchanged. Streams is the one method with logic of its own: it keeps only named data
 * streams and decides when a failed listing means the target simply has none. SystemWipeIo hands
 * out one function-local instance.
 */
#include "engine/WipeIo.h"

#include "platform/LongPath.h"

HANDLE Win32WipeIo::Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                         DWORD flagsAndAttributes)
{
    return CreateFileW(ExtendedPath(path).c_str(), access, share, nullptr, disposition, flagsAndAttributes,
                       nullptr);
}

bool Win32WipeIo::Seek(HANDLE file, int64_t offset)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    // No new position is asked for; callers learn only whether the seek succeeded.
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

bool Win32WipeIo::Read(HANDLE file, void* buffer, DWORD bytes, DWORD& done)
{
    // `done` starts at 0 so that it holds a defined count whatever the call's outcome.
    done = 0;
    return ReadFile(file, buffer, bytes, &done, nullptr) != 0;
}

bool Win32WipeIo::Write(HANDLE file, const void* buffer, DWORD bytes, DWORD& done)
{
    done = 0;
    return WriteFile(file, buffer, bytes, &done, nullptr) != 0;
}

bool Win32WipeIo::Flush(HANDLE file)
{
    return FlushFileBuffers(file) != 0;
}

bool Win32WipeIo::Size(HANDLE file, int64_t& size)
{
    // `size` is written only on success; on failure the caller's value is left untouched.
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(file, &value))
        return false;
    size = value.QuadPart;
    return true;
}

bool Win32WipeIo::SetEnd(HANDLE file)
{
    return SetEndOfFile(file) != 0;
}

bool Win32WipeIo::Close(HANDLE handle)
{
    return CloseHandle(handle) != 0;
}

bool Win32WipeIo::Delete(const std::wstring& path)
{
    return DeleteFileW(ExtendedPath(path).c_str()) != 0;
}

bool Win32WipeIo::RemoveDir(const std::wstring& path)
{
    return RemoveDirectoryW(ExtendedPath(path).c_str()) != 0;
}

DWORD Win32WipeIo::Attributes(const std::wstring& path)
{
    return GetFileAttributesW(ExtendedPath(path).c_str());
}

bool Win32WipeIo::FileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION& information)
{
    return GetFileInformationByHandle(file, &information) != 0;
}

bool Win32WipeIo::Rename(const std::wstring& from, const std::wstring& to)
{
    // With flags 0 there is no MOVEFILE_REPLACE_EXISTING, so an existing `to` makes the call fail
    // instead of being overwritten.
    return MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(), 0) != 0;
}

bool Win32WipeIo::SetTimes(HANDLE file, const FILETIME& creation, const FILETIME& access, const FILETIME& write)
{
    return SetFileTime(file, &creation, &access, &write) != 0;
}

bool Win32WipeIo::Streams(const std::wstring& path, std::vector<std::wstring>& names)
{
    // Clearing `names` first means that on every return, failures included, it holds only this
    // call's streams.
    names.clear();
    WIN32_FIND_STREAM_DATA data{};
    // Only this first call takes the path; FindNextStreamW continues from the handle.
    HANDLE find = FindFirstStreamW(ExtendedPath(path).c_str(), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // No stream at all (a folder without named streams, or Wine), or a
        // file system that keeps none and so cannot list them (FAT, exFAT).
        DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF)
            return true;
        wchar_t volume[MAX_PATH + 1] = {};
        DWORD flags = 0;
        // The target counts as having no streams only when the error is one that a file system
        // without stream support gives and the volume's flags confirm that FILE_NAMED_STREAMS is
        // absent. If either volume query fails, the call returns false.
        bool withoutStreams = (error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
                               error == ERROR_NOT_SUPPORTED) &&
                              GetVolumePathNameW(path.c_str(), volume, MAX_PATH) &&
                              GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
                              !(flags & FILE_NAMED_STREAMS);
        // The listing's own error is restored whether the result is true or false, so the volume
        // queries' errors never reach the caller.
        SetLastError(error);
        return withoutStreams;
    }
    const std::wstring type = L":$DATA";
    do {
        // ":name:$DATA"; the main stream is "::$DATA".
        std::wstring name = data.cStreamName;
        // For example, ":log:$DATA" has 10 characters, ends in ":$DATA" and is longer than 7, so
        // ":log" is kept. "::$DATA" has exactly 7 and is dropped, as is any stream whose type is
        // not $DATA.
        if (name.size() > type.size() + 1 && name.compare(name.size() - type.size(), type.size(), type) == 0)
            names.push_back(name.substr(0, name.size() - type.size()));
    } while (FindNextStreamW(find, &data));
    // The loop ends when FindNextStreamW fails. Its error is saved before FindClose can change it,
    // and only ERROR_HANDLE_EOF, the normal end of the list, counts as success.
    DWORD error = GetLastError();
    FindClose(find);
    SetLastError(error);
    return error == ERROR_HANDLE_EOF;
}

bool Win32WipeIo::DiskFreeSpace(const std::wstring& root, DWORD& sectorsPerCluster, DWORD& bytesPerSector,
                                DWORD& freeClusters, DWORD& totalClusters)
{
    return GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                             &totalClusters) != 0;
}

bool Win32WipeIo::DiskFreeSpaceEx(const std::wstring& root, uint64_t& callerFreeBytes, uint64_t& totalBytes,
                                  uint64_t& totalFreeBytes)
{
    ULARGE_INTEGER callerFree{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &callerFree, &total, &totalFree))
        return false;
    callerFreeBytes = callerFree.QuadPart;
    totalBytes = total.QuadPart;
    totalFreeBytes = totalFree.QuadPart;
    return true;
}

UINT Win32WipeIo::TempFileName(const std::wstring& directory, const std::wstring& prefix, UINT unique,
                               std::wstring& name)
{
    wchar_t buffer[MAX_PATH] = {};
    // With `unique` nonzero the call only forms the name and does not create the file; with 0 it
    // creates an empty file under the name.
    UINT result = GetTempFileNameW(directory.c_str(), prefix.c_str(), unique, buffer);
    // On failure `name` becomes empty, so no stale path survives.
    name = result != 0 ? buffer : L"";
    return result;
}

bool Win32WipeIo::CreateDir(const std::wstring& path)
{
    return CreateDirectoryW(ExtendedPath(path).c_str(), nullptr) != 0;
}

bool Win32WipeIo::SetAttributes(const std::wstring& path, DWORD attributes)
{
    return SetFileAttributesW(ExtendedPath(path).c_str(), attributes) != 0;
}

bool Win32WipeIo::FileSystemName(const std::wstring& root, std::wstring& name)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // Only the file-system name is asked for; the other volume details are skipped with null
    // pointers.
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, buffer, MAX_PATH + 1))
        return false;
    name = buffer;
    return true;
}

bool Win32WipeIo::Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void* output,
                          DWORD outputSize, DWORD& returned)
{
    // `returned` is zeroed so that a failed request reports no bytes. The const_cast only meets
    // DeviceIoControl's non-const input parameter.
    returned = 0;
    return DeviceIoControl(device, code, const_cast<void*>(input), inputSize, output, outputSize, &returned,
                           nullptr) != 0;
}

DWORD Win32WipeIo::LastError()
{
    return GetLastError();
}

WipeIo& SystemWipeIo()
{
    // It is constructed on the first call and shared by every caller for the rest of the process.
    static Win32WipeIo io;
    return io;
}
