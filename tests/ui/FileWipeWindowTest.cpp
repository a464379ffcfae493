// The file wipe window driven as a user drives it: the scan, Start and the
// confirmation, the job with pause, resume and cancel, the texts and bars of
// every state, the log records and the summary of what was destroyed.
#include "WipeTestSupport.h"

#include <set>

#include "settings/Unicodelanguage.h"
#include "support/FakeVolumeQueries.h"
#include "support/TempDir.h"
#include "ui/FileWipeWindow.h"
#include "ui/Forms.h"
#include "ui/Safeguards.h"
#include "ui/SessionState.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/TestDriver.h"

using tk::Application;

namespace {

// Ceiling in milliseconds for each wait on the window's state or the job's progress.
constexpr DWORD kWait = 30000;

class FileWipeTest : public WipeWindowTest {
protected:
    void SetUp() override
    {
        // After the base setup, the global form registry points at this window, so code that looks
        // up the file wipe window finds it.
        WipeWindowTest::SetUp();
        Forms().FileWipe = &window;
        AnswerReports(window);
    }
    // Runs one showing of the window over `selection`; `inside` acts in it
    // and must leave the window closable, which it then closes.
    void Run(const std::vector<std::wstring>& selection, std::function<void()> inside, int method = 2, int rounds = 1)
    {
        window.Selection = selection;
        // `inside` is copied into the action and everything else is captured by reference. The
        // action runs once the modal loop of Execute below has started.
        Application::Instance().QueueModalAction([&, inside](tk::Form&) {
            inside();
            // Also reached when an ASSERT in `inside` returns early, so a failed check still
            // closes the window and Execute returns.
            CloseWipeWindow(window, &io);
        });
        // Blocks until the window closes, so checks after Run see the finished job, the list
        // showings and the log.
        window.Execute(method, rounds);
    }
    bool WaitFor(WipeWindowState state)
    {
        // Pumps messages while waiting, so the job's posted reports reach the window; returns
        // false after kWait ms.
        return tk::PumpUntil([&] { return window.State() == state; }, kWait);
    }
    // The window's text of `key` with the variables it has now.
    std::wstring Text(const std::wstring& suffix)
    {
        return Language().GetText(L"FileWipeWindow." + suffix, window.MakeVariables());
    }
    // Starts the job (confirmed) and answers the summary at its end.
    void StartConfirmed()
    {
        // Answers are queued in the order the list window will be shown: true accepts the
        // confirmation list, and false answers the summary shown at the end.
        AnswerWipeList(true);
        AnswerWipeList(false);
        EXPECT_TRUE(tk::Press(window.ButtonStart));
    }
    TextVariables Wiped(int method, int rounds)
    {
        return {{L"WipeMethod", std::to_wstring(method)}, {L"RoundCount", std::to_wstring(rounds)}};
    }

