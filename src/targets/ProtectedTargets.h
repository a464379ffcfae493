#pragma once
// What no job may destroy while Varnox runs: the volume Windows runs from,
// volumes holding a page file or the hibernation file, and Varnox's own
// program, log and settings. Places are compared by volume (its GUID path)
// and by the path on that volume as the file system resolves it, so another
// drive letter, a subst letter, a mounted folder or a junction on the way
// names the same place.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "platform/Mutex.h"
#include "platform/VolumeQueries.h"
#include "targets/Filelistbuilder.h"

class Logger;

// Where Varnox keeps what it must not destroy.
struct OwnFiles {
    std::wstring programFolder;  // the folder of the running executable
    std::wstring logFile;        // empty when no log file is kept
    std::wstring settingsFile;   // empty when the settings are kept in no file
};

// Why a file job leaves an item out.
enum class Protection : uint8_t {
    None,
    WindowsFolder,   // inside the Windows folder, and not inside its Temp folder
    ProgramFolder,   // Varnox's program folder or something in it
    LogFile,         // the log file Varnox writes
    SettingsFile,    // the file Varnox keeps its settings in
    HoldsProtected,  // a folder that keeps items left out, so it cannot be removed
};

// Why a drive job must not run on a volume.
enum class VolumeRefusal : uint8_t {
    None,
    UnknownVolume,  // the drive letter names no volume the system can identify
    Windows,
    PageFile,
    Hibernation,
    Program,
    LogFile,
    SettingsFile,
};

class ProtectedTargets {
public:
    // The places are read once, here.
    ProtectedTargets(VolumeQueries& queries, const OwnFiles& own);

    // Why a drive job must not wipe the volume of `root` ("E:\"); `cause`
    // receives the file or folder that is the reason.
    VolumeRefusal RefuseVolume(const std::wstring& root, std::wstring& cause);

    // Why a file job must leave `path` out: the selected `selected`, or an
    // item a scan found below it (whose path begins with it). Folder links
    // are never entered by a scan, so what lies below a selected path lies
    // on its volume: only the selected paths are resolved.
    Protection Check(const std::wstring& path, const std::wstring& selected);

    // A volume a checked selection lies on: its mount point ("C:\") and its
    // GUID path (empty when the system knows none).
    struct Volume {
        std::wstring mountPoint;
        std::wstring guidPath;
    };
    // The volumes of the selected paths checked so far, each once, in order.
    std::vector<Volume> SelectionVolumes() const;

private:
    // A place: the volume (its GUID path, or its mount point when it has no
    // GUID path), and the path on it, both in upper case, the path without
    // a backslash at either end.
    struct Location {
        std::wstring volume;
        std::wstring path;
        bool identified = false;  // the volume has a GUID path
        std::wstring mountPoint;
        std::wstring guidPath;
    };
    struct Selection {
        Location location;
        bool mayHoldProtected = false;
    };
    Location Resolve(const std::wstring& path);
    static bool Inside(const Location& item, const Location& place);
    Protection Classify(const Location& location) const;
    bool Near(const Location& location) const;

    VolumeQueries& queries;
    OwnFiles own;
    Location windows, windowsTemp, program, log, settings;
    std::wstring windowsFolder;
    std::map<std::wstring, Selection> selections;
    std::vector<Volume> volumes;
};

// One item a file job leaves out, and why.
struct LeftOutTarget {
    std::wstring path;
    Protection reason;
};

// The log record key of a reason ("Log.LeftOutWindowsFolder").
const wchar_t* LeftOutLogKey(Protection reason);

// The scan's filter for a file job: leaves out what ProtectedTargets
// protects, and the folders that then still hold something, with an Info
// record in `log` for each.
class ProtectedTargetFilter : public TargetFilter {
public:
    ProtectedTargetFilter(VolumeQueries& queries, const OwnFiles& own, Logger& log);
    bool LeaveOut(const std::wstring& path, const std::wstring& selected) override;
    void KeepFolder(const std::wstring& path) override;

    // Once the scan is complete (any thread while it runs).
    std::vector<LeftOutTarget> LeftOut() const;
    std::vector<ProtectedTargets::Volume> SelectionVolumes() const;

private:
    void Record(const std::wstring& path, Protection reason);

    mutable Mutex lock;
    ProtectedTargets targets;
    Logger& log;
    std::vector<LeftOutTarget> leftOut;
};
