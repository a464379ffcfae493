// The drive and free-space wipe windows run end to end on the engine tests'
// simulated volume: the confirmation, the job, its texts and bar in every
// outcome, and the one log record of a volume wiped completely.
#include "WipeTestSupport.h"
#include "engine/SimulatedVolume.h"
#include "platform/SizeText.h"
#include "settings/Unicodelanguage.h"
#include "support/FakeVolumeQueries.h"
#include "ui/DriveWipeWindow.h"
#include "ui/FreeSpaceWipeWindow.h"
#include "ui/Safeguards.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/TestDriver.h"

using tk::Application;

namespace {

// The limit passed to every tk::PumpUntil wait here; when it runs out, WaitFor returns false and
// the ASSERT that checks it fails the test rather than leaving it waiting for a state that never
// comes.
constexpr DWORD kWait = 60000;

// Both windows share one SimulatedVolume through a single HeldIo, so the io counters and volume
// checks after a run cover whichever window ran, and a loop over both windows sees the calls of
// both.
class VolumeWipeTest : public WipeWindowTest {
protected:
    // V: is the simulated volume, a plain data drive on a disk that turns;
    // Windows is on C:, Varnox on E:.
    VolumeWipeTest()
    {
        // The drive is kept in archive so a test can change its storage after construction, as the
        // seek-penalty test does between showings.
        FakeVolumeQueries::Drive& data = *(archive = &volumes.AddDrive(L"V:\\", L"\\\\?\\Volume{00000056-0000-0000-0000-000000000001}\\"));
        data.label = L"Archive";
        // 8 << 20 is 8,388,608 bytes, the same as the simulated volume's 512 × 8 × 2048, and 5 <<
        // 20 is 5,242,880 bytes free; the drive-info test expects these two sizes, formatted.
        data.totalBytes = 8 << 20;
        data.freeBytes = 5 << 20;
        // A seekPenalty of 1 keeps the advice label hidden; the last test sets it to 0 to make it
        // appear.
        data.storage = {.vendor = L"Example", .product = L"Disk 8MB", .seekPenalty = 1};
        // Each of E: and Q: gets a volume name built from its own letter, so the guards can
        // resolve paths on them.
        for (wchar_t letter : std::wstring(L"EQ"))
            volumes.AddDrive(std::wstring(1, letter) + L":\\", L"\\\\?\\Volume{" + std::wstring(1, letter) + L"}\\");
        // Both windows get the same guards: the fake volume queries, and own files whose first
        // entry is E:\Varnox, which the refusal test expects as the cause on E:.
        for (TFormVolumeWipe* window : {static_cast<TFormVolumeWipe*>(&drive), static_cast<TFormVolumeWipe*>(&freeSpace)})
            window->Guards = {&volumes, [] { return OwnFiles{L"E:\\Varnox", L"", L""}; }};
    }

    // Runs one showing of `window` for the simulated volume; `inside` acts in it.
    void Run(TFormVolumeWipe& window, std::function<void()> inside, int method = 2, int rounds = 1)
    {
        // The action is queued before Execute shows the window, and it closes the window itself,
        // so Execute returns once the checks in inside have run; inside is captured by value
        // because it is the parameter.
        Application::Instance().QueueModalAction([&, inside](tk::Form&) {
            inside();
            CloseWipeWindow(window, &io);
        });
        // The defaults, method 2 and one round, are why most tests look for Wiped(2, 1) records.
        window.Execute(volume.Root(), method, rounds);
    }
    bool WaitFor(TFormVolumeWipe& window, WipeWindowState state)
    {
        return tk::PumpUntil([&] { return window.State() == state; }, kWait);
    }
    std::wstring Text(TFormVolumeWipe& window, const std::wstring& prefix, const std::wstring& suffix)
    {
        // Expected texts come from the language with the window's own variables, so a test
        // compares against the same key the window used, for example
        // "DriveWipeWindow.HeaderReady", and not against a literal.
        return Language().GetText(prefix + L"." + suffix, window.MakeVariables());
    }
    TextVariables Wiped(int method, int rounds)
    {
        // For example, Wiped(9, 2) gives WipeMethod "9" and RoundCount "2", the variables a log
        // record of that job must carry.
        return {{L"WipeMethod", std::to_wstring(method)}, {L"RoundCount", std::to_wstring(rounds)}};
    }
    // Starts the job, answering the question with Yes.
    void StartConfirmed(TFormVolumeWipe& window)
    {
        // The answer is set before the press because the question is asked while Start is being
        // pressed.
        AnswerDialogs(tk::mrYes);
        EXPECT_TRUE(tk::Press(window.ButtonStart));
    }

