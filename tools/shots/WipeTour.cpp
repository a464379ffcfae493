// The wipe list and the three wipe windows in each of their states.
#include "WindowTour.h"

#include <cstdio>
#include <functional>

#include "engine/FaultInjectingIo.h"
#include "engine/SimulatedVolume.h"
#include "settings/Oem.h"
#include "settings/Oemutils.h"
#include "settings/Vxuserconfig.h"
#include "support/FakeVolumeQueries.h"
#include "support/ReportAnswers.h"
#include "support/TempDir.h"
#include "ui/DriveWipeWindow.h"
#include "ui/FileWipeWindow.h"
#include "ui/Forms.h"
#include "ui/FreeSpaceWipeWindow.h"
#include "settings/Unicodelanguage.h"
#include "ui/Utils.h"
#include "ui/WipeListWindow.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/MessageDialog.h"
#include "ui/toolkit/TestDriver.h"

using namespace tk;

namespace {

// The bound, in milliseconds (two minutes), on every wait for a window state or button; a wait
// that reaches it returns without the state rather than hanging the tour.
constexpr DWORD kWait = 120000;

// CREATE_ALWAYS replaces a file left by an earlier fill, so every fill restores the same sizes; a
// file that cannot be opened is skipped without a report, which shows only as a shorter list in
// the pictures.
void WriteSample(const std::wstring& path, size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string content(size, 'v');
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// A scan that takes its time, so that the window is seen searching.
class SlowScan : public ScanFileSystem {
public:
    explicit SlowScan(DWORD delay) : delay(delay) {}
    // Only entries after the first pass through here, so with scanDelayMs 150 a listing of three
    // entries takes at least 300 ms more than a plain scan.
    bool FindNext(HANDLE find, WIN32_FIND_DATAW& entry) override
    {
        Sleep(delay);
        return ScanFileSystem::FindNext(find, entry);
    }

private:
    DWORD delay;
};

// Reports one file as compressed, as NTFS would; Wine compresses nothing.
class CompressingIo : public FaultInjectingIo {
public:
    std::wstring compressed;
    // Only the exact path string in `compressed` gains FILE_ATTRIBUTE_COMPRESSED; a failed lookup
    // is passed back unchanged as INVALID_FILE_ATTRIBUTES.
    DWORD Attributes(const std::wstring& path) override
    {
        DWORD attributes = FaultInjectingIo::Attributes(path);
        return path == compressed && attributes != INVALID_FILE_ATTRIBUTES ? attributes | FILE_ATTRIBUTE_COMPRESSED
                                                                            : attributes;
    }
};

class Shooter {
public:
    // The body runs after every member is built, so `documents` already names its folder when the
    // reports are pointed at it.
    Shooter(const TourSetup& setup, const TourStop& stop) : setup(setup), stop(stop)
    {
        reports.documents = documents.Path();
        noStore.AddGroup("Settings")->AddValue("ConfigStorageType")->SetInt(StoreNothing);
    }
    // Held by reference, as is `stop`: both must outlive the Shooter, which TourWipeWindows
    // ensures by building it from its own parameters.
    const TourSetup& setup;
    // Counts refused pictures, showings that had to be cancelled and jobs that ended before they
    // were seen running; TourWipeWindows returns it.
    int failures = 0;

    // The jobs' reports go to a folder of the shots' own; the simulated
    // volume's device describes itself as a test's does.
    void Prepare(TFormWipe& window)
    {
        window.UseReportSystem(reports);
        window.UseConfig(settings);
    }

    void Shoot(Form& form, const wchar_t* name)
    {
        // Every stop here is a picture; a refusal is counted and the tour goes on.
        if (!stop(form.Handle(), &form, name, true))
            ++failures;
    }
    // Runs one showing of `window`; `inside` acts in it, then the window closes.
    void Showing(TFormWipe& window, std::function<void()> inside, std::function<void()> execute)
    {
        // The action is queued before `execute` starts the showing, because the showing does not
        // end until the action presses Close; `inside` is copied in, the window and failures are
        // reached by reference.
        Application::Instance().QueueModalAction([&, inside](Form&) {
            inside();
            if (!Usable(window.ButtonClose)) {
                // Something took too long: end the job rather than wait for ever.
                ++failures;
                Press(window.ButtonCancel);
                PumpUntil([&] { return Usable(window.ButtonClose); }, kWait);
            }
            // Closing the window is what lets `execute` return to the caller.
            Press(window.ButtonClose);
        });
        execute();
    }
    // False after kWait without the state; callers go on to shoot regardless, and Showing cancels
    // a job still running.
    bool WaitFor(TFormWipe& window, WipeWindowState state) { return PumpUntil([&] { return window.State() == state; }, kWait); }
    // Waits until the job is a quarter of the way through its current item;
    // a job that ended first is a stop missed.
    bool WaitForProgress(TFormWipe& window)
    {
        // Finished ends the wait too, so a job too quick to catch costs no two-minute timeout.
        PumpUntil([&] { return window.PBFileProgress.Position() >= 25 || window.State() == WipeWindowState::Finished; },
                  kWait);
        // Testing for Running rather than for Finished also catches a wait that timed out in any
        // other state.
        if (window.State() != WipeWindowState::Running) {
            fwprintf(stderr, L"a job ended before it could be seen running\n");
            ++failures;
            return false;
        }
        return true;
    }

private:
    const TourStop& stop;
    TempDir documents;
    AnsweredReportSystem reports;
    COEMConfig noStore;
    VxUserConfig settings{noStore};
};

// Nothing is shown here: the action is queued for a later modal loop, in which the wipe list is
// pictured and then OK (confirm) or Cancel is pressed.
void ShootWipeList(Shooter& shooter, TFormWipeList& wipeList, const wchar_t* name, bool confirm)
{
    Application::Instance().QueueModalAction([&shooter, &wipeList, name, confirm](Form&) {
        shooter.Shoot(wipeList, name);
        Press(confirm ? wipeList.ButtonOK : wipeList.ButtonCancel);
    });
}

void ShootFileWipe(Shooter& shooter, TFormWipeList& wipeList, const std::wstring& samples)
{
    // Each write is delayed, so a nine-file job lasts long enough to picture it running and
    // paused.
    FaultInjectingIo slow;
    slow.Delay(IoCall::Write, shooter.setup.fileWriteDelayMs);
    TFormFileWipe window(slow);
    shooter.Prepare(window);
    // The window is local, so the registration is cleared at the end of this function before it is
    // destroyed.
    Forms().FileWipe = &window;
    // Makes three files at the top (180 KiB, 2 MiB, 3 KiB) and six 900 KiB photos in a subfolder:
    // nine files, 7631 KiB; an existing folder only makes CreateDirectoryW fail harmlessly.
    auto fill = [&] {
        CreateDirectoryW(samples.c_str(), nullptr);
        CreateDirectoryW((samples + L"\\Holiday photos").c_str(), nullptr);
        WriteSample(samples + L"\\Quarterly report.docx", 180 * 1024);
        WriteSample(samples + L"\\Budget 2026.xlsx", 2 * 1024 * 1024);
        WriteSample(samples + L"\\Passwords.txt", 3 * 1024);
        for (int photo = 1; photo <= 6; ++photo)
            WriteSample(samples + L"\\Holiday photos\\IMG_000" + std::to_wstring(photo) + L".jpg", 900 * 1024);
    };

    // Searching, then ready, confirmed, running, paused, completed.
    fill();
    SlowScan slowScan(shooter.setup.scanDelayMs);
    // A separate window with the slow scan, so only this showing is slowed and `window` below
    // lists at normal speed.
    TFormFileWipe searching(slow, SystemJobSystem(), &slowScan);
    shooter.Prepare(searching);
    searching.Selection = {samples};
    shooter.Showing(searching, [&] {
        // TargetList is checked for null first, since the list need not exist until the scan has
        // begun.
        PumpUntil([&] { return searching.TargetList() && searching.TargetList()->Count() >= 3; }, kWait);
        shooter.Shoot(searching, L"file-wipe-searching");
    }, [&] { searching.Execute(2, 1); });

    window.Selection = {samples};
    shooter.Showing(window, [&] {
        shooter.WaitFor(window, WipeWindowState::Ready);
        shooter.Shoot(window, L"file-wipe-ready");
        // Two list actions are queued before Start: one for the confirmation before the job and
        // one for the list shown when it is done.
        ShootWipeList(shooter, wipeList, L"wipe-list-confirm", true);
        ShootWipeList(shooter, wipeList, L"wipe-list-done", false);
        Press(window.ButtonStart);
        shooter.WaitForProgress(window);
        shooter.Shoot(window, L"file-wipe-running");
        Press(window.ButtonPauseResume);
        // A predicate that is never true pumps messages for a fixed 300 ms, letting the pause take
        // hold and the window repaint; a Sleep would block painting.
        PumpUntil([] { return false; }, 300);
        shooter.Shoot(window, L"file-wipe-paused");
        Press(window.ButtonPauseResume);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, L"file-wipe-completed");
    }, [&] { window.Execute(9, 1); });

    // Varnox's log among the selection, on a solid-state drive: left out, with the advice.
    fill();
    WriteSample(samples + L"\\Varnox.log", 40 * 1024);
    FakeVolumeQueries solidState;  // C: is a solid-state drive
    // The lambda's second path is the log just written, so the guard treats it as the program's
    // own and leaves it out of the wipe.
    window.Guards = {&solidState, [&] { return OwnFiles{L"C:\\Program Files\\Varnox", samples + L"\\Varnox.log", L""}; }};
    shooter.Showing(window, [&] {
        shooter.WaitFor(window, WipeWindowState::Ready);
        ShootWipeList(shooter, wipeList, L"wipe-list-confirm-left-out", false);
        Press(window.ButtonStart);
    }, [&] { window.Execute(2, 1); });
    // Default safeguards and no log again, so the showings that follow select only the nine fill
    // files.
    window.Guards = Safeguards();
    DeleteFileW((samples + L"\\Varnox.log").c_str());

    // Cancelled part of the way.
    fill();
    shooter.Showing(window, [&] {
        shooter.WaitFor(window, WipeWindowState::Ready);
        ShootWipeList(shooter, wipeList, L"wipe-list-confirm-folders", true);
        ShootWipeList(shooter, wipeList, L"wipe-list-cancelled", false);
        Press(window.ButtonStart);
        // Cancelling once at least three files are gone leaves the job cancelled part of the way
        // rather than finished.
        PumpUntil([&] { return window.StateData().FileDeletions >= 3; }, kWait);
        Press(window.ButtonCancel);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, L"file-wipe-cancelled");
    }, [&] { window.Execute(2, 1); });

