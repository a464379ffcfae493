/*
 * Runs a file or free-space wipe without windows, writing each message as a language text to an
 * output line by line. Run works in order: it opens the log, picks method and rounds, gathers and
 * scans the targets (or takes one free-space root), starts a WiperThread and pumps messages until
 * it finishes, then prints a summary, sets the exit code, writes reports and saves the log. The
 * job's callbacks update the last state, the journal and the outcome that those later steps read.
 * Cancel sets an atomic flag and signals wake; CancelOnConsoleInterrupt connects console control
 * events to it while in scope, and RunEnded lets the console handler wait for the run to stop.
 */
#include "ui/UnattendedWipe.h"

#include <algorithm>
#include <unordered_set>

#include "log/Log.h"
#include "platform/SystemError.h"
#include "report/ReportFiles.h"
#include "settings/Unicodelanguage.h"
#include "settings/Vxuserconfig.h"
#include "settings/WipeMethodCount.h"
#include "targets/Fileinfo.h"
#include "ui/Safeguards.h"
#include "ui/Utils.h"
#include "ui/WipeWindow.h"
#include "ui/toolkit/Application.h"

namespace {

// Used when neither the request nor the configuration names a valid method; rounds are kept within
// kMinRounds and kMaxRounds.
constexpr int32_t kDefaultMethod = 2;
constexpr int32_t kMinRounds = 1;
constexpr int32_t kMaxRounds = 10;

std::wstring NameKey(const std::wstring& path)
{
    std::wstring key = path;
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// Atomic because the console handler runs on a thread of its own; null outside a
// CancelOnConsoleInterrupt scope.
std::atomic<UnattendedWipe*> interruptedWipe{nullptr};

// Set while no run is in progress.
HANDLE RunEnded()
{
    // Manual-reset and created signalled, so outside a run the handler's wait returns at once.
    static HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return event;
}

BOOL WINAPI ConsoleInterrupt(DWORD event)
{
    UnattendedWipe* wipe = interruptedWipe.load();
    // FALSE passes the event on to the next handler, whose default ends the process.
    if (wipe == nullptr)
        return FALSE;
    wipe->Cancel();
    // Closing the console, logging off and shutting down end the process as
    // soon as this returns: give the job a moment to stop and the log to be written.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        WaitForSingleObject(RunEnded(), 4000);
    // TRUE marks the event handled, so Ctrl+C and Ctrl+Break leave the process running until the
    // run ends by itself.
    return TRUE;
}

}  // namespace

// Each dependency the setup leaves null falls back to the program-wide one; output has no fallback
// and must be given. wake is an auto-reset event.
UnattendedWipe::UnattendedWipe(const StartRequest& request, const UnattendedSetup& setup)
    : request(request),
      output(*setup.output),
      config(setup.config != nullptr ? *setup.config : UserConfig()),
      language(setup.language != nullptr ? *setup.language : Language()),
      log(setup.log != nullptr ? *setup.log : AppLog()),
      io(setup.io != nullptr ? *setup.io : SystemWipeIo()),
      jobSystem(setup.jobSystem != nullptr ? *setup.jobSystem : SystemJobSystem()),
      scanFileSystem(setup.scanFileSystem),
      reportSystem(setup.reportSystem != nullptr ? *setup.reportSystem : SystemReportSystem()),
      volumes(setup.volumes != nullptr ? *setup.volumes : SystemVolumeQueries()),
      useLogFile(setup.useLogFile),
      writeReport(setup.writeReport),
      wake(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

UnattendedWipe::~UnattendedWipe()
{
    // The job borrows the list and reports to this object.
    job.reset();
    CloseHandle(wake);
}

void UnattendedWipe::Cancel()
{
    // The flag is stored before the event is set, so the woken Wait loop already sees it.
    cancelRequested.store(true);
    SetEvent(wake);
}

int UnattendedWipe::Run()
{
    StartLog();
    // A report was asked for but no writer exists: the usage error comes before any target is
    // touched.
    if (!request.reportPath.empty() && !writeReport) {
        Line(L"CommandLine.ReportUnavailable");
        outcome.exitCode = kExitUsageError;
        EndLog();
        return outcome.exitCode;
    }
    ChooseMethod();
    uint8_t targetType = TargetFiles;
    if (request.mode == StartMode::FreeSpaceUnattended) {
        targetType = TargetFreeSpace;
        // A free-space run has a single target, the root, kept in a list of its own.
        volumeTargets = std::make_unique<FileList>();
        volumeTargets->AddCopy(FileInfo(request.root));
        targets = volumeTargets.get();
    } else if (!CollectFiles()) {
        targets = nullptr;
    }
    if (targets != nullptr && targets->Count() > 0 && !cancelRequested.load())
        RunJob(targetType);
    // A cancel counts only if no job ran or the job ended cancelled; a cancel that comes after a
    // job completed changes nothing. A cancel during the scan leaves job null and counts.
    outcome.cancelled = cancelRequested.load() && (!job || last.State == StateCancelled);
    // Targets are exposed only when a job ran or its failed start was recorded.
    outcome.targets = (job || finished) ? targets : nullptr;
    outcome.final = last;
    Summarise();
    outcome.exitCode = ExitCode();
    if (outcome.targets != nullptr && journal.Ended()) {
        journal.SetUnreadable(outcome.scanFailures);
        report = std::make_unique<JobReport>(MakeJobReport(journal, *targets, reportSystem));
        outcome.report = report.get();
        WriteUsualReport();
    }
    WriteJobReport();
    const wchar_t* result = outcome.exitCode == kExitDestroyed  ? L"CommandLine.ResultDestroyed"
                            : outcome.exitCode == kExitCancelled ? L"CommandLine.ResultCancelled"
                                                                 : L"CommandLine.ResultNotAllDestroyed";
    Line(result, {{L"ExitCode", std::to_wstring(outcome.exitCode)}});
    EndLog();
    return outcome.exitCode;
}

void UnattendedWipe::ChooseMethod()
{
    // A negative request method means none was given. A stored value outside 0 to kWipeMethodCount
    // - 1 becomes the default method.
    int32_t method = request.method >= 0 ? request.method : config.ReadInt(L"Config", L"WipeMethod", kDefaultMethod);
    // Settings from an edited or older configuration may name no method.
    if (method < 0 || method >= kWipeMethodCount)
        method = kDefaultMethod;
    int32_t rounds = request.rounds > 0 ? request.rounds
                                        : config.ReadInt(L"Config", L"Method" + std::to_wstring(method) + L"Passes", 1);
    outcome.method = method;
    // Clamped: a stored 0 rounds becomes 1, and 25 becomes 10.
    outcome.rounds = rounds < kMinRounds ? kMinRounds : rounds > kMaxRounds ? kMaxRounds : rounds;
}

bool UnattendedWipe::CollectFiles()
{
    std::vector<std::wstring> paths;
    std::unordered_set<std::wstring> named;
    for (const std::wstring& given : request.paths) {
        std::wstring path = FullPathOf(given);
        // Full paths are compared case-insensitively, so "a.txt" and "A.TXT" given together are
        // handled once.
        if (!named.insert(NameKey(path)).second)
            continue;
        if (io.Attributes(path) == INVALID_FILE_ATTRIBUTES) {
            // Missing paths do not stop the run, but they make the exit code kExitNotAllDestroyed.
            outcome.missing.push_back(path);
            Line(L"CommandLine.NotFound", {{L"Path", path}});
            continue;
        }
        paths.push_back(path);
    }
    // Without a single existing path no scan runs and Run gets no targets.
    return !paths.empty() && Scan(paths);
}

bool UnattendedWipe::Scan(const std::vector<std::wstring>& paths)
{
    // The filter is told where the program's own log and settings files are, as the configuration
    // names them.
    filter = std::make_unique<ProtectedTargetFilter>(volumes, OwnFilesOf(config), log);
    builder = std::make_unique<FileListBuilder>(&log, scanFileSystem, filter.get());
    for (const std::wstring& path : paths)
        builder->AddPath(path);
    // Returns early on a cancel, since no job exists yet, so the scan may stop unfinished.
    Wait([this] { return builder->IsComplete(); });
    outcome.scanFailures = builder->ScanFailureCount();
    // As the confirmation list shows them: what is left out, and why.
    for (const LeftOutTarget& item : filter->LeftOut()) {
        outcome.leftOut.push_back(item.path);
        Line(L"WipeListWindow.LeftOut",
             {{L"Path", item.path}, {L"Reason", language.GetText(LeftOutLogKey(item.reason))}});
    }
    // A cancelled scan yields no targets, so no job starts.
    if (cancelRequested.load())
        return false;
    // Points into the builder's list, so the builder must outlive the job that reads it.
    targets = &builder->GetFileList();
    Line(L"CommandLine.Found", {{L"FileCount", std::to_wstring(targets->Files.size())},
                                {L"DirCount", std::to_wstring(targets->Directories.size())},
                                {L"FileSize", std::to_wstring(targets->TotalSize)},
                                {L"FileSizeK", FormatSizeKB(static_cast<int64_t>(targets->TotalSize))}});
    return true;
}

void UnattendedWipe::RunJob(uint8_t targetType)
{
    Line(L"CommandLine.Starting",
         {{L"WipeMethod", std::to_wstring(outcome.method)}, {L"RoundCount", std::to_wstring(outcome.rounds)}});
    DWORD error = ERROR_SUCCESS;
    journal.Begin(targetType, outcome.method, outcome.rounds);
    if (filter)
        for (const LeftOutTarget& item : filter->LeftOut())
            journal.Keep(LogCategory::Info, item.path, LeftOutLogKey(item.reason),
                         language.GetText(LeftOutLogKey(item.reason)));
    // As in the windows: while the application is unattended (tests), no
    // volume job runs on the system's I/O, so no test can reach a device.
    if (targetType != TargetFiles && &io == &SystemWipeIo() && tk::Application::Instance().Unattended()) {
        error = ERROR_ACCESS_DENIED;
    } else {
        // The volume as it is before the job touches it, for the report.
        if (targetType != TargetFiles)
            journal.SetVolume(ReadVolumeFacts(io, volumes, request.root));
        job = std::make_unique<WiperThread>(outcome.method, targetType, outcome.rounds, *targets,
                                            static_cast<WiperThreadEventHandler&>(*this), io, jobSystem);
        error = job->StartError();
        if (error != ERROR_SUCCESS)
            job.reset();  // delivers what a job without a worker still reports
    }
    if (error != ERROR_SUCCESS) {
        // finished may already be set by what job.reset() delivered. Otherwise a completed state
        // is built with every target failed and the journal ended, so the report and exit code
        // show the failure. At(0) exists because Run starts jobs only for a non-empty list.
        if (!finished) {
            TextVariables variables;
            AddSystemError(variables, error);
            for (int32_t index = 0; index < targets->Count(); ++index)
                targets->At(index)->Success = 0;
            OnLog(kLogCategoryError, targets->At(0)->Path, L"Log.JobStartError", variables);
            last.State = StateCompleted;
            last.TargetType = targetType;
            last.TargetCount = targets->Count();
            last.FailedCount = targets->Count();
            finished = true;
            for (int32_t index = 0; index < targets->Count(); ++index)
                targets->At(index)->Outcome = OutcomeFailed;
            journal.End(last);
        }
        // At least one error record, so ExitCode cannot report success.
        outcome.errorRecords = std::max(outcome.errorRecords, 1);
        return;
    }
    Wait([this] { return finished; });
}

void UnattendedWipe::Wait(const std::function<bool()>& done)
{
    // The cancel reaches the job once; while no job exists (during the scan) Wait returns straight
    // away.
    bool cancelPassedOn = false;
    while (!done()) {
        if (cancelRequested.load()) {
            if (!job)
                return;
            if (!cancelPassedOn)
                job->Cancel();
            cancelPassedOn = true;
        }
        // Sleeps up to 100 ms or until wake is signalled or input arrives, then dispatches every
        // queued message before testing done again.
        MsgWaitForMultipleObjects(1, &wake, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void UnattendedWipe::OnProgress(const WipeStateData& state)
{
    last = state;
    // Each destroyed item gets a line of its own when it is done (those
    // reports always arrive); a free-space job tells its rounds and passes.
    if (state.TargetType != TargetFiles) {
        // One key per round and pass: round 1 pass 3 gives 1003. A line is printed only when the
        // key changes while wiping.
        int32_t pass = state.RoundIndex * 1000 + state.PassIndex;
        if (pass != shownPass && state.State == StateWiping) {
            shownPass = pass;
            TextVariables variables;
            AddStateVariables(variables, state);
            Line(L"CommandLine.PassProgress", variables);
        }
    }
    // Progress counts writes and reads together.
    int percent = Percent(state.TotalWrite.Current + state.TotalRead.Current,
                          state.TotalWrite.Total + state.TotalRead.Total);
    // A line for every tenth of the job, the last one for the summary to say.
    if (percent / 10 > shownTenth && percent < 100 && state.State != StateCancelled) {
        shownTenth = percent / 10;
        if (shownTenth > 0) {
            TextVariables variables;
            AddStateVariables(variables, state);
            variables[L"Percent"] = std::to_wstring(shownTenth * 10);
            Line(L"CommandLine.Percent", variables);
        }
    }
}

void UnattendedWipe::OnFinished(const WipeStateData& state)
{
    last = state;
    // Ends the waiting loop in RunJob.
    finished = true;
    journal.End(state);
}

void UnattendedWipe::OnLog(uint8_t category, const std::wstring& path, const std::wstring& messageKey,
                           const TextVariables& variables)
{
    // Every record goes to the journal before it reaches the output.
    journal.Record(log, static_cast<LogCategory>(category), path, messageKey, variables);
    std::wstring message = language.GetText(messageKey, variables);
    // What a free-space job says of its way and coverage is a line of its own.
    if (static_cast<LogCategory>(category) != LogCategory::Error && messageKey.rfind(L"Log.FreeSpace", 0) == 0) {
        output.WriteLine(message);
        return;
    }
    // The job's other records are warnings: destroyed, but traces may be left.
    if (static_cast<LogCategory>(category) != LogCategory::Error) {
        Line(L"CommandLine.WarningAbout", {{L"Target", path}, {L"Message", message}});
        return;
    }
    // Each error record counts, and any error makes the exit code kExitNotAllDestroyed.
    ++outcome.errorRecords;
    if (path.empty())
        Line(L"CommandLine.Error", {{L"Message", message}});
    else
        Line(L"CommandLine.ErrorAbout", {{L"Target", path}, {L"Message", message}});
}

void UnattendedWipe::OnTargetDeleted(int32_t index)
{
    const FileInfo* target = targets != nullptr ? targets->At(index) : nullptr;
    // Never a record of a target the job does not count as destroyed.
    if (target == nullptr || !target->Success)
        return;
    const TextVariables wiped = {{L"WipeMethod", std::to_wstring(outcome.method)},
                                 {L"RoundCount", std::to_wstring(outcome.rounds)}};
    // Free space gets a journal record only, without a Destroyed line.
    if (request.mode == StartMode::FreeSpaceUnattended) {
        journal.Record(log, LogCategory::Info, target->Path, L"Log.FreeSpaceWiped", wiped);
        return;
    }
    if (target->IsFile)
        journal.Record(log, LogCategory::Info, target->Path, L"Log.FileWiped", wiped);
    else
        journal.Record(log, LogCategory::Info, target->Path, L"Log.DirDeleted");
    Line(L"CommandLine.Destroyed", {{L"TargetName", target->Path}});
}

void UnattendedWipe::Summarise()
{
    const bool freeSpace = request.mode == StartMode::FreeSpaceUnattended;
    // The header key is built from window, word and ending, such as
    // FileWipeWindow.HeaderCompletedWithErrors or FreeSpaceWipeWindow.HeaderCancelled; free space
    // never gets the warnings ending.
    if (job || finished) {
        TextVariables variables;
        AddStateVariables(variables, last);
        variables[L"WipeMethod"] = std::to_wstring(outcome.method);
        variables[L"RootPath"] = request.root;
        variables[L"FileCount"] = std::to_wstring(targets->Files.size());
        variables[L"DirCount"] = std::to_wstring(targets->Directories.size());
        variables[L"FileSize"] = std::to_wstring(targets->TotalSize);
        variables[L"FileSizeK"] = FormatSizeKB(static_cast<int64_t>(targets->TotalSize));
        variables[L"ScanFailureCount"] = std::to_wstring(outcome.scanFailures);
        // What a cancel alone leaves unfinished is no error.
        bool errors = outcome.errorRecords > 0 || last.FailedCount > 0 || outcome.scanFailures > 0 ||
                      (!outcome.cancelled && (last.PartialCount > 0 || !AllDestroyed()));
        std::wstring word = outcome.cancelled ? L"Cancelled" : L"Completed";
        const wchar_t* ending = errors ? L"WithErrors" : last.WarningCount > 0 && !freeSpace ? L"WithWarnings" : L"";
        Line(std::wstring(freeSpace ? L"FreeSpaceWipeWindow" : L"FileWipeWindow") + L".Header" + word + ending,
             variables);
    } else if (!outcome.cancelled) {
        // Nothing ran and nothing was cancelled: no targets were found.
        Line(L"FileWipeWindow.HeaderCompletedNoTargets");
    }
}

int UnattendedWipe::ExitCode() const
{
    // Checked in order: a cancel, then no job run, then any missing, left-out, unreadable, failed
    // or partial item, and last whether every target succeeded.
    if (outcome.cancelled)
        return kExitCancelled;
    if (!job && !finished)
        return kExitNotAllDestroyed;  // nothing was there to destroy, or nothing could be read
    if (!outcome.missing.empty() || !outcome.leftOut.empty() || outcome.scanFailures > 0 || outcome.errorRecords > 0 ||
        last.FailedCount > 0 || last.PartialCount > 0)
        return kExitNotAllDestroyed;
    return AllDestroyed() ? kExitDestroyed : kExitNotAllDestroyed;
}

bool UnattendedWipe::AllDestroyed() const
{
    // With no targets the loop does nothing and the answer is true.
    for (int32_t index = 0; targets != nullptr && index < targets->Count(); ++index)
        if (!targets->At(index)->Success)
            return false;
    return true;
}

void UnattendedWipe::WriteJobReport()
{
    if (request.reportPath.empty() || !writeReport)
        return;
    // The writer gets the full path; with no report in the outcome, WriteReportOfRun writes
    // nothing and reports success.
    DWORD error = writeReport(outcome, FullPathOf(request.reportPath));
    if (error == ERROR_SUCCESS)
        return;
    TextVariables variables{{L"ReportFile", FullPathOf(request.reportPath)}};
    AddSystemError(variables, error);
    Line(L"CommandLine.ReportFailed", variables);
    // A script that asked for the report must not take its absence for success.
    if (outcome.exitCode == kExitDestroyed)
        outcome.exitCode = kExitNotAllDestroyed;
}

void UnattendedWipe::WriteUsualReport()
{
    // The usual report follows the configuration's report settings and folder.
    ReportSettings settings = ReadReportSettings(config, reportSystem);
    if (!settings.enabled)
        return;
    std::wstring path;
    DWORD error = ::WriteJobReport(*report, language, settings.folder, path);
    if (error == ERROR_SUCCESS)
        return;
    TextVariables variables{{L"ReportFile", path}};
    AddSystemError(variables, error);
    // Not a record of the job: its result, and the exit code, stay.
    log.Add(LogCategory::Error, path, L"Log.ReportWriteError", variables);
    Line(L"CommandLine.ReportFailed", variables);
}

DWORD WriteReportOfRun(const UnattendedOutcome& outcome, const std::wstring& path)
{
    if (outcome.report == nullptr)
        return ERROR_SUCCESS;
    // The format is derived from the path, with HTML given as the default.
    return WriteReportFile(path, ReportBytes(*outcome.report, Language(), FormatForPath(path, ReportFormat::Html)));
}

void UnattendedWipe::StartLog()
{
    // As at the program's start: the log file when logging is on, and the start record.
    if (useLogFile && config.ReadInt(L"Config", L"Logging", 0) != 0) {
        logFile = config.ReadString(L"Config", L"LogFile", DefaultLogPath());
        log.Load(logFile);
    }
    log.Add(LogCategory::Info, std::wstring(), L"Log.ApplicationStartup");
}

void UnattendedWipe::EndLog()
{
    // No file means no shutdown record either.
    if (logFile.empty())
        return;
    log.Add(LogCategory::Info, std::wstring(), L"Log.ApplicationShutdown");
    if (DWORD error = log.Save(logFile); error != ERROR_SUCCESS) {
        TextVariables variables{{L"LogFile", logFile}};
        AddSystemError(variables, error);
        Line(L"CommandLine.LogSaveFailed", variables);
    }
}

void UnattendedWipe::Line(const std::wstring& key, const TextVariables& variables)
{
    output.WriteLine(language.GetText(key, variables));
}

CancelOnConsoleInterrupt::CancelOnConsoleInterrupt(UnattendedWipe& wipe)
{
    // Reset before the handler is installed, so a handler waiting on it blocks until this scope
    // ends.
    ResetEvent(RunEnded());
    interruptedWipe.store(&wipe);
    SetConsoleCtrlHandler(ConsoleInterrupt, TRUE);
}

CancelOnConsoleInterrupt::~CancelOnConsoleInterrupt()
{
    // The pointer is cleared first so no new cancel reaches the run; setting the event then
    // releases a handler that is still waiting.
    interruptedWipe.store(nullptr);
    SetEvent(RunEnded());
    SetConsoleCtrlHandler(ConsoleInterrupt, FALSE);
}
