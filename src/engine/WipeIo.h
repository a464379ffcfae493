#pragma once
// Every file, volume and file-system call a wipe job makes goes through this
// one interface, so that tests can fail any call on purpose and simulate a
// volume. Each operation mirrors the Win32 call it is named after: the same
// arguments, the same result, and on failure the thread's last error set.
// Paths are the user's; an implementation makes the extended form itself.
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/HandleHolder.h"

class WipeIo : public HandleCloser {
public:
    virtual ~WipeIo() = default;

    // CreateFileW; INVALID_HANDLE_VALUE on failure.
    virtual HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                        DWORD flagsAndAttributes) = 0;
    // SetFilePointerEx from the beginning of the file.
    virtual bool Seek(HANDLE file, int64_t offset) = 0;
    virtual bool Read(HANDLE file, void* buffer, DWORD bytes, DWORD& done) = 0;
    virtual bool Write(HANDLE file, const void* buffer, DWORD bytes, DWORD& done) = 0;
    virtual bool Flush(HANDLE file) = 0;
    // GetFileSizeEx.
    virtual bool Size(HANDLE file, int64_t& size) = 0;
    // SetEndOfFile at the current file pointer.
    virtual bool SetEnd(HANDLE file) = 0;
    bool Close(HANDLE handle) override = 0;
    virtual bool Delete(const std::wstring& path) = 0;
    virtual bool RemoveDir(const std::wstring& path) = 0;
    // GetFileAttributesW; INVALID_FILE_ATTRIBUTES on failure.
    virtual DWORD Attributes(const std::wstring& path) = 0;

    // What a file is beyond its content: its identity and number of names,
    // its name, its times and its named data streams.
    // GetFileInformationByHandle.
    virtual bool FileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) = 0;
    // MoveFileExW without flags, within one folder: fails with
    // ERROR_ALREADY_EXISTS (or ERROR_FILE_EXISTS) when `to` is taken.
    virtual bool Rename(const std::wstring& from, const std::wstring& to) = 0;
    // SetFileTime with all three times.
    virtual bool SetTimes(HANDLE file, const FILETIME& creation, const FILETIME& access, const FILETIME& write) = 0;
    // The named data streams of a file or folder (FindFirstStreamW and
    // FindNextStreamW), each as ":name", to be opened as `path` + name; the
    // unnamed main stream is not among them. A volume whose file system keeps
    // no named streams has none; ERROR_HANDLE_EOF at the first stream (so
    // answers Wine, which does not implement the listing) reads as none,
    // never as a failure.
    virtual bool Streams(const std::wstring& path, std::vector<std::wstring>& names) = 0;

    // GetDiskFreeSpaceW of a root such as C:\.
    virtual bool DiskFreeSpace(const std::wstring& root, DWORD& sectorsPerCluster, DWORD& bytesPerSector,
                               DWORD& freeClusters, DWORD& totalClusters) = 0;
    // GetDiskFreeSpaceExW: free bytes for the caller, total bytes, free bytes of the volume.
    virtual bool DiskFreeSpaceEx(const std::wstring& root, uint64_t& callerFreeBytes, uint64_t& totalBytes,
                                 uint64_t& totalFreeBytes) = 0;
    // GetTempFileNameW; the number it returns, 0 on failure. `name` receives the full path.
    virtual UINT TempFileName(const std::wstring& directory, const std::wstring& prefix, UINT unique,
                              std::wstring& name) = 0;
    // CreateDirectoryW without security attributes.
    virtual bool CreateDir(const std::wstring& path) = 0;
    // SetFileAttributesW.
    virtual bool SetAttributes(const std::wstring& path, DWORD attributes) = 0;
    // The file system's name (NTFS, FAT32, ...) of a root, as GetVolumeInformationW gives it.
    virtual bool FileSystemName(const std::wstring& root, std::wstring& name) = 0;
    // DeviceIoControl without overlapped I/O: partition information, drive
    // geometry, dismount, volume bitmap, retrieval pointers, move file and
    // compression requests.
    virtual bool Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void* output,
                         DWORD outputSize, DWORD& returned) = 0;

    virtual DWORD LastError() = 0;
};

// The production implementation: each operation is the Win32 call itself.
class Win32WipeIo : public WipeIo {
public:
    HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flagsAndAttributes) override;
    bool Seek(HANDLE file, int64_t offset) override;
    bool Read(HANDLE file, void* buffer, DWORD bytes, DWORD& done) override;
    bool Write(HANDLE file, const void* buffer, DWORD bytes, DWORD& done) override;
    bool Flush(HANDLE file) override;
    bool Size(HANDLE file, int64_t& size) override;
    bool SetEnd(HANDLE file) override;
    bool Close(HANDLE handle) override;
    bool Delete(const std::wstring& path) override;
    bool RemoveDir(const std::wstring& path) override;
    DWORD Attributes(const std::wstring& path) override;
    bool FileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) override;
    bool Rename(const std::wstring& from, const std::wstring& to) override;
    bool SetTimes(HANDLE file, const FILETIME& creation, const FILETIME& access, const FILETIME& write) override;
    bool Streams(const std::wstring& path, std::vector<std::wstring>& names) override;
    bool DiskFreeSpace(const std::wstring& root, DWORD& sectorsPerCluster, DWORD& bytesPerSector,
                       DWORD& freeClusters, DWORD& totalClusters) override;
    bool DiskFreeSpaceEx(const std::wstring& root, uint64_t& callerFreeBytes, uint64_t& totalBytes,
                         uint64_t& totalFreeBytes) override;
    UINT TempFileName(const std::wstring& directory, const std::wstring& prefix, UINT unique,
                      std::wstring& name) override;
    bool CreateDir(const std::wstring& path) override;
    bool SetAttributes(const std::wstring& path, DWORD attributes) override;
    bool FileSystemName(const std::wstring& root, std::wstring& name) override;
    bool Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void* output,
                 DWORD outputSize, DWORD& returned) override;
    DWORD LastError() override;
};

// The process-wide production instance; it has no state.
WipeIo& SystemWipeIo();
