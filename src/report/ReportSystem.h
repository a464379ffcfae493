#pragma once
// What a report asks the system: who and where (computer, Windows version,
// user, the Documents folder). What a volume and its device call themselves
// it asks VolumeQueries, as the windows do. Each operation is the Win32 call
// it names; tests derive and answer them.
#include <windows.h>
#include <cstdint>
#include <string>

class ReportSystem {
public:
    virtual ~ReportSystem() = default;

    // GetComputerNameExW (the DNS host name, else the NetBIOS name).
    virtual std::wstring ComputerName();
    // GetUserNameExW as DOMAIN\user, else GetUserNameW.
    virtual std::wstring UserName();
    // "Windows 10 Pro 22H2 (10.0.19045)": the product name the registry gives
    // and the version RtlGetVersion reports.
    virtual std::wstring WindowsVersion();
    // The user's Documents folder, by its file-system path; empty when unknown.
    virtual std::wstring DocumentsFolder();
};

// The process-wide production instance; it has no state.
ReportSystem& SystemReportSystem();