    TempDir dir;
    // Declared before `window`, which is built from it, so it is constructed first and destroyed
    // last.
    HeldIo io;
    TFormFileWipe window{io};
};

// The scan of a folder whose listing the system refuses.
class RefusingScan : public ScanFileSystem {
public:
    std::wstring refused;
    HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& entry) override
    {
        // rfind at position 0 is a prefix test, so the refused folder and every pattern under it
        // fail with access denied.
        if (pattern.rfind(refused, 0) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return ScanFileSystem::FindFirst(pattern, entry);
    }
};

// A job whose hidden window, or whose worker, cannot be made.
class FailingJobSystem : public JobSystem {
public:
    // True: the hidden report window cannot be made. False: the window is made, and starting the
    // worker thread fails instead.
    bool failWindow = true;
    HWND CreateReportWindow(const wchar_t* windowClass, void* job) override
    {
        if (!failWindow)
            return JobSystem::CreateReportWindow(windowClass, job);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* job) override
    {
        if (failWindow)
            return JobSystem::StartThread(routine, job);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
};

// A message queue that is full every other time the job posts.
class CrowdedQueue : public JobSystem {
public:
    // Counted atomically. Posts 2, 4, 6 and so on fail with ERROR_NOT_ENOUGH_QUOTA, so half of all
    // posts are refused.
    std::atomic<int> posts{0};
    bool Post(HWND window, WPARAM kind, LPARAM data) override
    {
        if (++posts % 2 == 0) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        return JobSystem::Post(window, kind, data);
    }
};

}  // namespace

TEST_F(FileWipeTest, SelectionIsScannedConfirmedWipedLoggedAndSummarised)
{
    // 5000 and 700 bytes; with sub, the selection makes two files and one folder.
    std::wstring a = dir.WriteFile(L"a.txt", std::string(5000, 'a'));
    std::wstring c = dir.WriteFile(L"sub\\c.txt", std::string(700, 'c'));
    std::wstring sub = dir / L"sub";
    Run(
        {a, sub},
        [&] {
            ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
            EXPECT_EQ(window.Caption(), Language().GetText(L"FileWipeWindow.Title"));
            EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderReady"));
            EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressReady"));
            EXPECT_EQ(window.MakeVariables()[L"FileCount"], L"2");
            EXPECT_EQ(window.MakeVariables()[L"DirCount"], L"1");
            // Method 2 and the three rounds shown two lines below come from the Run call at the
            // end.
            EXPECT_EQ(window.CBWipeMethod.ItemIndex(), 2);
            EXPECT_EQ(window.CBWipeMethod.Item(4), Language().GetText(L"WipeMethod.Method4Name"));
            EXPECT_EQ(window.LabelWipePassesCount.Caption(), L"3");
            // Pause and Cancel stay unusable until a job exists.
            EXPECT_FALSE(tk::Usable(window.ButtonPauseResume));
            EXPECT_FALSE(tk::Usable(window.ButtonCancel));
            StartConfirmed();
            ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
            EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompleted"));
            EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressCompleted"));
            // At the end the overall bar is full and the per-file bar is back at 0.
            EXPECT_EQ(window.PBOverallProgress.Position(), 100);
            EXPECT_EQ(window.PBFileProgress.Position(), 0);
            EXPECT_FALSE(tk::Usable(window.ButtonStart));
        },
        2, 3);
    // One showing to confirm before the job, and one summary after it.
    ASSERT_EQ(listShowings.size(), 2u);
    std::vector<std::wstring> targets = {a, c, sub};
    // The rows list c, which lies inside sub, before sub itself.
    EXPECT_EQ(listShowings[0].rows, targets);
    EXPECT_EQ(listShowings[1].caption, Language().GetText(L"WipeListWindow.DoneTitle"));
    EXPECT_EQ(listShowings[1].rows, targets);
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(DirectoryExists(sub));
    // Each file has exactly one FileWiped record carrying method 2 and 3 rounds, and the folder
    // has one DirDeleted record.
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 3), a), 1);
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 3), c), 1);
    EXPECT_EQ(CountLogRecords(L"Log.DirDeleted", {}, sub), 1);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
    // Closing released both the job and the target list.
    EXPECT_FALSE(window.HasJob());
    EXPECT_EQ(window.TargetList(), nullptr);
}

TEST_F(FileWipeTest, DecliningEitherQuestionKeepsTheWindowReadyWithItsList)
{
    std::wstring a = dir.WriteFile(L"a.txt", "keep me");
    Run({a}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        // First refusal: declining the confirmation list leaves the window Ready with no job.
        AnswerWipeList(false);
        EXPECT_TRUE(tk::Press(window.ButtonStart));
        EXPECT_EQ(window.State(), WipeWindowState::Ready);
        EXPECT_FALSE(window.HasJob());

        // Second refusal: with the extra confirmation turned on, the list is accepted but the
        // dialog is answered No.
        SetSecondConfirmation(true);
        AnswerDialogs(tk::mrNo);
        AnswerWipeList(true);
        EXPECT_TRUE(tk::Press(window.ButtonStart));
        EXPECT_EQ(window.State(), WipeWindowState::Ready);
        EXPECT_FALSE(window.HasJob());
        // Only the second attempt reached the dialog.
        EXPECT_EQ(dialogTexts.size(), 1u);
        EXPECT_TRUE(tk::Usable(window.ButtonStart));
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderReady"));
    });
    // Each attempt showed the confirmation list once. Nothing was done, so nothing was logged.
    EXPECT_EQ(listShowings.size(), 2u);
    EXPECT_TRUE(FileExists(a));
    EXPECT_EQ(AppLog().Count(), 0u);
}

