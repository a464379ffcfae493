#pragma once
// Everything the program asks the system about volumes and the devices under
// them: which volume a path lies on, what a drive is called and holds, what
// kind of device it is, and where Windows keeps its own files. Each operation
// is the Win32 call it is named after; tests derive and answer every one, as
// Wine answers few of them the way Windows does.
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// What a storage device says about itself (IOCTL_STORAGE_QUERY_PROPERTY).
struct StorageFacts {
    std::wstring vendor{};  // as the device names itself, blanks trimmed; often empty
    std::wstring product{};
    bool removableMedia = false;
    int32_t busType = 0;   // a STORAGE_BUS_TYPE value; 0 when unknown
    int8_t seekPenalty = -1;  // 1 the device seeks (a disk that turns), 0 it does not, -1 unknown
    int8_t trim = -1;         // 1 trim supported, 0 not, -1 unknown
    std::wstring serialNumber{};  // blanks trimmed; often empty
};

// The device's vendor and product as one name, the vendor once.
std::wstring DeviceModel(const StorageFacts& facts);

// A device that does not seek, or one that supports trim: flash memory that
// moves what is written and keeps spare cells.
bool IsSolidState(const StorageFacts& facts);

class VolumeQueries {
public:
    virtual ~VolumeQueries() = default;

    // GetVolumePathNameW: the mount point ("C:\", "D:\Mount\Data\") of the
    // volume `path` lies on; empty on failure.
    virtual std::wstring VolumePathName(const std::wstring& path);
    // GetVolumeNameForVolumeMountPointW: "\\?\Volume{...}\"; empty on failure.
    virtual std::wstring VolumeGuidPath(const std::wstring& mountPoint);
    // GetFinalPathNameByHandleW: the path as the file system resolves it
    // (subst letters, junctions and mounted folders on the way followed; the
    // last name itself not, when it is a link). Without "\\?\"; empty when the
    // item cannot be opened.
    virtual std::wstring FinalPath(const std::wstring& path);
    // GetDriveTypeW of a root.
    virtual UINT DriveType(const std::wstring& root);
    // The shell's type name of a drive ("Local Disk"); empty when the shell
    // knows none beyond the one of any folder.
    virtual std::wstring DriveTypeName(const std::wstring& root);
    // GetVolumeInformationW: the volume's label, file system and serial number.
    virtual bool VolumeInformation(const std::wstring& root, std::wstring& label, std::wstring& fileSystem,
                                   DWORD& serialNumber);
    // GetDiskFreeSpaceExW: the volume's size and its free bytes.
    virtual bool Space(const std::wstring& root, uint64_t& totalBytes, uint64_t& freeBytes);
    // IOCTL_STORAGE_QUERY_PROPERTY on the volume of a root ("C:\" or
    // "\\?\Volume{...}\"), opened for no access at all (enough to ask, never
    // to write, and allowed without administrator rights): the device, and
    // where known its seek penalty and trim.
    virtual bool Storage(const std::wstring& root, StorageFacts& facts);
    // GetWindowsDirectoryW.
    virtual std::wstring WindowsFolder();
    // The page files Windows uses now, as paths.
    virtual std::vector<std::wstring> PageFiles();
    // Whether a file is there, also one the system holds open (pagefile.sys).
    virtual bool FileExists(const std::wstring& path);
};

// The process-wide production instance; it has no state.
VolumeQueries& SystemVolumeQueries();

// A drive as a user knows it, read through `queries`. Whatever cannot be read stays empty or zero.
struct DriveFacts {
    std::wstring root;       // "C:\"
    std::wstring typeName;   // the shell's ("Local Disk"); empty when it has none of its own
    UINT driveType = DRIVE_UNKNOWN;
    std::wstring label;
    std::wstring fileSystem;
    bool spaceKnown = false;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    bool storageKnown = false;
    std::wstring model;      // vendor and product
    bool removable = false;  // removable media, a removable drive, or a bus made for plugging
    bool solidState = false; // no seek penalty, or trim supported
    bool trim = false;
};
DriveFacts ReadDriveFacts(VolumeQueries& queries, const std::wstring& root, bool withStorage = true);

// `path` without the "\\?\" form ("\\?\C:\x" is "C:\x", "\\?\UNC\s\x" is "\\s\x").
std::wstring WithoutExtendedPrefix(const std::wstring& path);