    FakeVolumeQueries volumes;
    FakeVolumeQueries::Drive* archive = nullptr;
    // 4 KiB clusters, 8 MiB.
    SimulatedVolume volume{L"V:\\", 512, 8, 2048};
    // Members are built in declaration order: volume before io and io before both windows, which
    // are given io; moving these lines would hand them an unbuilt object.
    HeldIo io{volume};
    TFormDriveWipe drive{io};
    TFormFreeSpaceWipe freeSpace{io};

    // Reports are answered for both windows after the base setup, so a run ends without a report
    // waiting for a user.
    void SetUp() override
    {
        WipeWindowTest::SetUp();
        AnswerReports(drive);
        AnswerReports(freeSpace);
    }
};

// Pairs a window with its text-key prefix and the key of its success record, so one loop can check
// both windows.
struct Kind {
    TFormVolumeWipe* window;
    const wchar_t* name;
    const wchar_t* logKey;
};

}  // namespace

TEST_F(VolumeWipeTest, AnsweringNoKeepsEitherWindowReadyAndTouchesNothing)
{
    for (Kind kind : {Kind{&drive, L"DriveWipeWindow", L"Log.DriveWiped"},
                      Kind{&freeSpace, L"FreeSpaceWipeWindow", L"Log.FreeSpaceWiped"}}) {
        SCOPED_TRACE(kind.name);
        TFormVolumeWipe& window = *kind.window;
        // Cleared for each window so the single-dialog check counts only this window's question.
        dialogTexts.clear();
        Run(window, [&] {
            EXPECT_EQ(window.Caption(), Language().GetText(std::wstring(kind.name) + L".Title"));
            EXPECT_EQ(window.LabelHeader.Caption(), Text(window, kind.name, L"HeaderReady"));
            // The ready header must name the root being wiped.
            EXPECT_NE(window.LabelHeader.Caption().find(L"V:\\"), std::wstring::npos);
            EXPECT_EQ(window.LabelProgress.Caption(), Text(window, kind.name, L"ProgressReady"));
            EXPECT_EQ(window.PBFileProgress.Position(), 0);
            AnswerDialogs(tk::mrNo);
            EXPECT_TRUE(tk::Press(window.ButtonStart));
            ASSERT_EQ(dialogTexts.size(), 1u);
            EXPECT_EQ(dialogTexts[0], Text(window, kind.name, L"Confirmation"));
            EXPECT_EQ(window.State(), WipeWindowState::Ready);
            EXPECT_FALSE(window.HasJob());
            EXPECT_EQ(window.TargetList(), nullptr);
            EXPECT_TRUE(tk::Usable(window.ButtonStart));
        });
    }
    // Checked once both windows have run: answering No wrote no record and made no io call at all.
    EXPECT_EQ(AppLog().Count(), 0u);
    EXPECT_EQ(io.TotalCalls(), 0);
}

TEST_F(VolumeWipeTest, ACompletedDriveWipeIsLoggedWithItsMethodAndRounds)
{
    // An unusual method and round count, 9 and 2, so the record's variables prove they reached the
    // job.
    Run(
        drive,
        [&] {
            StartConfirmed(drive);
            ASSERT_TRUE(WaitFor(drive, WipeWindowState::Finished));
            EXPECT_EQ(drive.LabelHeader.Caption(), Text(drive, L"DriveWipeWindow", L"HeaderCompleted"));
            EXPECT_EQ(drive.LabelProgress.Caption(), Text(drive, L"DriveWipeWindow", L"ProgressCompleted"));
            EXPECT_EQ(drive.PBFileProgress.Position(), 100);
            EXPECT_FALSE(tk::Usable(drive.ButtonStart));
            EXPECT_TRUE(tk::Usable(drive.ButtonClose));
        },
        9, 2);
    EXPECT_TRUE(volume.Dismounted());
    EXPECT_GT(volume.volumeWriteCalls.load(), 0);
    EXPECT_EQ(CountLogRecords(L"Log.DriveWiped", Wiped(9, 2), L"V:\\"), 1);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
}