TEST_F(FileWipeTest, PauseResumeAndACancelWhilePausedLeaveWhatWasNotReachedAndSayCancelled)
{
    std::vector<std::wstring> files;
    // Four files of 64 KiB each, so every finished file is 25 % of the overall bar.
    for (int index = 0; index < 4; ++index)
        files.push_back(dir.WriteFile(L"f" + std::to_wstring(index), std::string(64 * 1024, 'x')));
    const std::wstring pause = Language().GetText(L"FileWipeWindow.Pause");
    const std::wstring resume = Language().GetText(L"FileWipeWindow.Resume");
    Run({dir.Path()}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        // Holds writes, so the job can be caught inside the first file's write.
        io.held = true;
        StartConfirmed();
        // The job has begun writing the first file and is held there.
        ASSERT_TRUE(tk::PumpUntil([&] { return io.writesStarted.load() == 1; }, kWait));
        EXPECT_EQ(window.State(), WipeWindowState::Running);
        // Ending the Windows session waits for a running job.
        EXPECT_EQ(RunningWipeJobs(), 1);
        EXPECT_EQ(window.ButtonPauseResume.Caption(), pause);
        EXPECT_FALSE(tk::Usable(window.ButtonClose));
        EXPECT_FALSE(tk::Usable(window.CBWipeMethod));
        EXPECT_FALSE(tk::Usable(window.TBWipePasses));

        ASSERT_TRUE(tk::Press(window.ButtonPauseResume));
        EXPECT_EQ(window.State(), WipeWindowState::Suspended);
        EXPECT_EQ(window.ButtonPauseResume.Caption(), resume);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderSuspended"));
        // The first file's write ends; the job then waits at its next checkpoint.
        io.held = false;
        // Pumps for a fixed 200 ms; the predicate is never true, so only the time matters.
        tk::PumpUntil([] { return false; }, 200);
        EXPECT_EQ(io.writesStarted.load(), 1);
        // While paused, the first file is written but not yet deleted.
        EXPECT_TRUE(FileExists(files[0]));
        // Closing is refused while a job runs or is paused.
        PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
        // Gives the posted WM_CLOSE 100 ms to be handled and refused.
        tk::PumpUntil([] { return false; }, 100);
        EXPECT_TRUE(IsWindowVisible(window.Handle()));
        EXPECT_FALSE(tk::Press(window.ButtonClose));

        // Resume: the first file is finished and deleted, the second one begun.
        io.held = true;
        // With writes held again, the resumed job stops inside the second file's write.
        ASSERT_TRUE(tk::Press(window.ButtonPauseResume));
        EXPECT_EQ(window.State(), WipeWindowState::Running);
        EXPECT_EQ(window.ButtonPauseResume.Caption(), pause);
        ASSERT_TRUE(tk::PumpUntil([&] { return io.writesStarted.load() == 2; }, kWait));
        EXPECT_FALSE(FileExists(files[0]));
        // 25: the first of four equal files is done.
        ASSERT_TRUE(tk::PumpUntil([&] { return window.PBOverallProgress.Position() == 25; }, kWait));

        // Pause, then Cancel while paused. The state stays Suspended as long as the second write
        // is held.
        ASSERT_TRUE(tk::Press(window.ButtonPauseResume));
        ASSERT_TRUE(tk::Press(window.ButtonCancel));
        EXPECT_EQ(window.State(), WipeWindowState::Suspended);
        // Releasing the write lets the job act on the cancel and finish.
        io.held = false;
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.ButtonPauseResume.Caption(), resume);
        EXPECT_EQ(RunningWipeJobs(), 0);
        EXPECT_EQ(window.StateData().State, StateCancelled);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCancelled"));
        EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressCancelled"));
        // Two of four files' bytes were written.
        EXPECT_EQ(window.PBOverallProgress.Position(), 50);
        EXPECT_FALSE(tk::Usable(window.ButtonPauseResume));
    });
    ASSERT_EQ(listShowings.size(), 2u);
    // Only the first file was destroyed. The second was written to but not deleted, so it still
    // exists along with the other two.
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{files[0]});
    for (size_t index = 1; index < files.size(); ++index)
        EXPECT_TRUE(FileExists(files[index]));
    // There is exactly one FileWiped record in all, and it belongs to the first file.
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1)), 1);
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1), files[0]), 1);
}