    // A file another program holds open.
    fill();
    std::wstring locked = samples + L"\\Budget 2026.xlsx";
    // Share mode 0 keeps the file open to this handle alone, so the wipe cannot open it and ends
    // with errors until the handle is closed after the showing.
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    shooter.Showing(window, [&] {
        shooter.WaitFor(window, WipeWindowState::Ready);
        ShootWipeList(shooter, wipeList, L"wipe-list-confirm-errors", true);
        ShootWipeList(shooter, wipeList, L"wipe-list-done-errors", false);
        Press(window.ButtonStart);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, L"file-wipe-errors");
    }, [&] { window.Execute(2, 1); });
    CloseHandle(holder);
    // The held file survived the wipe, so the folder is removed to start the next fill clean.
    RemoveTree(samples);

    // A compressed file: destroyed, with a warning to wipe the free space.
    fill();
    CompressingIo compressing;
    compressing.compressed = samples + L"\\Budget 2026.xlsx";
    TFormFileWipe warning(compressing);
    // This window stands in as the file-wipe form for this showing only; the original is restored
    // right after.
    Forms().FileWipe = &warning;
    warning.Selection = {samples};
    shooter.Showing(warning, [&] {
        shooter.WaitFor(warning, WipeWindowState::Ready);
        // The confirmation gets OK and the done list Cancel, neither pictured.
        Application::Instance().QueueModalAction([&](Form&) { Press(wipeList.ButtonOK); });
        Application::Instance().QueueModalAction([&](Form&) { Press(wipeList.ButtonCancel); });
        Press(warning.ButtonStart);
        shooter.WaitFor(warning, WipeWindowState::Finished);
        shooter.Shoot(warning, L"file-wipe-warnings");
    }, [&] { warning.Execute(2, 1); });
    Forms().FileWipe = &window;
    RemoveTree(samples);

    // Nothing left to wipe.
    window.Selection = {samples + L"\\gone"};
    shooter.Showing(window, [&] {
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, L"file-wipe-nothing");
    }, [&] { window.Execute(2, 1); });
    Forms().FileWipe = nullptr;
}

