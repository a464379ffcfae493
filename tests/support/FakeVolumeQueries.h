#pragma once
// A system of volumes a test describes behind the VolumeQueries seam: drive
// letters, mounted folders, subst letters and junctions, devices, the Windows
// folder and page files. It starts with the system drive C: (a 256 GB SSD
// labelled "System", Windows in C:\Windows). Read-only once set up.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/VolumeQueries.h"

class FakeVolumeQueries : public VolumeQueries {
public:
    struct Drive {
        std::wstring guidPath;  // empty: the system knows none
        UINT type = DRIVE_FIXED;
        std::wstring typeName = L"Local Disk";
        std::wstring label;
        std::wstring fileSystem = L"NTFS";
        DWORD serialNumber = 0;
        bool spaceKnown = true;
        uint64_t totalBytes = 0, freeBytes = 0;
        bool storageKnown = true;
        StorageFacts storage;
    };

    FakeVolumeQueries();
    // A drive root ("E:\") and its volume.
    Drive& AddDrive(const std::wstring& root, const std::wstring& guidPath);
    // A second way to a place, which the file system follows: a subst
    // letter ("S:\" to "C:\Data") or a junction.
    void Redirect(const std::wstring& from, const std::wstring& to);
    // The volume of drive `root` also mounted at `folder`.
    void Mount(const std::wstring& folder, const std::wstring& root);

    bool resolvesPaths = true;  // false: FinalPath knows nothing, as on some systems
    std::wstring windowsFolder = L"C:\\Windows";
    std::vector<std::wstring> pageFiles;
    std::set<std::wstring> files;  // what FileExists finds, in upper case

    std::wstring VolumePathName(const std::wstring& path) override;
    std::wstring VolumeGuidPath(const std::wstring& mountPoint) override;
    std::wstring FinalPath(const std::wstring& path) override;
    UINT DriveType(const std::wstring& root) override { return Find(root) ? Find(root)->type : DRIVE_NO_ROOT_DIR; }
    std::wstring DriveTypeName(const std::wstring& root) override { return Find(root) ? Find(root)->typeName : L""; }
    bool VolumeInformation(const std::wstring& root, std::wstring& label, std::wstring& fileSystem,
                           DWORD& serialNumber) override;
    bool Space(const std::wstring& root, uint64_t& totalBytes, uint64_t& freeBytes) override;
    bool Storage(const std::wstring& root, StorageFacts& facts) override;
    std::wstring WindowsFolder() override { return windowsFolder; }
    std::vector<std::wstring> PageFiles() override { return pageFiles; }
    bool FileExists(const std::wstring& path) override;

private:
    // `path` with the ways the test set up followed (only subst letters with `lettersOnly`).
    std::wstring Follow(std::wstring path, bool lettersOnly) const;
    const Drive* Find(const std::wstring& root) const;

    std::map<std::wstring, Drive> drives;  // by root in upper case
    std::vector<std::pair<std::wstring, std::wstring>> redirects;
    std::map<std::wstring, std::wstring> mounts;  // folder to drive root, upper case, closing backslash
};