TEST_F(FileWipeTest, AFileDestroyedAsCancelIsPressedIsLoggedAndListedAsDestroyed)
{
    std::wstring first = dir.WriteFile(L"first.txt", std::string(2000, '1'));
    std::wstring second = dir.WriteFile(L"second.txt", std::string(2000, '2'));
    // The user presses Cancel while the first file is being deleted (under the name that hides its own).
    io.beforeDelete = [&](const std::wstring&) {
        // The original name of first is gone and second is untouched only while first is being
        // deleted, so Cancel is clicked at that moment.
        if (!FileExists(first) && FileExists(second))
            SendMessageW(window.ButtonCancel.Handle(), BM_CLICK, 0, 0);
    };
    Run({first, second}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.StateData().State, StateCancelled);
        // The deletion under way when Cancel was pressed still counts.
        EXPECT_EQ(window.StateData().FileDeletions, 1);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCancelled"));
    });
    EXPECT_FALSE(FileExists(first));
    EXPECT_TRUE(FileExists(second));
    ASSERT_EQ(listShowings.size(), 2u);
    // first is summarised and logged as destroyed even though the job ended cancelled.
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{first});
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1), first), 1);
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1), second), 0);
}

TEST_F(FileWipeTest, AFileThatCannotBeOpenedIsLoggedAndLeftOutOfTheSummary)
{
    std::wstring locked = dir.WriteFile(L"locked.txt", std::string(1000, 'l'));
    std::wstring free = dir.WriteFile(L"free.txt", std::string(1000, 'f'));
    // Share mode 0 makes every other open of locked.txt fail while `holder` is open.
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Run({locked, free}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        // One failed file; free.txt is still destroyed.
        EXPECT_EQ(window.StateData().FailedCount, 1);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompletedWithErrors"));
        EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressCompletedWithErrors"));
    });
    // Closed only after the job, so the file stayed locked throughout.
    CloseHandle(holder);
    ASSERT_EQ(listShowings.size(), 2u);
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{free});
    EXPECT_TRUE(FileExists(locked));
    // At least one error record names the locked file.
    EXPECT_GE(CountLogRecords(LogCategory::Error, locked), 1);
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1), locked), 0);
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(2, 1), free), 1);
}

TEST_F(FileWipeTest, AJobWhoseEveryFileFailedEndsWithErrorsOverAnEmptyBar)
{
    std::wstring a = dir.WriteFile(L"a.txt", std::string(1000, 'a'));
    std::wstring b = dir.WriteFile(L"b.txt", std::string(3000, 'b'));
    // Opening fails with ERROR_SHARING_VIOLATION. Both files are expected to fail, so no byte is
    // written and the overall bar stays at 0.
    io.Fail(IoCall::Open, 1, ERROR_SHARING_VIOLATION, true);
    Run({a, b}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.StateData().FailedCount, 2);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompletedWithErrors"));
        EXPECT_EQ(window.PBOverallProgress.Position(), 0);
    });
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(FileExists(b));
}

TEST_F(FileWipeTest, ACompressedFileIsDestroyedAndTheJobEndsWithWarnings)
{
    std::wstring packed = dir.WriteFile(L"packed.bin", std::string(5000, 'p'));
    // Marks packed.bin as compressed for the held I/O.
    io.compressed = packed;
    Run({packed}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        // A compressed file gives one warning, yet it is still destroyed and the bar ends full.
        EXPECT_EQ(window.StateData().WarningCount, 1);
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompletedWithWarnings"));
        EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressCompletedWithWarnings"));
        EXPECT_EQ(window.PBOverallProgress.Position(), 100);
    });
    EXPECT_FALSE(FileExists(packed));
    EXPECT_EQ(CountLogRecords(L"Log.CompressedFileWarning", {}, packed), 1);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
    ASSERT_EQ(listShowings.size(), 2u);
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{packed});
}