TEST_F(VolumeWipeTest, ACompletedFreeSpaceWipeIsLoggedAndLeavesTheFilesAlone)
{
    volume.Fragment(3, 20, 30);
    volume.AddFile(L"V:\\keep.txt", std::string(10000, 'k'));
    Run(freeSpace, [&] {
        StartConfirmed(freeSpace);
        ASSERT_TRUE(WaitFor(freeSpace, WipeWindowState::Finished));
        EXPECT_EQ(freeSpace.LabelHeader.Caption(), Text(freeSpace, L"FreeSpaceWipeWindow", L"HeaderCompleted"));
        EXPECT_EQ(freeSpace.PBFileProgress.Position(), 100);
    });
    // The free-space wipe must leave the file's 10,000 bytes exactly as they were.
    EXPECT_EQ(volume.ContentOf(L"V:\\keep.txt"), std::string(10000, 'k'));
    EXPECT_EQ(CountLogRecords(L"Log.FreeSpaceWiped", Wiped(2, 1), L"V:\\"), 1);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
}

TEST_F(VolumeWipeTest, AVolumeThatCannotBeOpenedEndsWithErrorsOverAnEmptyBar)
{
    // Set once before the loop; the test expects the volume open to fail for both windows, so
    // neither writes anything.
    io.Fail(IoCall::Open, 1, ERROR_ACCESS_DENIED, true);
    for (Kind kind : {Kind{&drive, L"DriveWipeWindow", L"Log.DriveWiped"},
                      Kind{&freeSpace, L"FreeSpaceWipeWindow", L"Log.FreeSpaceWiped"}}) {
        SCOPED_TRACE(kind.name);
        TFormVolumeWipe& window = *kind.window;
        Run(window, [&] {
            StartConfirmed(window);
            ASSERT_TRUE(WaitFor(window, WipeWindowState::Finished));
            EXPECT_EQ(window.LabelHeader.Caption(), Text(window, kind.name, L"HeaderCompletedWithErrors"));
            // The bar stays at 0 because nothing was overwritten.
            EXPECT_EQ(window.PBFileProgress.Position(), 0);
        });
        EXPECT_EQ(CountLogRecords(kind.logKey, Wiped(2, 1)), 0);
    }
    // Summed over both windows: no write reached the image.
    EXPECT_EQ(volume.Image().writeCount, 0u);
}

TEST_F(VolumeWipeTest, ACancelledJobSaysCancelledAndShowsHowFarItGot)
{
    volume.Fragment(4, 20, 30);
    Run(freeSpace, [&] {
        // Writes are held so the job is still running when Cancel is pressed; the wait below makes
        // sure at least one write has begun.
        io.held = true;
        StartConfirmed(freeSpace);
        ASSERT_TRUE(tk::PumpUntil([&] { return io.writesStarted.load() >= 1; }, kWait));
        ASSERT_TRUE(tk::Press(freeSpace.ButtonCancel));
        // Released only after the press, so the held write can finish and the job can see the
        // cancel.
        io.held = false;
        ASSERT_TRUE(WaitFor(freeSpace, WipeWindowState::Finished));
        EXPECT_EQ(freeSpace.StateData().State, StateCancelled);
        EXPECT_EQ(freeSpace.LabelHeader.Caption(), Text(freeSpace, L"FreeSpaceWipeWindow", L"HeaderCancelled"));
        EXPECT_EQ(freeSpace.LabelProgress.Caption(), Text(freeSpace, L"FreeSpaceWipeWindow", L"ProgressCancelled"));
        const WipeStateData& data = freeSpace.StateData();
        // The bar shows the coverage: what was overwritten of what was free.
        EXPECT_LT(freeSpace.PBFileProgress.Position(), 100);
        // For example, with half the free bytes overwritten, CoveragePercent gives 50 and the bar
        // must show 50.
        EXPECT_EQ(freeSpace.PBFileProgress.Position(), CoveragePercent(data.Coverage));
    });
    EXPECT_EQ(CountLogRecords(L"Log.FreeSpaceWiped", Wiped(2, 1)), 0);
    EXPECT_EQ(CountLogRecords(LogCategory::Error), 0);
}

