/*
 * Builds the fixed catalogue of every text key a language file can supply, each paired with the
 * names of the variables its text may use. Per-area Add functions append keys in a fixed order to
 * one vector. Most go through AddAll, which gives a group of keys sharing a prefix the same
 * variable list. Shared lists, such as the job-state variables, are combined with Join.
 * AllLanguageKeys runs the areas once, on its first call, and keeps the result for the life of the
 * process. WipeMethodNameKey and WipeMethodDescriptionKey build the per-method key names that the
 * wipe-window section also lists.
 */
#include "settings/LanguageKeys.h"

#include "settings/WipeMethodCount.h"

namespace {

using Names = std::vector<std::wstring>;

// The empty list, for texts that take no variables.
const Names kNone;
// Every failure text built on a Windows error takes these two, and Join adds whatever names the
// failing object.
const Names kSystemError = {L"SystemErrorCode", L"SystemErrorMessage"};
// Carried by the "wiped" log lines and by the command line's Starting line.
const Names kWipedWith = {L"WipeMethod", L"RoundCount"};
// What a selection shows: its method, its counts of files and folders, and its total size twice;
// the second size name ends in K.
const Names kSelection = {L"WipeMethod", L"FileCount", L"DirCount", L"FileSize", L"FileSizeK"};

// What the wipe windows add from the state of a running or ended job.
Names StateVariables()
{
    // These 14 names, plus 20 built below and 2 added at the end, make 36 variables in all.
    Names names = {L"State",      L"TargetType", L"TargetIndex", L"TargetCount",   L"WipeMethod",   L"RoundIndex",
                   L"RoundCount", L"PassIndex",  L"PassCount",   L"FileDeletions", L"DirDeletions", L"PartialCount",
                   L"FailedCount", L"WarningCount"};
    // Each of the five measures gets four names. TargetWrite, for example, yields
    // TargetWriteCurrent, TargetWriteCurrentK, TargetWriteTotal and TargetWriteTotalK.
    for (const wchar_t* pair : {L"TargetWrite", L"TargetRead", L"TotalWrite", L"TotalRead", L"Coverage"})
        for (const wchar_t* part : {L"Current", L"CurrentK", L"Total", L"TotalK"})
            names.push_back(std::wstring(pair) + part);
    names.push_back(L"CoveragePercent");
    names.push_back(L"RecordsReused");
    return names;
}

Names Join(Names a, const Names& b)
{
    // Appends b after a copy of a and keeps duplicates. Join(building, state) therefore holds
    // WipeMethod twice, because both lists contain it.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void AddAll(std::vector<LanguageKey>& keys, const std::wstring& prefix, std::initializer_list<const wchar_t*> items,
            const Names& variables = kNone)
{
    // Every item gets its own copy of the same variable list, with the prefix glued on as given.
    // The prefix must end in its own dot where one is wanted.
    for (const wchar_t* item : items)
        keys.push_back({prefix + item, variables});
}

void AddMainWindow(std::vector<LanguageKey>& keys)
{
    // Each button gives a Caption key and a Hint key, so the nine buttons give 18 keys, such as
    // MainWindow.ButtonWipeCaption.
    for (const wchar_t* button : {L"ButtonWipe", L"ButtonDriveWipe", L"ButtonFreeSpaceWipe", L"ButtonOptions",
                                  L"ButtonRefresh", L"ButtonHelp", L"ButtonAbout", L"ButtonExit", L"ButtonLog"}) {
        keys.push_back({std::wstring(L"MainWindow.") + button + L"Caption", kNone});
        keys.push_back({std::wstring(L"MainWindow.") + button + L"Hint", kNone});
    }
    AddAll(keys, L"MainWindow.", {L"ColumnName", L"ColumnModified", L"ColumnType", L"ColumnSize", L"Title",
                                  L"NoFilesSelected", L"ShutdownBlocked", L"CloseBlocked"});
    // The three selection texts each declare only the counts and sizes they show.
    keys.push_back({L"MainWindow.DirsSelected", {L"DirCount"}});
    keys.push_back({L"MainWindow.FilesSelected", {L"FileCount", L"FileSize", L"FileSizeK"}});
    keys.push_back({L"MainWindow.DirsAndFilesSelected", {L"FileSize", L"FileSizeK", L"FileCount", L"DirCount"}});
}

void AddWipeWindows(std::vector<LanguageKey>& keys)
{
    const Names state = StateVariables();
    // Every window named in kWipeWindowNames gets the same ten control texts.
    for (const wchar_t* window : kWipeWindowNames) {
        std::wstring prefix = std::wstring(window) + L".";
        AddAll(keys, prefix, {L"Title", L"Start", L"Pause", L"Resume", L"Cancel", L"Close", L"ItemProgressPrefix",
                              L"WipeMethod", L"WipePasses", L"SaveReport"});
        // The header font keys join the window name and "HeaderFont" without a dot, so a window W
        // gives WHeaderFont.Name, WHeaderFont.Size and WHeaderFont.Bold.
        for (const wchar_t* attribute : {L"Name", L"Size", L"Bold"})
            keys.push_back({std::wstring(window) + L"HeaderFont." + attribute, kNone});
    }
    // File wipe window: the scan's counts (and how many selected items it
    // could not read) always; the job's state once it runs. The ReadyWithErrors
    // and Cancelled texts fall back to Ready and Completed where a language
    // file lacks them.
    const Names building = Join(kSelection, {L"ScanFailureCount"});
    // building has 6 names, running has 6 + 36 + 1 = 43, and ended has 42, because only a running
    // job has a current target to name.
    const Names running = Join(Join(building, state), {L"TargetName"});
    const Names ended = Join(building, state);
    keys.push_back({L"FileWipeWindow.OverallProgressPrefix", kNone});
    for (const wchar_t* part : {L"Header", L"Progress"}) {
        // No dot follows the part, so the keys read like FileWipeWindow.HeaderBuilding and
        // FileWipeWindow.ProgressDeleting. Each part gets 14 keys.
        std::wstring prefix = std::wstring(L"FileWipeWindow.") + part;
        AddAll(keys, prefix, {L"Building", L"BuildingNoTargets", L"Ready", L"ReadyWithErrors", L"CompletedNoTargets"},
               building);
        AddAll(keys, prefix, {L"Deleting", L"Wiping", L"Suspended"}, running);
        AddAll(keys, prefix,
               {L"CompletedWithErrors", L"Completed", L"CancelledWithErrors", L"Cancelled", L"CompletedWithWarnings",
                L"CancelledWithWarnings"},
               ended);
    }
    // Drive and free-space windows.
    const Names volume = {L"WipeMethod", L"RootPath"};
    // Each of the two windows gets a Confirmation key, and then, for Header and Progress, one
    // Ready key with the 2 volume variables and six job keys with 2 + 36 = 38 variables. That
    // makes 15 keys per window.
    for (const wchar_t* window : {L"DriveWipeWindow", L"FreeSpaceWipeWindow"}) {
        keys.push_back({std::wstring(window) + L".Confirmation", volume});
        for (const wchar_t* part : {L"Header", L"Progress"}) {
            std::wstring prefix = std::wstring(window) + L"." + part;
            AddAll(keys, prefix, {L"Ready"}, volume);
            AddAll(keys, prefix,
                   {L"Wiping", L"Suspended", L"CancelledWithErrors", L"Cancelled", L"CompletedWithErrors",
                    L"Completed"},
                   Join(volume, state));
        }
    }
    // A drive job refused before its question: why, and the file or folder that is the reason.
    AddAll(keys, L"DriveWipeWindow.",
           {L"RefusedUnknownVolume", L"RefusedWindows", L"RefusedPageFile", L"RefusedHibernation", L"RefusedProgram",
            L"RefusedLogFile", L"RefusedSettingsFile"},
           Join(volume, {L"Cause"}));
    // What the windows say about a drive.
    AddAll(keys, L"Drive.", {L"TypeRemovable", L"TypeFixed", L"TypeRemote", L"TypeCDROM", L"TypeRamDisk",
                             L"TypeUnknown", L"Unknown", L"Removable", L"NotRemovable"});
    // The Status and Info texts of a drive both receive these eight variables.
    const Names drive = {L"Drive",    L"DriveName",  L"DriveType",   L"FileSystem",
                         L"Capacity", L"FreeSpace", L"DeviceModel", L"Removable"};
    AddAll(keys, L"Drive.", {L"Status", L"Info"}, drive);
    keys.push_back({L"Drive.SolidStateAdvice", {L"Drives"}});
    // Words for the job's State variable, for texts that show it as $[WipeState.$(State)].
    AddAll(keys, L"WipeState.", {L"Wiping", L"Deleting", L"Suspended", L"Completed", L"Cancelled"});
    // One name key and one description key are added per method number, from 0 up to one below
    // kWipeMethodCount.
    for (int method = 0; method < kWipeMethodCount; ++method) {
        keys.push_back({WipeMethodNameKey(method), kNone});
        keys.push_back({WipeMethodDescriptionKey(method), kNone});
    }
}

void AddDialogs(std::vector<LanguageKey>& keys)
{
    // The Confirm and Done variants of the wipe list's captions, footers and buttons take no
    // variables.
    AddAll(keys, L"WipeListWindow.", {L"ConfirmTitle", L"DoneTitle", L"ConfirmFooterPrefix", L"DoneFooterPrefix",
                                      L"ConfirmOK", L"ConfirmCancel", L"DoneOK", L"SecondConfirmation",
                                      L"LeftOutType"});
    keys.push_back({L"WipeListWindow.LeftOut", {L"Path", L"Reason"}});
    // 4 selection words × 4 items gives 16 keys, each named item then word, such as
    // WipeListWindow.ConfirmHeaderFilesSelected, and all taking the selection variables.
    for (const wchar_t* word : {L"NoTargetsSelected", L"FilesSelected", L"DirsSelected", L"DirsAndFilesSelected"})
        for (const wchar_t* item : {L"ConfirmHeader", L"DoneHeader", L"ConfirmFooter", L"DoneFooter"})
            keys.push_back({std::wstring(L"WipeListWindow.") + item + word, kSelection});

    AddAll(keys, L"LogWindow.", {L"Title", L"OK", L"LogClear", L"ColumnCategory", L"ColumnTime", L"ColumnTarget",
                                 L"ColumnText", L"Debug", L"Info", L"Error"});
    keys.push_back({L"LogWindow.ClearConfirmation", {L"LogFile"}});

    AddAll(keys, L"OptionsWindow.", {L"Title", L"Language", L"WipeMethod", L"WipePasses", L"Logging",
                                     L"LoggingEnabled", L"LoggingDisabled", L"LogFile", L"LogFileBrowse", L"OK",
                                     L"Cancel", L"SaveDialogTitle", L"SaveDialogFilter"});
    // Both save failures name the log file along with the system error.
    AddAll(keys, L"OptionsWindow.", {L"LogSaveFailed", L"LogSaveFailedLoggingOff"}, Join(kSystemError, {L"LogFile"}));
    AddAll(keys, L"OptionsWindow.", {L"Explorer", L"ExplorerMenu"});
    keys.push_back({L"OptionsWindow.ExplorerMenuFailed", kSystemError});
    AddAll(keys, L"ExplorerMenu.", {L"Wipe", L"WipeFreeSpace"});
    AddAll(keys, L"OptionsWindow.",
           {L"Reports", L"ReportsEnabled", L"ReportFolder", L"ReportFolderBrowse", L"ReportFolderDialogTitle"});
    AddAll(keys, L"HelpWindow.", {L"Title", L"StartURL"});
    AddAll(keys, L"AboutWindow.", {L"Title", L"Close"});

    // The shared message-box captions and buttons take no variables.
    AddAll(keys, L"Dialog.", {L"Warning", L"Error", L"Information", L"Confirmation", L"Yes", L"No", L"OK", L"Cancel",
                              L"Abort", L"Retry", L"Ignore", L"All", L"NoToAll", L"YesToAll", L"Help"});
    AddAll(keys, L"Font.", {L"Name", L"Size"});
}

// What a run from the command line writes: the usage, what is wrong with a
// command line, and the lines of a wipe without windows (its summary is the
// header its window would show).
void AddCommandLine(std::vector<LanguageKey>& keys)
{
    keys.push_back({L"CommandLine.Usage", {L"Program"}});
    // Each of these command-line faults quotes the offending argument as Argument.
    AddAll(keys, L"CommandLine.",
           {L"UnknownSwitch", L"MissingValue", L"MissingDrive", L"BadDrive", L"BadMethod", L"BadRounds", L"Repeated",
            L"OneJob", L"UnexpectedArgument", L"UnattendedOnly", L"DriveAsPath"},
           {L"Argument"});
    // These four faults carry no variables.
    AddAll(keys, L"CommandLine.", {L"EmptyPath", L"MissingPath", L"YesMissing", L"ReportUnavailable"});
    keys.push_back({L"CommandLine.NotFound", {L"Path"}});
    keys.push_back({L"CommandLine.Found", {L"FileCount", L"DirCount", L"FileSize", L"FileSizeK"}});
    keys.push_back({L"CommandLine.Starting", kWipedWith});
    keys.push_back({L"CommandLine.Destroyed", {L"TargetName"}});
    // StateVariables runs anew for each key, so PassProgress and Percent each hold their own copy.
    // Percent has one name more, 37.
    keys.push_back({L"CommandLine.PassProgress", StateVariables()});
    keys.push_back({L"CommandLine.Percent", Join(StateVariables(), {L"Percent"})});
    keys.push_back({L"CommandLine.Error", {L"Message"}});
    keys.push_back({L"CommandLine.ErrorAbout", {L"Target", L"Message"}});
    keys.push_back({L"CommandLine.WarningAbout", {L"Target", L"Message"}});
    // Every result line can show the process exit code.
    AddAll(keys, L"CommandLine.", {L"ResultDestroyed", L"ResultNotAllDestroyed", L"ResultCancelled"}, {L"ExitCode"});
    keys.push_back({L"CommandLine.LogSaveFailed", Join(kSystemError, {L"LogFile"})});
    keys.push_back({L"CommandLine.ReportFailed", Join(kSystemError, {L"ReportFile"})});
}

void AddLog(std::vector<LanguageKey>& keys)
{
    // Startup, shutdown and folder deletion lines take no variables.
    AddAll(keys, L"Log.", {L"ApplicationStartup", L"ApplicationShutdown", L"DirDeleted"});
    AddAll(keys, L"Log.", {L"FileWiped", L"DriveWiped", L"FreeSpaceWiped"}, kWipedWith);
    AddAll(keys, L"Log.",
           {L"GetAttributesFailed", L"DirectoryScanFailed", L"FileOpenError", L"FileDeleteError", L"DirDeleteError",
            L"DriveOpenError", L"DriveUnmountError", L"DriveAnalyzeError", L"DriveGetSpaceError",
            L"GetTempFileLocationError", L"MoveTempFileError", L"MakeTempFileNameError", L"CreateTempFileError",
            L"DisableTempFileCompressionError", L"SetTempFileSizeError", L"TruncateTempFileError"},
           kSystemError);
    // Read, write and seek failures also give the byte offset where they happened.
    AddAll(keys, L"Log.", {L"FileSeekError", L"FileWriteError", L"FileReadError"},
           Join(kSystemError, {L"ErrorOffset"}));
    // A verification mismatch shows the hashes of the written and the read-back data, and no
    // system error.
    keys.push_back({L"Log.VerificationError", {L"WrittenDataHash", L"ReadDataHash"}});
    keys.push_back({L"Log.FreeSpaceClustersSkipped", {L"ClusterCount"}});
    keys.push_back({L"Log.JobStartError", kSystemError});
    keys.push_back({L"Log.ElevationDeclined", kNone});
    keys.push_back({L"Log.ElevationFailed", kSystemError});
    keys.push_back({L"Log.TempFileDeleteError", Join(kSystemError, {L"FileName"})});
    keys.push_back({L"Log.TempFolderDeleteError", Join(kSystemError, {L"FolderName"})});
    // Free-space jobs: the way taken and why, and what was covered.
    AddAll(keys, L"Log.",
           {L"CreateTempFolderError", L"FreeSpaceFillNoVolume", L"FreeSpaceFillNoBitmap", L"FreeSpaceFillNoMoves",
            L"FreeSpaceNoRecordsReused"},
           kSystemError);
    keys.push_back({L"Log.FreeSpacePlacement", kNone});
    // The coverage line repeats five of the Coverage names from the job state, plus RecordsReused.
    keys.push_back({L"Log.FreeSpaceCoverage", {L"CoverageCurrent", L"CoverageCurrentK", L"CoverageTotal",
                                               L"CoverageTotalK", L"CoveragePercent", L"RecordsReused"}});
    // Both folding notes say how many records were merged into one line.
    AddAll(keys, L"Log.", {L"RepeatedErrorsFolded", L"RecordsFolded"}, {L"RecordCount"});
    keys.push_back({L"Log.ReportWriteError", Join(kSystemError, {L"ReportFile"})});
    // What a file job leaves of a file beyond its content.
    keys.push_back({L"Log.HardLinkKept", {L"LinkCount"}});
    // These failures to clear what surrounds a file's content all take only the system error.
    AddAll(keys, L"Log.", {L"NameDeleteError", L"StreamListError", L"NameNotHidden", L"SizeAndTimesNotCleared"},
           kSystemError);
    keys.push_back({L"Log.StreamOpenError", Join(kSystemError, {L"StreamName"})});
    keys.push_back({L"Log.HiddenNameLeft", Join(kSystemError, {L"FileName"})});
    AddAll(keys, L"Log.", {L"CompressedFileWarning", L"EncryptedFileWarning"});
    // These notes about what the filter left out of a job take no variables.
    AddAll(keys, L"Log.", {L"LeftOutWindowsFolder", L"LeftOutProgramFolder", L"LeftOutLogFile", L"LeftOutSettingsFile",
                           L"LeftOutFolderKept"});
    keys.push_back({L"Log.FreeSpaceTrimmed", {L"TrimmedSize"}});
    keys.push_back({L"Log.FreeSpaceTrimFailed", kSystemError});
}

// The report of a job (report/): its captions, and what the wipe windows show of it.
void AddReport(std::vector<LanguageKey>& keys)
{
    // Plain captions and words of a report, none taking variables.
    AddAll(keys, L"Report.",
           {L"Language", L"KindFiles", L"KindVolume", L"KindFreeSpace", L"Status", L"SectionComputer", L"SectionJob",
            L"SectionVolume", L"SectionItems", L"SectionTotals", L"SectionSteps", L"SectionRecords",
            L"SectionChecksum", L"Program", L"Version", L"Computer", L"WindowsVersion", L"User", L"JobKind", L"Method",
            L"PassRandom", L"PassRandomByte", L"PassVerify", L"Rounds", L"Verification", L"VerifiedNo", L"Start",
            L"End", L"Duration", L"DurationSeconds", L"Drive", L"VolumeLabel", L"FileSystem", L"Capacity",
            L"FreeAtStart", L"VolumeSerial", L"DeviceModel", L"DeviceSerial", L"NotGiven", L"NoLabel", L"ColumnItem",
            L"ColumnSize", L"ColumnResult", L"ColumnRecords", L"ResultDestroyed", L"ResultKept", L"ResultFailed",
            L"ResultNotStarted", L"ReasonNotStarted", L"ReasonCancelledDuring", L"TotalItems", L"TotalDestroyed",
            L"TotalKept", L"TotalFailed", L"TotalNotStarted", L"TotalUnreadable", L"TotalWritten", L"TotalVerified",
            L"StepFilesDeleted", L"StepFoldersRemoved", L"StepDismounted", L"StepTempFilesPlaced",
            L"StepClustersSkipped", L"StepTempFileLeft", L"StepNamesHidden", L"StepStreamsWiped",
            L"StepTracesCleared", L"StepNamesNotHidden", L"StepHardLinksKept", L"StepCompressedFiles",
            L"StepEncryptedFiles", L"StepTempFolderLeft", L"StepFilled",
            L"StepCovered", L"StepCoveragePercent", L"StepRecordsReused", L"Yes", L"NoSteps", L"Checksum", L"ChecksumNote",
            L"SaveDialogTitle", L"SaveDialogFilter"});
    keys.push_back({L"Report.Title", {L"JobKind"}});
    // Each status line may show how many items were kept and how many were never started.
    AddAll(keys, L"Report.",
           {L"StatusCompleted", L"StatusCompletedWithErrors", L"StatusCompletedWithWarnings", L"StatusCancelled",
            L"StatusCancelledWithErrors", L"StatusCancelledWithWarnings"},
           {L"KeptCount", L"NotStartedCount"});
    keys.push_back({L"Report.PassCaption", {L"PassNumber"}});
    // A byte pass and a pattern pass both show their value as Pattern.
    AddAll(keys, L"Report.", {L"PassByte", L"PassPattern"}, {L"Pattern"});
    keys.push_back({L"Report.PassZeroEvery", {L"Step"}});
    keys.push_back({L"Report.VerifiedYes", {L"PassNumbers"}});
    // A duration is given split into hours, minutes and seconds.
    keys.push_back({L"Report.DurationValue", {L"Hours", L"Minutes", L"Seconds"}});
    // The large-count form shows both the raw byte number and a size, and the small form shows
    // only the bytes.
    keys.push_back({L"Report.ByteCount", {L"Bytes", L"Size"}});
    keys.push_back({L"Report.ByteCountSmall", {L"Bytes"}});
    keys.push_back({L"Report.WriteFailed", Join(kSystemError, {L"ReportFile"})});
}

}  // namespace

std::wstring WipeMethodNameKey(int method)
{
    // Method 2, for example, gives L"WipeMethod.Method2Name". The number is used as given, with no
    // check against kWipeMethodCount.
    return L"WipeMethod.Method" + std::to_wstring(method) + L"Name";
}

std::wstring WipeMethodDescriptionKey(int method)
{
    // Same form as the name key, ending in Description instead of Name.
    return L"WipeMethod.Method" + std::to_wstring(method) + L"Description";
}

const std::vector<LanguageKey>& AllLanguageKeys()
{
    // The lambda runs once, on the first call, and the language serialises that first
    // initialisation. Later calls return the same vector, whose reference stays valid until the
    // process ends.
    static const std::vector<LanguageKey> keys = [] {
        std::vector<LanguageKey> all;
        // The areas are appended in this order, so a caller walking the vector sees main window
        // keys first and report keys last.
        AddMainWindow(all);
        AddWipeWindows(all);
        AddDialogs(all);
        AddCommandLine(all);
        AddLog(all);
        AddReport(all);
        return all;
    }();
    return keys;
}