TEST_F(FileWipeTest, SelectedItemsTheScanCouldNotReadAreErrorsButVanishedOnesAreNot)
{
    // A window of its own, built with the refusing scan and the system's job system; the fixture's
    // window is used only in the second part.
    RefusingScan scan;
    TFormFileWipe refusing(io, SystemJobSystem(), &scan);
    AnswerReports(refusing);
    Forms().FileWipe = &refusing;
    std::wstring readable = dir.WriteFile(L"readable.txt", "r");
    std::wstring folder = dir.MakeDir(L"denied");
    dir.WriteFile(L"denied\\inside.txt", "i");
    // Set before Execute at the end, which is when the window scans.
    scan.refused = folder;
    refusing.Selection = {readable, folder};
    Application::Instance().QueueModalAction([&](tk::Form&) {
        ASSERT_TRUE(tk::PumpUntil([&] { return refusing.State() == WipeWindowState::Ready; }, kWait));
        // Only the denied folder failed to scan.
        EXPECT_EQ(refusing.ScanFailures(), 1);
        auto text = [&](const std::wstring& suffix) {
            return Language().GetText(L"FileWipeWindow." + suffix, refusing.MakeVariables());
        };
        EXPECT_EQ(refusing.LabelHeader.Caption(), text(L"HeaderReadyWithErrors"));
        EXPECT_EQ(refusing.LabelProgress.Caption(), text(L"ProgressReadyWithErrors"));
        AnswerWipeList(true);
        AnswerWipeList(false);
        EXPECT_TRUE(tk::Press(refusing.ButtonStart));
        ASSERT_TRUE(tk::PumpUntil([&] { return refusing.State() == WipeWindowState::Finished; }, kWait));
        // The scan error is not a failed or partial item of the job.
        EXPECT_EQ(refusing.StateData().PartialCount + refusing.StateData().FailedCount, 0);
        EXPECT_EQ(refusing.LabelHeader.Caption(), text(L"HeaderCompletedWithErrors"));
        EXPECT_NE(refusing.LabelHeader.Caption().find(L"1"), std::wstring::npos);
        CloseWipeWindow(refusing, &io);
    });
    refusing.Execute(2, 1);
    // The unreadable folder was never listed, so it survives, while readable.txt is destroyed.
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(readable));

    // A selected path that no longer exists has nothing left to destroy.
    std::wstring other = dir.WriteFile(L"other.txt", "o");
    Run({other, dir / L"vanished"}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        // The vanished path adds no error, so the header is the plain Ready one.
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderReady"));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompleted"));
    });
}

TEST_F(FileWipeTest, AMethodOutsideTheListFallsBackAndRoundsAreClamped)
{
    std::wstring a = dir.WriteFile(L"a.txt", "a");
    // Method 42 is outside the 14 methods, so method 2 is chosen, and 99 rounds are clamped to 10.
    Run({a}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        EXPECT_EQ(window.CBWipeMethod.ItemIndex(), 2);
        EXPECT_EQ(window.TBWipePasses.Position(), 10);
        EXPECT_EQ(window.LabelWipePassesCount.Caption(), L"10");
        EXPECT_EQ(window.CBWipeMethod.Count(), 14);
    }, 42, 99);
    // Method -1 also falls back to 2, and 0 rounds become 1.
    Run({a}, [&] {
        EXPECT_EQ(window.CBWipeMethod.ItemIndex(), 2);
        EXPECT_EQ(window.TBWipePasses.Position(), 1);
        EXPECT_EQ(window.LabelWipePassesCount.Caption(), L"1");
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        // With no method chosen, Start does nothing (no confirmation is shown).
        window.CBWipeMethod.SetItemIndex(-1);
        EXPECT_TRUE(tk::Press(window.ButtonStart));
        EXPECT_EQ(window.State(), WipeWindowState::Ready);
        EXPECT_FALSE(window.HasJob());
    }, -1, 0);
    EXPECT_TRUE(FileExists(a));
}