TEST_F(VolumeWipeTest, ACancelAfterAnErrorSaysSo)
{
    volume.Fragment(5, 20, 30);
    Extent first = volume.FreeRuns().front();
    // Moves onto the first free run fail with ERROR_INVALID_PARAMETER, which yields an error
    // record before the cancel.
    volume.RefuseMoves(first.StartCluster, first.Clusters, ERROR_INVALID_PARAMETER);
    Run(freeSpace, [&] {
        io.held = true;
        StartConfirmed(freeSpace);
        ASSERT_TRUE(tk::PumpUntil(
            [&] { return io.writesStarted.load() >= 1 && CountLogRecords(LogCategory::Error) >= 1; }, kWait));
        ASSERT_TRUE(tk::Press(freeSpace.ButtonCancel));
        io.held = false;
        ASSERT_TRUE(WaitFor(freeSpace, WipeWindowState::Finished));
        EXPECT_EQ(freeSpace.LabelHeader.Caption(),
                  Text(freeSpace, L"FreeSpaceWipeWindow", L"HeaderCancelledWithErrors"));
        EXPECT_EQ(freeSpace.LabelProgress.Caption(),
                  Text(freeSpace, L"FreeSpaceWipeWindow", L"ProgressCancelledWithErrors"));
    });
    EXPECT_EQ(CountLogRecords(L"Log.FreeSpaceWiped", Wiped(2, 1)), 0);
}

TEST_F(VolumeWipeTest, ADriveWithABadSectorIsNotReportedWiped)
{
    // An ERROR_CRC on sector 1000 lets the job finish, but with errors, no DriveWiped record, and
    // at least one error record naming V:\.
    volume.BadSector(1000, ERROR_CRC);
    Run(drive, [&] {
        StartConfirmed(drive);
        ASSERT_TRUE(WaitFor(drive, WipeWindowState::Finished));
        EXPECT_EQ(drive.LabelHeader.Caption(), Text(drive, L"DriveWipeWindow", L"HeaderCompletedWithErrors"));
        EXPECT_EQ(drive.LabelProgress.Caption(), Text(drive, L"DriveWipeWindow", L"ProgressCompletedWithErrors"));
    });
    EXPECT_EQ(CountLogRecords(L"Log.DriveWiped", Wiped(2, 1)), 0);
    EXPECT_GE(CountLogRecords(LogCategory::Error, L"V:\\"), 1);
}

TEST_F(VolumeWipeTest, FreeSpaceTakenByAnotherProgramIsNotReportedWipedAndTheNumbersSaySo)
{
    volume.Fragment(6, 20, 30);
    Extent first = volume.FreeRuns().front();
    // Another program takes the first free run just before it is placed on.
    bool taken = false;
    // The taken flag makes the hook act on the first move only, so just the first free run is
    // lost.
    volume.beforeMove = [&] {
        if (!taken) {
            taken = true;
            volume.SetInUse(first.StartCluster, first.Clusters);
        }
    };
    Run(freeSpace, [&] {
        StartConfirmed(freeSpace);
        ASSERT_TRUE(WaitFor(freeSpace, WipeWindowState::Finished));
        const WipeStateData& data = freeSpace.StateData();
        // The job still ends Completed; only its target's Success and the coverage show the loss.
        EXPECT_EQ(data.State, StateCompleted);
        EXPECT_EQ(freeSpace.TargetList()->At(0)->Success, 0);
        // The shortfall is exactly the taken run; for example, a run of 10 clusters of 4 KiB
        // leaves 40,960 bytes uncovered.
        EXPECT_EQ(data.Coverage.Total - data.Coverage.Current, first.Clusters * volume.ClusterSize());
        EXPECT_EQ(freeSpace.LabelHeader.Caption(),
                  Text(freeSpace, L"FreeSpaceWipeWindow", L"HeaderCompletedWithErrors"));
        EXPECT_NE(freeSpace.LabelHeader.Caption().find(FormatSizeKB(data.Coverage.Current)), std::wstring::npos);
        EXPECT_EQ(freeSpace.PBFileProgress.Position(), CoveragePercent(data.Coverage));
        EXPECT_LT(freeSpace.PBFileProgress.Position(), 100);
    });
    EXPECT_EQ(CountLogRecords(L"Log.FreeSpaceWiped", Wiped(2, 1)), 0);
    // One skip record, carrying the count of clusters that were taken.
    EXPECT_EQ(CountLogRecords(L"Log.FreeSpaceClustersSkipped", {{L"ClusterCount", std::to_wstring(first.Clusters)}}),
              1);
}

