/*
 * Gathers the machine facts a report prints: the host name, the signed-in user, the Windows
 * product name and version, and the Documents folder path. Each value comes from Win32 calls, with
 * a fallback, or is an empty string when the calls fail. Two helpers in the anonymous namespace
 * read and trim text values from the CurrentVersion registry key for the version string.
 * SystemReportSystem hands out one lazily built instance that the whole process shares.
 */
#include "report/ReportSystem.h"

#include <shlobj.h>
#define SECURITY_WIN32
#include <secext.h>

#include "platform/Shellfolder.h"

namespace {

std::wstring Trimmed(std::wstring text)
{
    // Strips spaces and tabs at both ends, and text that is empty or made only of them gives an
    // empty string. For L" \tPro  ", first is 2 and the last kept index is 4, so substr(2, 3)
    // yields L"Pro".
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring RegistryText(const wchar_t* value)
{
    wchar_t buffer[256] = {};
    // The size is in bytes and one character short of the buffer, so the zeroed last character
    // always stays a terminator. Only REG_SZ is accepted, so a missing value, another type or a
    // longer text all give an empty string.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", value, RRF_RT_REG_SZ,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    return Trimmed(buffer);
}

}  // namespace

std::wstring ReportSystem::ComputerName()
{
    wchar_t name[256] = {};
    DWORD size = 256;
    if (GetComputerNameExW(ComputerNameDnsHostname, name, &size) && name[0] != 0)
        return name;
    // The failed call may have rewritten size, so it is reset before the NetBIOS fallback. If both
    // calls fail, the name is empty.
    size = 256;
    return GetComputerNameW(name, &size) ? name : L"";
}

std::wstring ReportSystem::UserName()
{
    wchar_t name[512] = {};
    ULONG size = 512;
    if (GetUserNameExW(NameSamCompatible, name, &size) && name[0] != 0)
        return name;
    // The plain call gets its own DWORD, again set to the full 512 characters, because the
    // extended call may have changed size.
    DWORD plainSize = 512;
    return GetUserNameW(name, &plainSize) ? name : L"";
}

std::wstring ReportSystem::WindowsVersion()
{
    // GetVersionEx lies to programs without a manifest entry for each
    // release; RtlGetVersion does not.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    std::wstring version;
    // RtlGetVersion returns zero on success. Without it the version part stays empty, and only the
    // registry name is returned.
    if (rtlGetVersion && rtlGetVersion(&info) == 0)
        version = std::to_wstring(info.dwMajorVersion) + L"." + std::to_wstring(info.dwMinorVersion) + L"." +
                  std::to_wstring(info.dwBuildNumber);
    std::wstring product = RegistryText(L"ProductName");
    std::wstring release = RegistryText(L"DisplayVersion");
    if (!release.empty())
        product += L" " + release;
    if (product.empty())
        return version;
    // With ProductName "Windows 11 Pro" and no DisplayVersion, the result is "Windows 11 Pro
    // (10.0.22631)". With neither registry value, it is the bare "10.0.22631", and with nothing at
    // all it is empty.
    return version.empty() ? product : product + L" (" + version + L")";
}

std::wstring ReportSystem::DocumentsFolder()
{
    ShellFolder documents(CSIDL_PERSONAL);
    std::wstring folder = documents.fileSystemPath;
    // Removes every trailing backslash, so "C:\Users\A\Documents\" loses its last character and a
    // root such as "D:\" becomes "D:".
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

ReportSystem& SystemReportSystem()
{
    // Built on the first call. The language makes that initialisation run once, even with
    // concurrent callers, and the object lives until the process ends.
    static ReportSystem system;
    return system;
}