TEST_F(FileWipeTest, AJobThatCannotStartEndsFinishedWithItsErrorShownAndLogged)
{
    // Covers both ways a job can fail to start, each on a new window, with the shared records
    // cleared first.
    for (bool failWindow : {true, false}) {
        SCOPED_TRACE(failWindow ? "no hidden window" : "no worker");
        FailingJobSystem jobs;
        jobs.failWindow = failWindow;
        TFormFileWipe failing(io, jobs);
        AnswerReports(failing);
        Forms().FileWipe = &failing;
        dialogTexts.clear();
        listShowings.clear();
        AppLog().Clear();
        // OK answers the one error dialog expected.
        AnswerDialogs(tk::mrOK);
        std::wstring a = dir.WriteFile(L"a.txt", "still here");
        failing.Selection = {a};
        Application::Instance().QueueModalAction([&](tk::Form&) {
            ASSERT_TRUE(tk::PumpUntil([&] { return failing.State() == WipeWindowState::Ready; }, kWait));
            AnswerWipeList(true);
            AnswerWipeList(false);
            EXPECT_TRUE(tk::Press(failing.ButtonStart));
            // Not asserted here, so that a timeout still reaches CloseWipeWindow below; the next
            // line checks the state.
            tk::PumpUntil([&] { return failing.State() == WipeWindowState::Finished; }, kWait);
            EXPECT_EQ(failing.State(), WipeWindowState::Finished);
            EXPECT_EQ(failing.LabelHeader.Caption(),
                      Language().GetText(L"FileWipeWindow.HeaderCompletedWithErrors", failing.MakeVariables()));
            CloseWipeWindow(failing, &io);
        });
        failing.Execute(2, 1);
        EXPECT_TRUE(FileExists(a));
        // One dialog (the error), one error record, and a summary with no rows.
        EXPECT_EQ(dialogTexts.size(), 1u);
        EXPECT_EQ(CountLogRecords(LogCategory::Error), 1);
        ASSERT_EQ(listShowings.size(), 2u);
        EXPECT_TRUE(listShowings[1].rows.empty());
    }
}

TEST_F(FileWipeTest, AnEmptyFolderIsRemovedAndSummarisedAsAFolder)
{
    std::wstring empty = dir.MakeDir(L"empty");
    Run({empty}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
    });
    ASSERT_EQ(listShowings.size(), 2u);
    // An empty folder counts as one folder with no files and no bytes.
    TextVariables counts = {{L"WipeMethod", L"2"}, {L"FileCount", L"0"}, {L"DirCount", L"1"},
                            {L"FileSize", L"0"},   {L"FileSizeK", L"0 kB"}};
    // The summary header is the one for a selection of folders.
    EXPECT_EQ(listShowings[1].header, Language().GetText(L"WipeListWindow.DoneHeaderDirsSelected", counts));
    EXPECT_EQ(CountLogRecords(L"Log.DirDeleted", {}, empty), 1);
    EXPECT_FALSE(DirectoryExists(empty));
}

TEST_F(FileWipeTest, ASelectionThatHasVanishedEndsWithNothingToWipe)
{
    // Nothing selected exists, so the window goes straight to Finished without passing through
    // Ready.
    Run({dir / L"gone", dir / L"gone too"}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompletedNoTargets"));
        EXPECT_EQ(window.LabelProgress.Caption(), Text(L"ProgressCompletedNoTargets"));
        EXPECT_FALSE(tk::Usable(window.ButtonStart));
        EXPECT_FALSE(tk::Usable(window.ButtonCancel));
        EXPECT_FALSE(tk::Usable(window.ButtonPauseResume));
        EXPECT_TRUE(tk::Usable(window.ButtonClose));
    });
    // With no target, neither the confirmation nor the summary was shown.
    EXPECT_TRUE(listShowings.empty());
}