TEST_F(VolumeWipeTest, TheRoundsLabelShowsWhatTheTrackBarHoldsHoweverItWasSet)
{
    // The first showing starts at 7 rounds; the second starts at 2, so it must not keep 7 from the
    // showing before.
    Run(drive, [&] { EXPECT_EQ(drive.LabelWipePassesCount.Caption(), L"7"); }, 2, 7);
    Run(drive, [&] {
        EXPECT_EQ(drive.TBWipePasses.Position(), 2);
        EXPECT_EQ(drive.LabelWipePassesCount.Caption(), L"2");
        drive.TBWipePasses.SetPosition(5);
        EXPECT_EQ(drive.LabelWipePassesCount.Caption(), L"5");
        // The method list and the header follow a change of the method at once.
        drive.CBWipeMethod.SetItemIndex(4);
        SendMessageW(drive.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(drive.CBWipeMethod.Handle()), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(drive.CBWipeMethod.Handle()));
        EXPECT_EQ(drive.MakeVariables()[L"WipeMethod"], L"4");
        StartConfirmed(drive);
        ASSERT_TRUE(WaitFor(drive, WipeWindowState::Finished));
    }, 2, 2);
    // The job ran the rounds and method the window showed.
    EXPECT_EQ(CountLogRecords(L"Log.DriveWiped", Wiped(4, 5), L"V:\\"), 1);
}

TEST_F(VolumeWipeTest, WithoutItsSimulatedVolumeAnUnattendedRunNeverReachesADevice)
{
    // This window is built without the test's HeldIo, unlike drive; the test expects the press to
    // go straight to Finished with no job.
    TFormDriveWipe system;
    AnswerReports(system);
    system.Guards = drive.Guards;
    AnswerDialogs(tk::mrYes);
    Application::Instance().QueueModalAction([&](tk::Form&) {
        EXPECT_TRUE(tk::Press(system.ButtonStart));
        EXPECT_EQ(system.State(), WipeWindowState::Finished);
        EXPECT_FALSE(system.HasJob());
        EXPECT_EQ(system.LabelHeader.Caption(),
                  Language().GetText(L"DriveWipeWindow.HeaderCompletedWithErrors", system.MakeVariables()));
        CloseWipeWindow(system);
    });
    // A drive letter the test prefix does not have, should the refusal ever fail.
    system.Execute(L"Q:\\", 2, 1);
    // Two dialogs in all: the question answered Yes, and one more after it.
    EXPECT_EQ(dialogTexts.size(), 2u);
    EXPECT_EQ(CountLogRecords(LogCategory::Error, L"Q:\\"), 1);
    EXPECT_EQ(CountLogRecords(L"Log.DriveWiped", Wiped(2, 1)), 0);
}

