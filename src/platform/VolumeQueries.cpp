#include "platform/VolumeQueries.h"

#include <shellapi.h>
#include <winioctl.h>

#include "platform/LongPath.h"

namespace {

// A drive without its medium (a card reader, a floppy drive) must fail the
// call, not ask the user to insert a disk.
class QuietErrors {
public:
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous); }
    ~QuietErrors() { SetThreadErrorMode(previous, nullptr); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    DWORD previous = 0;
};

std::wstring Trimmed(std::wstring text)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\0'))
        text.pop_back();
    size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

// An ANSI string at `offset` of a storage descriptor of `size` bytes.
std::wstring DescriptorString(const BYTE* descriptor, DWORD size, DWORD offset)
{
    if (offset == 0 || offset >= size)
        return std::wstring();
    const char* text = reinterpret_cast<const char*>(descriptor + offset);
    int length = 0;
    while (offset + static_cast<DWORD>(length) < size && text[length] != '\0')
        ++length;
    if (length == 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), length);
    return Trimmed(wide);
}

// The device that holds the volume of `root`: "\\.\C:" for "C:\", the
// volume GUID path without its closing backslash for one of those.
std::wstring VolumeDevice(const std::wstring& root)
{
    if (root.size() >= 2 && root[1] == L':')
        return L"\\\\.\\" + root.substr(0, 2);
    std::wstring device = root;
    while (!device.empty() && device.back() == L'\\')
        device.pop_back();
    return device;
}

template <class Descriptor>
bool QueryProperty(HANDLE device, STORAGE_PROPERTY_ID property, Descriptor& result)
{
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = property;
    query.QueryType = PropertyStandardQuery;
    DWORD returned = 0;
    return DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &result, sizeof(result),
                           &returned, nullptr) &&
           returned >= sizeof(result);
}

bool IsPluggableBus(int32_t bus)
{
    return bus == BusTypeUsb || bus == BusType1394 || bus == BusTypeSd || bus == BusTypeMmc;
}

}  // namespace

std::wstring DeviceModel(const StorageFacts& facts)
{
    // ATA and NVMe devices name their maker in the product, or not at all.
    if (facts.vendor.empty() || facts.product.compare(0, facts.vendor.size(), facts.vendor) == 0)
        return facts.product;
    return facts.product.empty() ? facts.vendor : facts.vendor + L" " + facts.product;
}

bool IsSolidState(const StorageFacts& facts)
{
    return facts.seekPenalty == 0 || facts.trim == 1;
}

std::wstring WithoutExtendedPrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0 && path.size() >= 6 && path[5] == L':')
        return path.substr(4);
    return path;
}

std::wstring VolumeQueries::VolumePathName(const std::wstring& path)
{
    QuietErrors quiet;
    std::wstring buffer(path.size() + MAX_PATH, L'\0');
    if (!GetVolumePathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())))
        return std::wstring();
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}

std::wstring VolumeQueries::VolumeGuidPath(const std::wstring& mountPoint)
{
    QuietErrors quiet;
    wchar_t name[MAX_PATH] = {};
    std::wstring point = mountPoint;
    if (point.empty() || point.back() != L'\\')
        point += L'\\';
    return GetVolumeNameForVolumeMountPointW(point.c_str(), name, MAX_PATH) ? name : std::wstring();
}

std::wstring VolumeQueries::FinalPath(const std::wstring& path)
{
    QuietErrors quiet;
    HANDLE item = CreateFileW(ExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (item == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring result;
    // A volume without a drive letter has no DOS name; its GUID path names it then.
    for (DWORD form : {DWORD(VOLUME_NAME_DOS), DWORD(VOLUME_NAME_GUID)}) {
        std::wstring buffer(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(item, buffer.data(), static_cast<DWORD>(buffer.size()), form);
        if (length >= buffer.size()) {
            buffer.resize(length + 1);
            length = GetFinalPathNameByHandleW(item, buffer.data(), static_cast<DWORD>(buffer.size()), form);
        }
        if (length != 0 && length < buffer.size()) {
            buffer.resize(length);
            result = WithoutExtendedPrefix(buffer);
            break;
        }
    }
    CloseHandle(item);
    return result;
}

UINT VolumeQueries::DriveType(const std::wstring& root)
{
    return GetDriveTypeW(root.c_str());
}

std::wstring VolumeQueries::DriveTypeName(const std::wstring& root)
{
    QuietErrors quiet;
    SHFILEINFOW drive{};
    if (!SHGetFileInfoW(root.c_str(), 0, &drive, sizeof(drive), SHGFI_TYPENAME) || drive.szTypeName[0] == L'\0')
        return std::wstring();
    // Some shells (Wine's) call a drive what they call any folder.
    SHFILEINFOW folder{};
    SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof(folder), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    if (wcscmp(drive.szTypeName, folder.szTypeName) == 0)
        return std::wstring();
    return drive.szTypeName;
}

bool VolumeQueries::VolumeInformation(const std::wstring& root, std::wstring& label, std::wstring& fileSystem,
                                      DWORD& serialNumber)
{
    QuietErrors quiet;
    wchar_t name[MAX_PATH + 1] = {};
    wchar_t system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, &serialNumber, nullptr, nullptr, system,
                               MAX_PATH + 1))
        return false;
    label = name;
    fileSystem = system;
    return true;
}

bool VolumeQueries::Space(const std::wstring& root, uint64_t& totalBytes, uint64_t& freeBytes)
{
    QuietErrors quiet;
    ULARGE_INTEGER total{}, free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, &free))
        return false;
    totalBytes = total.QuadPart;
    freeBytes = free.QuadPart;
    return true;
}