TEST_F(FileWipeTest, EveryReportOfAJobOfManyTargetsArrivesThroughACrowdedQueue)
{
    CrowdedQueue queue;
    TFormFileWipe crowded(io, queue);
    AnswerReports(crowded);
    Forms().FileWipe = &crowded;
    // 300 one-byte files in one folder make many reports pass through the crowded queue.
    constexpr int kFiles = 300;
    for (int index = 0; index < kFiles; ++index)
        dir.WriteFile(L"many\\f" + std::to_wstring(index), "x");
    crowded.Selection = {dir / L"many"};
    Application::Instance().QueueModalAction([&](tk::Form&) {
        ASSERT_TRUE(tk::PumpUntil([&] { return crowded.State() == WipeWindowState::Ready; }, kWait));
        AnswerWipeList(true);
        AnswerWipeList(false);
        EXPECT_TRUE(tk::Press(crowded.ButtonStart));
        // A longer wait of 120 s, for 300 files with half of the posts refused.
        ASSERT_TRUE(tk::PumpUntil([&] { return crowded.State() == WipeWindowState::Finished; }, 120000));
        CloseWipeWindow(crowded, &io);
    });
    // Method 0 with one round.
    crowded.Execute(0, 1);
    // Every file is logged once despite the refused posts, and the folder once.
    EXPECT_EQ(CountLogRecords(L"Log.FileWiped", Wiped(0, 1)), kFiles);
    EXPECT_EQ(CountLogRecords(L"Log.DirDeleted"), 1);
    ASSERT_EQ(listShowings.size(), 2u);
    // The 300 files plus their folder.
    EXPECT_EQ(listShowings[1].rows.size(), size_t(kFiles + 1));
}

TEST_F(FileWipeTest, VarnoxsOwnFilesAreLeftOutWithALineEachAndAnSsdGetsItsAdvice)
{
    FakeVolumeQueries volumes;  // C:, where the test's files lie, is a solid-state drive
    std::wstring notes = dir.WriteFile(L"tools\\notes.txt", "n");
    std::wstring program = dir.WriteFile(L"tools\\Varnox\\Varnox.exe", "exe");
    std::wstring logFile = dir.WriteFile(L"tools\\Varnox.log", "log");
    // The guards take the fake volumes and a function giving the program's own files: the program
    // folder and log inside the test folder, and no settings file.
    window.Guards = {&volumes, [&] { return OwnFiles{dir / L"tools\\Varnox", logFile, L""}; }};
    Run({dir / L"tools"}, [&] {
        ASSERT_TRUE(WaitFor(WipeWindowState::Ready));
        StartConfirmed();
        ASSERT_TRUE(WaitFor(WipeWindowState::Finished));
        EXPECT_EQ(window.LabelHeader.Caption(), Text(L"HeaderCompleted"));
    });
    auto line = [](const std::wstring& path, Protection reason) {
        return Language().GetText(L"WipeListWindow.LeftOut",
                                  {{L"Path", path}, {L"Reason", Language().GetText(LeftOutLogKey(reason))}});
    };
    ASSERT_EQ(listShowings.size(), 2u);
    const std::vector<std::wstring>& rows = listShowings[0].rows;
    // Two left-out lines, the line for the kept folder, and notes.txt.
    ASSERT_EQ(rows.size(), 4u);
    // What is left out comes first, in the order the scan met it; the folder holding it last.
    EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.begin() + 2),
              (std::set<std::wstring>{line(dir / L"tools\\Varnox", Protection::ProgramFolder),
                                      line(logFile, Protection::LogFile)}));
    EXPECT_EQ(rows[2], line(dir / L"tools", Protection::HoldsProtected));
    EXPECT_EQ(rows[3], notes);
    // The kept folder's row is typed as left out.
    EXPECT_EQ(listShowings[0].types[2], Language().GetText(L"WipeListWindow.LeftOutType"));
    for (const ListShowing& showing : listShowings)
        EXPECT_EQ(showing.advice, SolidStateAdvice({L"C:\\"}));
    // Only notes.txt was destroyed; the program and log survive.
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{notes});
    EXPECT_FALSE(FileExists(notes));
    EXPECT_TRUE(FileExists(program) && FileExists(logFile));
    // One log record for each of the three left-out items.
    EXPECT_EQ(CountLogRecords(L"Log.LeftOutProgramFolder", {}, dir / L"tools\\Varnox"), 1);
    EXPECT_EQ(CountLogRecords(L"Log.LeftOutLogFile", {}, logFile), 1);
    EXPECT_EQ(CountLogRecords(L"Log.LeftOutFolderKept", {}, dir / L"tools"), 1);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
    ASSERT_NE(window.Report(), nullptr);  // the report names what was left out too
    const std::vector<std::wstring>& told = window.Report()->otherRecords;
    // The report carries the same three left-out records; the log file's record is checked by its
    // text.
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(std::count(told.begin(), told.end(), logFile + L": " + Language().GetText(L"Log.LeftOutLogFile")), 1);
}
