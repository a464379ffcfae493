// Every job leaves a report made from its own targets and records: a file job
// with a destroyed, a failed, an interrupted and two unreached items checked
// against the log record by record, the volume of a drive and a free-space
// job, a copy saved through the dialog, and a report that cannot be written.
#include "WipeTestSupport.h"
#include "engine/SimulatedVolume.h"
#include "platform/SystemError.h"
#include "report/ReportFiles.h"
#include "settings/Unicodelanguage.h"
#include "support/FakeVolumeQueries.h"
#include "support/TempDir.h"
#include "ui/DriveWipeWindow.h"
#include "ui/FileWipeWindow.h"
#include "ui/Forms.h"
#include "ui/FreeSpaceWipeWindow.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Components.h"
#include "ui/toolkit/TestDriver.h"

using tk::Application;

namespace {

constexpr DWORD kWait = 60000;

// The report files in the default report folder of `reports`, with `extension`.
std::vector<std::wstring> ReportFiles(const AnsweredReportSystem& reports, const wchar_t* extension)
{
    // Reports land in a fixed subfolder under the documents folder that the answered report system
    // names. The trailing backslash lets each found name be appended straight onto the folder.
    std::wstring folder = reports.documents + L"\\Varnox reports\\";
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    // The loop body runs only if FindFirstFileW found a first entry. Each pass records the current
    // entry before FindNextFileW moves on, so a missing folder or a folder with no match gives an
    // empty list. The order is whatever the file system returns.
    HANDLE find = FindFirstFileW((folder + L"*." + extension).c_str(), &entry);
    for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &entry))
        found.push_back(folder + entry.cFileName);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    return found;
}

// The texts of the log's records about `target`, in order.
std::vector<std::wstring> LogTexts(const std::wstring& target)
{
    std::vector<std::wstring> texts;
    // Scans the whole application log by index on every call and skips records about other
    // targets. The result keeps the log's order for this one target, and a target with no records
    // gives an empty list.
    for (size_t index = 0; index < AppLog().Count(); ++index)
        if (AppLog().At(index).target == target)
            texts.push_back(AppLog().At(index).text);
    return texts;
}

// SetUp registers this fixture's file window as the file-wipe form, so lookups through Forms()
// during a run reach this instance, and then answers its report prompts.
class JobReportTest : public WipeWindowTest {
protected:
    void SetUp() override
    {
        WipeWindowTest::SetUp();
        Forms().FileWipe = &files;
        AnswerReports(files);
    }
    // One showing of the file window over `selection`: Start confirmed, `inside` while the job runs or after it.
    void RunFiles(const std::vector<std::wstring>& selection, std::function<void()> inside)
    {
        files.Selection = selection;
        // The action is queued before Execute, because Execute shows the window modally and
        // returns only once CloseWipeWindow has closed it. `inside` is captured by value so it is
        // still alive when the modal loop runs the action.
        Application::Instance().QueueModalAction([&, inside](tk::Form&) {
            EXPECT_TRUE(tk::PumpUntil([&] { return files.State() == WipeWindowState::Ready; }, kWait));
            // Answers the two list showings a run brings: the list confirmed before the job and
            // the done list after it. The first test checks listShowings[1] as the done list.
            AnswerWipeList(true);
            AnswerWipeList(false);
            EXPECT_TRUE(tk::Press(files.ButtonStart));
            inside();
            EXPECT_TRUE(tk::PumpUntil([&] { return files.State() == WipeWindowState::Finished; }, kWait));
            CloseWipeWindow(files, &io);
        });
        files.Execute(2, 1);
    }

    // Members are built in declaration order, so `io` exists before `files` is constructed with
    // it.
    TempDir dir;
    HeldIo io;
    TFormFileWipe files{io};
};

}  // namespace