bool VolumeQueries::Storage(const std::wstring& root, StorageFacts& facts)
{
    QuietErrors quiet;
    // No access rights are needed to ask a device what it is.
    HANDLE device = CreateFileW(VolumeDevice(root).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // Room for the strings and the raw properties some devices add after them.
    alignas(8) BYTE buffer[4096] = {};
    DWORD returned = 0;
    bool known = DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer, sizeof(buffer),
                                 &returned, nullptr) &&
                 returned >= sizeof(STORAGE_DEVICE_DESCRIPTOR);
    if (known) {
        const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer);
        facts.vendor = DescriptorString(buffer, returned, descriptor->VendorIdOffset);
        facts.product = DescriptorString(buffer, returned, descriptor->ProductIdOffset);
        facts.serialNumber = DescriptorString(buffer, returned, descriptor->SerialNumberOffset);
        facts.removableMedia = descriptor->RemovableMedia != FALSE;
        facts.busType = descriptor->BusType;
        DEVICE_SEEK_PENALTY_DESCRIPTOR seek{};
        if (QueryProperty(device, StorageDeviceSeekPenaltyProperty, seek))
            facts.seekPenalty = seek.IncursSeekPenalty ? 1 : 0;
        DEVICE_TRIM_DESCRIPTOR trim{};
        if (QueryProperty(device, StorageDeviceTrimProperty, trim))
            facts.trim = trim.TrimEnabled ? 1 : 0;
    }
    CloseHandle(device);
    return known;
}

std::wstring VolumeQueries::WindowsFolder()
{
    // The system's Windows folder, also where a terminal server gives each user one of their own.
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return length != 0 && length < MAX_PATH ? folder : std::wstring();
}

std::vector<std::wstring> VolumeQueries::PageFiles()
{
    std::vector<std::wstring> files;
    const wchar_t* key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"ExistingPageFiles", RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return files;
    std::wstring list(size / sizeof(wchar_t) + 2, L'\0');
    size = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"ExistingPageFiles", RRF_RT_REG_MULTI_SZ, nullptr, list.data(),
                     &size) != ERROR_SUCCESS)
        return files;
    // Entries name the files in the object manager's form: "\??\C:\pagefile.sys".
    for (const wchar_t* entry = list.c_str(); *entry != L'\0'; entry += wcslen(entry) + 1) {
        std::wstring file = entry;
        if (file.compare(0, 4, L"\\??\\") == 0)
            file.erase(0, 4);
        if (file.size() >= 3 && file[1] == L':')
            files.push_back(file);
    }
    return files;
}

bool VolumeQueries::FileExists(const std::wstring& path)
{
    QuietErrors quiet;
    // The attributes of a page file in use cannot be read by name; a search finds it.
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(ExtendedPath(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

VolumeQueries& SystemVolumeQueries()
{
    static VolumeQueries queries;
    return queries;
}

DriveFacts ReadDriveFacts(VolumeQueries& queries, const std::wstring& root, bool withStorage)
{
    DriveFacts facts;
    facts.root = root;
    facts.driveType = queries.DriveType(root);
    facts.typeName = queries.DriveTypeName(root);
    DWORD serialNumber = 0;
    queries.VolumeInformation(root, facts.label, facts.fileSystem, serialNumber);
    facts.spaceKnown = queries.Space(root, facts.totalBytes, facts.freeBytes);
    StorageFacts storage;
    if (withStorage && queries.Storage(root, storage)) {
        facts.storageKnown = true;
        facts.model = DeviceModel(storage);
        facts.removable = storage.removableMedia || IsPluggableBus(storage.busType);
        facts.solidState = IsSolidState(storage);
        facts.trim = storage.trim == 1;
    }
    facts.removable = facts.removable || facts.driveType == DRIVE_REMOVABLE;
    return facts;
}