TEST_F(VolumeWipeTest, ADriveJobOnAVolumeTheSystemOrVarnoxNeedsIsRefusedBeforeAnyQuestion)
{
    // The system volume is also reached through a subst letter and a mount folder, and each must
    // be refused as the Windows volume.
    volumes.Redirect(L"S:\\", L"C:\\Data");      // a subst letter onto the system volume
    volumes.Mount(L"Q:\\Mnt\\System", L"C:\\");  // and a folder it is mounted at
    volumes.AddDrive(L"P:\\", L"\\\\?\\Volume{P}\\");
    // The file list holds PAGEFILE.SYS, yet the expected cause is P:\pagefile.sys, so the refusal
    // text does not simply echo the stored name.
    volumes.files = {L"P:\\PAGEFILE.SYS"};
    struct Case {
        const wchar_t* root;
        const wchar_t* refusal;
        const wchar_t* cause;
    };
    for (Case c : {Case{L"C:\\", L"RefusedWindows", L"C:\\Windows"}, Case{L"S:\\", L"RefusedWindows", L"C:\\Windows"},
                   Case{L"Q:\\Mnt\\System\\", L"RefusedWindows", L"C:\\Windows"},
                   Case{L"P:\\", L"RefusedPageFile", L"P:\\pagefile.sys"}, Case{L"E:\\", L"RefusedProgram", L"E:\\Varnox"}}) {
        // The root is narrowed one character at a time, which is enough for these ASCII roots.
        SCOPED_TRACE(testing::Message() << std::string(c.root, c.root + wcslen(c.root)));
        dialogTexts.clear();
        // The log and dialogs are cleared so each case counts only its own refusal.
        AppLog().Clear();
        AnswerDialogs(tk::mrYes);
        Application::Instance().QueueModalAction([&](tk::Form&) {
            EXPECT_TRUE(tk::Press(drive.ButtonStart));
            // The window stays Ready with no job: the refusal comes at the press, before any
            // question.
            EXPECT_EQ(drive.State(), WipeWindowState::Ready);
            EXPECT_FALSE(drive.HasJob());
            CloseWipeWindow(drive, &io);
        });
        drive.Execute(c.root, 2, 1);
        const std::wstring key = std::wstring(L"DriveWipeWindow.") + c.refusal;
        const TextVariables why = {{L"WipeMethod", L"2"}, {L"RootPath", c.root}, {L"Cause", c.cause}};
        ASSERT_EQ(dialogTexts.size(), 1u) << "the refusal, and no question";
        EXPECT_EQ(dialogTexts[0], Language().GetText(key, why));
        EXPECT_EQ(CountLogRecords(key, why, c.root), 1);
    }
    // Across all five refusals, io was never called.
    EXPECT_EQ(io.TotalCalls(), 0);
    // The free space of the system volume may be wiped: its question is asked.
    dialogTexts.clear();
    // No is answered so the free-space check ends at its question.
    AnswerDialogs(tk::mrNo);
    Application::Instance().QueueModalAction([&](tk::Form&) {
        EXPECT_TRUE(tk::Press(freeSpace.ButtonStart));
        CloseWipeWindow(freeSpace, &io);
    });
    freeSpace.Execute(L"C:\\", 2, 1);
    ASSERT_EQ(dialogTexts.size(), 1u);
    EXPECT_EQ(dialogTexts[0], Text(freeSpace, L"FreeSpaceWipeWindow", L"Confirmation"));
}

TEST_F(VolumeWipeTest, TheWindowsShowTheDriveAboveStartAndAdviseOnlyForASolidStateOne)
{
    // The same V: drive is shown first as a turning disk, then as a solid-state one, by changing
    // archive between showings.
    for (int8_t seekPenalty : {1, 0}) {
        archive->storage.seekPenalty = seekPenalty;
        for (TFormVolumeWipe* window : {static_cast<TFormVolumeWipe*>(&drive), static_cast<TFormVolumeWipe*>(&freeSpace)}) {
            SCOPED_TRACE(testing::Message() << "seek penalty " << int(seekPenalty) << (window == &drive ? ", drive" : ""));
            Run(*window, [&] {
                // DeviceModel is the vendor and product joined by a space; Capacity and FreeSpace
                // are the fixture's 8 MiB and 5 MiB.
                const TextVariables facts = {
                    {L"Drive", L"V:"}, {L"DriveName", L"Archive"}, {L"FileSystem", L"NTFS"},
                    {L"Capacity", FormatByteSize(8 << 20)}, {L"FreeSpace", FormatByteSize(5 << 20)},
                    {L"DeviceModel", L"Example Disk 8MB"}, {L"Removable", Language().GetText(L"Drive.NotRemovable")}};
                EXPECT_EQ(window->LabelDriveInfo.Caption(), Language().GetText(L"Drive.Info", facts));
                EXPECT_EQ(window->LabelAdvice.Visible(), seekPenalty == 0);
                if (seekPenalty == 0) {
                    EXPECT_EQ(window->LabelAdvice.Caption(), SolidStateAdvice({L"V:\\"}));
                }
                // Between the bar and the method, and the window holds everything.
                const tk::Control& last = seekPenalty == 0 ? window->LabelAdvice : window->LabelDriveInfo;
                EXPECT_GE(window->LabelDriveInfo.BoundsPx().top, window->PBFileProgress.BoundsPx().bottom);
                EXPECT_LT(last.BoundsPx().bottom, window->CBWipeMethod.BoundsPx().top);
                RECT client{};
                GetClientRect(window->Handle(), &client);
                // Start must lie inside the client area, so the window is tall enough for the
                // added labels.
                EXPECT_LE(window->ButtonStart.BoundsPx().bottom, client.bottom);
            });
        }
    }
}
