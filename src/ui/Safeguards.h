#pragma once
// What the windows tell a user about a drive before anything is destroyed on
// it, and what they refuse to destroy: the facts of a drive as texts, the
// advice for solid-state drives, and where the program keeps its own files.
#include <functional>
#include <string>
#include <vector>

#include "platform/TextVariables.h"
#include "settings/Unicodelanguage.h"
#include "platform/VolumeQueries.h"
#include "targets/ProtectedTargets.h"

// Where this program keeps its own files now: its folder, and what the
// source the main window installs names (without one, the folder alone).
OwnFiles ApplicationOwnFiles();
void SetOwnFilesSource(std::function<OwnFiles()> source);
// The log file of `config` while logging is on, and its settings file when
// the settings are kept in one.
class VxUserConfig;
OwnFiles OwnFilesOf(VxUserConfig& config);

// What a window asks about volumes and where the program's own files are;
// the program's windows ask the system, tests answer both.
struct Safeguards {
    VolumeQueries* volumes = &SystemVolumeQueries();
    std::function<OwnFiles()> ownFiles = ApplicationOwnFiles;
};

// A size as the system shows sizes of drives ("237 GB").
std::wstring FormatByteSize(uint64_t bytes);
// The drive's type as the shell names it, or as the language files do
// where the shell only knows "Folder".
std::wstring DriveTypeText(const DriveFacts& facts, UnicodeLanguage& language = Language());
// Drive ("C:"), DriveName (label, or type when it has none), DriveType,
// FileSystem, Capacity, FreeSpace, DeviceModel and Removable, as texts.
TextVariables DriveVariables(const DriveFacts& facts, UnicodeLanguage& language = Language());
// The status bar's line about a selected drive.
std::wstring DriveStatusText(const DriveFacts& facts, UnicodeLanguage& language = Language());
// The drive and free-space windows' lines about their drive.
std::wstring DriveInfoText(const DriveFacts& facts);
// The advice for targets on solid-state drives, naming them; empty for none.
std::wstring SolidStateAdvice(const std::vector<std::wstring>& drives);
// The drive and free-space windows' text key of a refusal ("RefusedWindows"), after the window's name.
const wchar_t* VolumeRefusalSuffix(VolumeRefusal refusal);