void ShootVolumeWindow(Shooter& shooter, bool drive)
{
    const wchar_t* name = drive ? L"drive-wipe" : L"free-space-wipe";
    // For example, "drive-wipe" and "ready" give "drive-wipe-ready".
    auto shot = [name](const wchar_t* state) { return std::wstring(name) + L"-" + state; };
    auto run = [&](std::function<void(SimulatedVolume&)> prepare, std::function<void(TFormVolumeWipe&)> inside,
                   int method, int rounds) {
        // 4 KiB clusters, 16 MiB: a volume whose wipe takes a few seconds.
        SimulatedVolume volume(L"V:\\", 512, 8, 4096);
        volume.Fragment(11, 30, 40);
        prepare(volume);
        // Every write to the simulated volume waits volumeWriteDelayMs, so the wipe runs for
        // seconds.
        FaultInjectingIo slow(volume);
        slow.Delay(IoCall::Write, shooter.setup.volumeWriteDelayMs);
        std::unique_ptr<TFormVolumeWipe> window;
        if (drive)
            window = std::make_unique<TFormDriveWipe>(slow);
        else
            window = std::make_unique<TFormFreeSpaceWipe>(slow);
        TFormVolumeWipe& form = *window;
        shooter.Prepare(form);
        // The drive window's volume lies on a solid-state drive, the free-space window's on a disk.
        FakeVolumeQueries volumes;
        FakeVolumeQueries::Drive& described = volumes.AddDrive(volume.Root(), L"\\\\?\\Volume{5}\\");
        described.label = drive ? L"Backup" : L"Archive";
        // The product is widened before multiplying; here 4096 clusters of 4096 bytes give
        // 16777216 bytes.
        described.totalBytes = uint64_t(volume.TotalClusters()) * volume.ClusterSize();
        described.freeBytes = uint64_t(volume.FreeClusters()) * volume.ClusterSize();
        described.storage.product = drive ? L"Example SSD 512GB" : L"Example HDD 2TB";
        // No seek penalty with TRIM describes the drive window's solid-state device; the reverse
        // describes the free-space window's disk.
        described.storage.seekPenalty = drive ? 0 : 1;
        described.storage.trim = drive ? 1 : 0;
        form.Guards = {&volumes, [] { return OwnFiles{L"C:\\Program Files\\Varnox", L"", L""}; }};
        // The volume, the I/O, the window and the fake queries are locals of this call, so they
        // live until the showing has ended.
        shooter.Showing(form, [&] { inside(form); }, [&] { form.Execute(volume.Root(), method, rounds); });
    };
    // Every question the volume windows ask is answered Yes, so no dialog stops the tour; the hook
    // is removed on return.
    Application::Instance().SetMessageDialogHook([](const MessageDialogSetup&) { return mrYes; });
    run([](SimulatedVolume&) {}, [&](TFormVolumeWipe& window) {
        shooter.Shoot(window, shot(L"ready").c_str());
        Press(window.ButtonStart);
        shooter.WaitForProgress(window);
        PumpUntil([] { return false; }, 400);
        shooter.Shoot(window, shot(L"running").c_str());
        Press(window.ButtonPauseResume);
        PumpUntil([] { return false; }, 300);
        shooter.Shoot(window, shot(L"paused").c_str());
        Press(window.ButtonPauseResume);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, shot(L"completed").c_str());
    }, 9, 2);
    run([](SimulatedVolume&) {}, [&](TFormVolumeWipe& window) {
        Press(window.ButtonStart);
        shooter.WaitForProgress(window);
        // The job runs runBeforeCancelMs (600 ms by default) past the quarter mark before it is
        // cancelled.
        PumpUntil([] { return false; }, shooter.setup.runBeforeCancelMs);
        Press(window.ButtonCancel);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, shot(L"cancelled").c_str());
    }, 2, 1);
    run([drive](SimulatedVolume& volume) {
        if (drive) {
            // Writes that reach this sector fail with ERROR_CRC, so the drive wipe ends with
            // errors.
            volume.BadSector(20000, ERROR_CRC);
        } else {
            // Another program takes the first free run just before it is
            // placed on: what is left of the free space is less than all.
            Extent first = volume.FreeRuns().front();
            volume.beforeMove = [&volume, first, taken = false]() mutable {
                if (!taken)
                    volume.SetInUse(first.StartCluster, first.Clusters);
                taken = true;
            };
        }
    }, [&](TFormVolumeWipe& window) {
        Press(window.ButtonStart);
        shooter.WaitFor(window, WipeWindowState::Finished);
        shooter.Shoot(window, shot(L"errors").c_str());
    }, 2, 1);
    Application::Instance().SetMessageDialogHook(nullptr);
}

}  // namespace