TEST_F(JobReportTest, AFileJobsRowsAreItsTargetsWithTheResultsTheDoneListAndTheLogGiveThem)
{
    const std::wstring a = dir.WriteFile(L"a.txt", std::string(5000, 'a'));
    const std::wstring b = dir.WriteFile(L"b.txt", "held open elsewhere");
    const std::wstring c = dir.WriteFile(L"c.txt", std::string(5000, 'c'));
    const std::wstring d = dir.WriteFile(L"d.txt", "never reached");
    const std::wstring e = dir.MakeDir(L"empty");
    // Share mode 0 makes every other open of b fail while this handle lives, so the job's attempt
    // on b fails. The handle is closed only after the window has closed.
    HANDLE other = CreateFileW(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // After the first delete, the next write (c's) waits; the job is cancelled there.
    std::atomic<int> writesAtHold{0};
    // beforeDelete runs before each delete. The exchange lets only the first one set `held` and
    // record how many writes had started, and from then on the next write waits.
    io.beforeDelete = [&](const std::wstring&) {
        if (!io.held.exchange(true))
            writesAtHold = io.writesStarted.load();
    };
    std::wstring proposed;
    RunFiles({a, b, c, d, e}, [&] {
        // Waits until the hold is set and a write beyond the recorded count has begun, which is
        // c's blocked write. Cancel therefore lands while c is being written.
        ASSERT_TRUE(tk::PumpUntil([&] { return io.held && io.writesStarted > writesAtHold; }, kWait));
        // While the job runs, Save report is not shown.
        EXPECT_FALSE(tk::Showing(files.ButtonSaveReport));
        EXPECT_TRUE(tk::Press(files.ButtonCancel));
        // Clearing the hook before releasing the hold keeps any later delete from setting it
        // again. Releasing it lets the blocked write return, so the job can reach Finished.
        io.beforeDelete = nullptr;
        io.held = false;
        ASSERT_TRUE(tk::PumpUntil([&] { return files.State() == WipeWindowState::Finished; }, kWait));
        // A copy anywhere: a name without an extension takes the type chosen in the dialog.
        Application::Instance().SetSaveDialogHook([&](tk::SaveDialog& dialog) {
            proposed = dialog.FileName;
            dialog.FileName = dir / L"copy";
            dialog.FilterIndex = 2;
            return true;
        });
        EXPECT_TRUE(tk::Press(files.ButtonSaveReport));
        // Clearing the hook keeps it from answering dialogs in other tests.
        Application::Instance().SetSaveDialogHook(nullptr);
    });
    CloseHandle(other);

    const JobReport* report = files.Report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->cancelled);
    // Trace: a is destroyed before the hold, b fails because it is locked, c is kept because
    // cancel came during its write, and d and the empty folder e never start.
    const std::vector<std::pair<std::wstring, uint8_t>> expected = {
        {a, OutcomeDestroyed}, {b, OutcomeFailed}, {c, OutcomeKept}, {d, OutcomeNotStarted}, {e, OutcomeNotStarted}};
    ASSERT_EQ(report->rows.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(report->rows[row].path, expected[row].first);
        EXPECT_EQ(report->rows[row].outcome, expected[row].second);
        // The reason texts are the target's log records, one by one.
        EXPECT_EQ(report->rows[row].reasons, LogTexts(expected[row].first));
        // Only row 0, a, is gone; every other target still exists as a file or a folder.
        EXPECT_EQ(FileExists(expected[row].first) || DirectoryExists(expected[row].first), row != 0);
    }
    EXPECT_EQ(LogTexts(a).size(), 1u);
    EXPECT_EQ(LogTexts(b).size(), 1u);
    // The done list showed exactly the destroyed row.
    ASSERT_EQ(listShowings.size(), 2u);
    EXPECT_EQ(listShowings[1].rows, std::vector<std::wstring>{a});
    // The four totals add up to the five targets: 1 destroyed, 1 failed, 1 kept and 2 not started.
    EXPECT_EQ(report->totals.destroyed + report->totals.kept + report->totals.failed + report->totals.notStarted, 5);

    // Written on its own, as a page and a CSV file; the copy is the same CSV file.
    std::vector<std::wstring> pages = ReportFiles(reports, L"html"), tables = ReportFiles(reports, L"csv");
    // The job itself wrote exactly one page and one table.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(tables.size(), 1u);
    // The dialog proposed the report's base name with .html, though the copy was saved in the CSV
    // type.
    EXPECT_EQ(proposed, ReportBaseName(*report) + L".html");
    std::string page, table, copy;
    ASSERT_TRUE(ReadWholeFile(pages[0], page) && ReadWholeFile(tables[0], table) && ReadWholeFile(dir / L"copy", copy));
    EXPECT_EQ(copy, table);
    for (const auto& [path, outcome] : expected)
        EXPECT_NE(table.find("\r\n" + std::string(path.begin(), path.end()) + ","), std::string::npos);
    // The page marks the kept row with a cell of class "kept".
    EXPECT_NE(page.find("<td class=\"kept\">"), std::string::npos);
}