int TourWipeWindows(const TourSetup& setup, const TourStop& stop)
{
    // The brand, for the exclamation picture of the wipe list; the texts in the tour's language.
    LoadOEMFile(setup.brandingFile, OEMConfig());
    // Kept so the language can be restored once the tour ends.
    int32_t language = Language().GetLanguageId();
    Language().SelectLanguage(setup.language);
    // The second question is answered, not shown: its dialog has a picture of its own.
    Application::Instance().SetMessageDialogHook([](const MessageDialogSetup&) { return mrYes; });
    InstallMessageDialogPresenter();
    InstallFileInfoDisplayLookup();
    Shooter shooter(setup, stop);
    TFormWipeList wipeList;
    Forms().WipeList = &wipeList;
    std::wstring samples = setup.scratchFolder + L"\\Varnox shots";
    // A folder left by an earlier run is removed, so its files cannot add to the lists.
    RemoveTree(samples);
    ShootFileWipe(shooter, wipeList, samples);
    ShootVolumeWindow(shooter, true);
    ShootVolumeWindow(shooter, false);
    Application::Instance().SetMessageDialogHook(nullptr);
    // Puts back the global state changed above: the registered forms, the wipe list's window, the
    // brand and the language.
    Forms() = ApplicationForms();
    wipeList.DestroyHandle();
    OEMConfig().Clear();
    Language().SelectLanguage(language);
    return shooter.failures;
}