TEST_F(JobReportTest, DriveAndFreeSpaceJobsReportTheirVolumeAndItsDevice)
{
    // 512 × 8 gives the 4096-byte clusters the checks multiply by, and with 2048 clusters the
    // capacity is 2048 × 4096 bytes.
    SimulatedVolume volume{L"V:\\", 512, 8, 2048};
    // Part of the volume is marked in use, so the free bytes fall below the capacity and the two
    // jobs' row sizes differ.
    volume.SetInUse(0, 300);
    TFormFreeSpaceWipe freeSpace{volume};
    TFormDriveWipe drive{volume};
    FakeVolumeQueries described;  // V: is a data volume, described as the reports' answers are
    FakeVolumeQueries::Drive& v = described.AddDrive(L"V:\\", L"\\\\?\\Volume{V}\\");
    v.label = reportVolumes.label, v.serialNumber = 0x1234ABCD;
    v.storage = {.product = L"ACME Disk 2000", .serialNumber = L"SN-0042"};
    // Every dialog is answered Yes, so the jobs' confirmations go through.
    AnswerDialogs(tk::mrYes);
    // The same volume serves both windows in turn, the free-space job first and then the drive
    // job.
    for (TFormVolumeWipe* window : std::initializer_list<TFormVolumeWipe*>{&freeSpace, &drive}) {
        const bool whole = window == &drive;
        SCOPED_TRACE(whole ? "drive" : "free space");
        // Before each run the window's guards are pointed at the described volume and its report
        // prompts are answered.
        window->Guards.volumes = &described;
        AnswerReports(*window);
        // Read before Execute, because the report's freeAtStart must hold the figure from before
        // the job.
        const uint64_t freeBefore = static_cast<uint64_t>(volume.FreeClusters()) * 4096;
        Application::Instance().QueueModalAction([&](tk::Form&) {
            EXPECT_TRUE(tk::Press(window->ButtonStart));
            EXPECT_TRUE(tk::PumpUntil([&] { return window->State() == WipeWindowState::Finished; }, kWait));
            EXPECT_TRUE(tk::Showing(window->ButtonSaveReport));
            CloseWipeWindow(*window);
        });
        window->Execute(volume.Root(), 2, 1);
        const JobReport* report = window->Report();
        ASSERT_NE(report, nullptr);
        const VolumeFacts& facts = report->volume;
        EXPECT_TRUE(report->hasVolume);
        EXPECT_EQ(facts.root, L"V:\\");
        EXPECT_EQ(facts.label, reportVolumes.label);
        EXPECT_EQ(facts.fileSystem, L"NTFS");
        EXPECT_EQ(facts.serialNumber, 0x1234ABCDu);
        EXPECT_EQ(facts.deviceModel, L"ACME Disk 2000");
        EXPECT_EQ(facts.deviceSerial, L"SN-0042");
        EXPECT_EQ(facts.capacity, 2048u * 4096u);
        EXPECT_EQ(facts.freeAtStart, freeBefore);
        ASSERT_EQ(report->rows.size(), 1u);
        EXPECT_EQ(report->rows[0].outcome, OutcomeDestroyed);
        // A drive row counts the whole capacity; a free-space row counts only the bytes free at
        // the start.
        EXPECT_EQ(report->rows[0].size, whole ? facts.capacity : freeBefore);
        EXPECT_EQ(report->rows[0].reasons, LogTexts(L"V:\\"));
        ASSERT_FALSE(report->steps.empty());
        EXPECT_EQ(report->steps[0].captionKey, whole ? L"Report.StepDismounted" : L"Report.StepTempFilesPlaced");
        // Clearing the log between runs keeps the second report's reasons, which are compared with
        // the same root's records, free of the first run's records.
        AppLog().Clear();
    }
    std::string page;
    ASSERT_EQ(ReportFiles(reports, L"html").size(), 2u);
    // Either page will do, since both jobs describe the same volume.
    ASSERT_TRUE(ReadWholeFile(ReportFiles(reports, L"html")[0], page));
    // The page shows the serial as two hyphenated halves and the label with its ampersand and
    // angle brackets escaped as HTML entities.
    for (const char* shown : {"1234-ABCD", "ACME Disk 2000", "SN-0042", "Backup &amp; &lt;Archive&gt;"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

TEST_F(JobReportTest, AReportThatCannotBeWrittenShowsOneErrorAndLeavesTheJobAsItWas)
{
    // "Varnox reports" cannot be made inside a file.
    reports.documents = dir.WriteFile(L"not a folder", "x");
    const std::wstring a = dir.WriteFile(L"a.txt", std::string(700, 'a'));
    // The error boxes are answered OK.
    AnswerDialogs(tk::mrOK);
    std::wstring header;
    RunFiles({a}, [&] {
        ASSERT_TRUE(tk::PumpUntil([&] { return files.State() == WipeWindowState::Finished; }, kWait));
        header = files.LabelHeader.Caption();
        // A report that failed to write leaves the header at the plain completed text.
        EXPECT_EQ(header, Language().GetText(L"FileWipeWindow.HeaderCompleted", files.MakeVariables()));
        // Saving a copy where no folder is fails the same way.
        Application::Instance().SetSaveDialogHook([&](tk::SaveDialog& dialog) {
            // The folder "missing" is never made, so writing the copy fails with path not found.
            dialog.FileName = dir / L"missing\\copy.html";
            return true;
        });
        EXPECT_TRUE(tk::Press(files.ButtonSaveReport));
        Application::Instance().SetSaveDialogHook(nullptr);
        // The failed copy does not change the header either.
        EXPECT_EQ(files.LabelHeader.Caption(), header);
    });
    const std::wstring folder = reports.documents + L"\\Varnox reports";
    TextVariables failure{{L"ReportFile", folder}}, copyFailure{{L"ReportFile", dir / L"missing\\copy.html"}};
    // The expected texts carry the system error: ERROR_DIRECTORY for the folder under a file and
    // ERROR_PATH_NOT_FOUND for the copy.
    AddSystemError(failure, ERROR_DIRECTORY);
    AddSystemError(copyFailure, ERROR_PATH_NOT_FOUND);
    // There is one box per failed write, the automatic one first.
    ASSERT_EQ(dialogTexts.size(), 2u);
    EXPECT_EQ(dialogTexts[0], Language().GetText(L"Report.WriteFailed", failure));
    EXPECT_EQ(dialogTexts[1], Language().GetText(L"Report.WriteFailed", copyFailure));
    // The automatic write's record targets the report folder.
    EXPECT_EQ(CountLogRecords(L"Log.ReportWriteError", failure, folder), 1);
    EXPECT_EQ(CountLogRecords(L"Log.ReportWriteError", copyFailure), 1);
    // These two write errors are the only error records in the log.
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 2);
    EXPECT_FALSE(FileExists(a));
    ASSERT_NE(files.Report(), nullptr);
    // Report failures neither mark the report with errors nor count as failed or partial targets.
    EXPECT_FALSE(files.Report()->withErrors);
    EXPECT_EQ(files.StateData().FailedCount + files.StateData().PartialCount, 0);
}
