// Pausing, cancelling and destroying jobs, and the progress throttle.
#include <gtest/gtest.h>

#include <atomic>

#include "FaultInjectingIo.h"
#include "JobHarness.h"
#include "support/TempDir.h"

namespace {

// A file of `transfers` full transfers, whose every write takes `delay` ms.
struct SlowJob {
    // The big file is added first, so it is always index 0 in the list; the `extraFiles` small
    // files follow it in order.
    explicit SlowJob(int transfers, DWORD delay = 20, int extraFiles = 0)
    {
        // The size comes from the drive's sector size, so the big file is exactly `transfers`
        // whole transfers and tests can compare write counts against that number.
        const size_t transfer = TransferWriter::TransferBytes(uint32_t(SectorSize()) * 512);
        std::vector<std::wstring> paths{dir.WriteFile(L"big", std::string(transfer * transfers, 'b'))};
        for (int i = 0; i < extraFiles; ++i)
            paths.push_back(dir.WriteFile(L"small" + std::to_wstring(i), "small"));
        list = ListOf(paths);
        // Only the job's writes through `io` are slowed; the files above were written through
        // `dir`, so setting up the job is not delayed.
        io.Delay(IoCall::Write, delay);
    }
    TempDir dir;
    std::unique_ptr<FileList> list;
    FaultInjectingIo io;
    RecordingHandler handler;
};

TEST(JobControl, EmptyListEndsCompletedWithoutRecords)
{
    FileList list;
    RecordingHandler handler;
    // The first argument becomes WipeMethod and the third RoundCount, as
    // ProgressReportsCarryTheJobsState checks; the job still reports a pass count for method 12
    // even with nothing to wipe.
    RunJob(12, TargetFiles, 3, list, handler, SystemWipeIo());
    EXPECT_EQ(handler.finishedCount, 1);
    EXPECT_EQ(handler.finalState.State, StateCompleted);
    EXPECT_EQ(handler.finalState.TargetCount, 0);
    EXPECT_EQ(handler.finalState.PassCount, 35);
    EXPECT_TRUE(handler.logs.empty());
    EXPECT_TRUE(handler.deleted.empty());
}

TEST(JobControl, PauseHoldsAtACheckpointAndResumeFinishes)
{
    SlowJob job(8);
    WiperThread thread(2, TargetFiles, 1, *job.list, job.handler, job.io);
    // Waiting for two writes puts the worker part way through the big file before the pause.
    ASSERT_TRUE(PumpUntil([&] { return job.io.Calls(IoCall::Write) >= 2; }));
    thread.Pause();
    // The 100 ms lets a write already in progress (20 ms each) finish, so the worker has reached
    // its checkpoint before the count is sampled.
    PumpUntil([] { return false; }, 100);
    int held = job.io.Calls(IoCall::Write);
    // Another 300 ms with no new write shows that the worker is held; unpaused, it would have made
    // several more 20 ms writes in that time.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(job.io.Calls(IoCall::Write), held);
    EXPECT_EQ(job.handler.finishedCount, 0);
    thread.Resume();
    ASSERT_TRUE(PumpUntil([&] { return job.handler.finishedCount > 0; }));
    EXPECT_EQ(job.handler.finalState.State, StateCompleted);
    // The single big file is the only target, so one deletion means it was wiped completely after
    // the resume.
    EXPECT_EQ(job.handler.finalState.FileDeletions, 1);
}

TEST(JobControl, CancelWhilePausedEndsPromptlyAsCancelled)
{
    SlowJob job(8);
    WiperThread thread(2, TargetFiles, 1, *job.list, job.handler, job.io);
    ASSERT_TRUE(PumpUntil([&] { return job.io.Calls(IoCall::Write) >= 1; }));
    thread.Pause();
    PumpUntil([] { return false; }, 100);
    // Timing starts once the pause has settled, so it measures only how long the cancel takes to
    // end the job.
    DWORD start = GetTickCount();
    thread.Cancel();
    ASSERT_TRUE(PumpUntil([&] { return job.handler.finishedCount > 0; }));
    // The pause polls every 10 ms; allow for a loaded machine.
    EXPECT_LT(GetTickCount() - start, 500u);
    EXPECT_EQ(job.handler.finalState.State, StateCancelled);
}

TEST(JobControl, CancelMidPassLeavesThatFilePartialAndTheRestUntouched)
{
    // There are three targets: the eight-transfer big file at index 0, then two small files that
    // the cancel stops the job from reaching.
    SlowJob job(8, 20, 2);
    WiperThread thread(2, TargetFiles, 1, *job.list, job.handler, job.io);
    ASSERT_TRUE(PumpUntil([&] { return job.io.Calls(IoCall::Write) >= 2; }));
    thread.Cancel();
    ASSERT_TRUE(PumpUntil([&] { return job.handler.finishedCount > 0; }));
    const WipeStateData& state = job.handler.finalState;
    EXPECT_EQ(state.State, StateCancelled);
    // TargetIndex 0 shows the job stopped on the big file; the file it was writing counts as
    // partial and nothing was deleted.
    EXPECT_EQ(state.TargetIndex, 0);
    EXPECT_EQ(state.PartialCount, 1);
    EXPECT_EQ(state.FileDeletions, 0);
    EXPECT_LT(job.io.Calls(IoCall::Write), 8);
    // No target is marked as a success and all three still exist, including the two small files
    // that were never opened.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(job.list->At(i)->Success, 0) << i;
        EXPECT_TRUE(FileExists(job.list->At(i)->Path)) << i;
    }
    // A cancel produces no log record.
    EXPECT_TRUE(job.handler.logs.empty());
}

TEST(JobControl, DestroyingARunningJobDeliversEverythingPostedAndNothingAfter)
{
    SlowJob job(8);
    // The second Open is the second file's, so its FileOpenError record is posted while the first
    // file's deletion record is also waiting.
    job.io.Fail(IoCall::Open, 2, ERROR_ACCESS_DENIED);  // the second file's record is queued, never pumped
    std::wstring second = job.dir.WriteFile(L"second", "x");
    job.list->Add(new FileInfo(second));
    // Writes are no longer delayed, so the worker gets through the big file quickly and reaches
    // the second file.
    job.io.Delay(IoCall::Write, 0);
    auto thread = std::make_unique<WiperThread>(2, TargetFiles, 1, *job.list, job.handler, job.io);
    // Let the worker run and post without delivering anything.
    while (job.io.Calls(IoCall::Open) < 2)
        Sleep(5);
    // This gives the worker time to post the record for the failed open before destruction.
    Sleep(50);
    // The destructor itself must deliver every queued message: one finish, the open error, and the
    // deletion of index 0, and nothing after the finish.
    thread.reset();
    EXPECT_EQ(job.handler.finishedCount, 1);
    EXPECT_EQ(job.handler.afterFinished, 0);
    EXPECT_EQ(Keys(job.handler), std::vector<std::wstring>{L"Log.FileOpenError"});
    EXPECT_EQ(job.handler.deleted, std::vector<int32_t>{0});
    // Pumping for 200 ms after destruction must add no progress report and no second finish.
    size_t reports = job.handler.progress.size();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(job.handler.progress.size(), reports);
    EXPECT_EQ(job.handler.finishedCount, 1);
}

TEST(JobControl, DestroyingMidWipeCancelsAtTheNextCheckpoint)
{
    SlowJob job(8);
    auto thread = std::make_unique<WiperThread>(2, TargetFiles, 1, *job.list, job.handler, job.io);
    ASSERT_TRUE(PumpUntil([&] { return job.io.Calls(IoCall::Write) >= 1; }));
    // The reset returns only after the worker has stopped, since the finish is counted without any
    // pumping.
    thread.reset();
    EXPECT_EQ(job.handler.finishedCount, 1);
    EXPECT_EQ(job.handler.finalState.State, StateCancelled);
    EXPECT_TRUE(FileExists(job.list->At(0)->Path));
    EXPECT_LT(job.io.Calls(IoCall::Write), 8);
}

TEST(JobControl, SlowProgressHandlerSeesReportsDroppedNotQueued)
{
    // 40 writes of 20 ms each would give a report every write; a handler that
    // takes 200 ms sees only a handful, each newer than the last.
    SlowJob job(40);
    // Each progress delivery blocks the UI thread for 200 ms, so reports posted meanwhile pile up
    // behind it.
    job.handler.progressDelay = 200;
    DWORD start = GetTickCount();
    RunJob(2, TargetFiles, 1, *job.list, job.handler, job.io);
    DWORD elapsed = GetTickCount() - start;
    ASSERT_EQ(job.handler.finalState.FileDeletions, 1);
    EXPECT_GE(job.handler.progress.size(), 2u);
    // There is at most one report per 200 ms of run time, plus two as slack; a queued report for
    // every write would break this bound.
    EXPECT_LE(job.handler.progress.size(), elapsed / 200 + 2);
    EXPECT_LT(job.handler.progress.size(), 40u);
    // Each delivered report is newer than the one before, so no stale report is replayed after a
    // fresh one.
    for (size_t i = 1; i < job.handler.progress.size(); ++i)
        EXPECT_GT(job.handler.progress[i].TargetWrite.Current, job.handler.progress[i - 1].TargetWrite.Current);
}

TEST(JobControl, ProgressReportsCarryTheJobsState)
{
    SlowJob job(6);
    // Method 9 with two rounds; every report carries these values and the three passes the job
    // gives method 9.
    RunJob(9, TargetFiles, 2, *job.list, job.handler, job.io);
    ASSERT_FALSE(job.handler.progress.empty());
    bool sawSecondRound = false;
    for (const WipeStateData& report : job.handler.progress) {
        EXPECT_EQ(report.WipeMethod, 9);
        EXPECT_EQ(report.RoundCount, 2);
        EXPECT_EQ(report.PassCount, 3);
        EXPECT_EQ(report.TargetCount, 1);
        EXPECT_LE(report.TargetWrite.Current, report.TargetWrite.Total);
        // RoundIndex counts from zero, so a 1 means reports kept arriving during the second round.
        sawSecondRound |= report.RoundIndex == 1;
    }
    EXPECT_TRUE(sawSecondRound);
    EXPECT_EQ(job.handler.finalState.State, StateCompleted);
}

TEST(JobControl, ACancelDuringAFilesDeleteKeepsItCountedAsDestroyed)
{
    TempDir dir;
    auto list = ListOf({dir.WriteFile(L"first", "1111"), dir.WriteFile(L"second", "2222")});
    FaultInjectingIo io;
    // The cancel is raised during the first Delete call, which still removes the first file.
    io.CancelAt(IoCall::Delete, 1);
    RecordingHandler handler;
    RunJob(2, TargetFiles, 1, *list, handler, io);
    const WipeStateData& state = handler.finalState;
    EXPECT_EQ(state.State, StateCancelled);
    EXPECT_EQ(state.FileDeletions, 1);
    EXPECT_EQ(handler.deleted, std::vector<int32_t>{0});
    EXPECT_FALSE(FileExists(list->At(0)->Path));
    EXPECT_EQ(list->At(0)->Success, 1);  // gone, so it is in the summary of what was destroyed
    EXPECT_TRUE(FileExists(list->At(1)->Path));
    EXPECT_EQ(list->At(1)->Success, 0);
    // The second file is never reached, so it counts neither as partial nor as failed.
    EXPECT_EQ(state.PartialCount + state.FailedCount, 0);
}

TEST(JobControl, ACancelAfterTheLastPassKeepsTheFile)
{
    // The file's handle is closed after its last pass; the cancel arrives then.
    TempDir dir;
    auto list = ListOf({dir.WriteFile(L"kept", std::string(3000, 'k'))});
    FaultInjectingIo io;
    // The first Close is the file's handle closing after its last pass, and that is where the
    // cancel lands.
    io.CancelAt(IoCall::Close, 1);
    RecordingHandler handler;
    RunJob(2, TargetFiles, 1, *list, handler, io);
    // Once cancelled, the job keeps the fully overwritten file: no Delete is tried and it counts
    // as partial.
    EXPECT_EQ(io.Calls(IoCall::Delete), 0);
    EXPECT_TRUE(FileExists(list->At(0)->Path));
    EXPECT_EQ(list->At(0)->Success, 0);
    EXPECT_EQ(handler.finalState.PartialCount, 1);
    EXPECT_EQ(handler.finalState.State, StateCancelled);
    EXPECT_TRUE(handler.deleted.empty());
}

// Makes the job's window or worker fail, or holds at most `limit` posted
// messages that the handler has not yet been given, as a full queue does.
class LimitedJobSystem : public JobSystem {
public:
    explicit LimitedJobSystem(RecordingHandler& handler) : handler(handler) {}
    // A refused window sets ERROR_NOT_ENOUGH_MEMORY as the last error, which WiperThread reports
    // through StartError.
    HWND CreateReportWindow(const wchar_t* windowClass, void* job) override
    {
        if (!windowFails)
            return JobSystem::CreateReportWindow(windowClass, job);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Every request is counted, including refused ones; only the first `threadsAllowed` requests
    // get a real thread.
    HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* job) override
    {
        threadRequests += 1;
        if (!threadFails && threadRequests <= threadsAllowed)
            return JobSystem::StartThread(routine, job);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool Post(HWND window, WPARAM kind, LPARAM data) override
    {
        // Posted minus delivered is the number of messages the handler has not yet received; at
        // `limit` the post is refused and counted, and only accepted posts raise `posted`.
        if (posted.load() - handler.delivered.load() >= limit) {
            refusals += 1;
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        posted += 1;
        return JobSystem::Post(window, kind, data);
    }

    RecordingHandler& handler;
    bool windowFails = false, threadFails = false;
    int threadsAllowed = 1 << 30;
    // The counters are atomic because the worker posts and asks for threads while the test thread
    // reads them and the handler raises `delivered`.
    std::atomic<int> threadRequests{0};
    // At 1 << 30 the queue is in effect unbounded unless a test lowers the limit.
    int limit = 1 << 30;
    std::atomic<int> posted{0}, refusals{0};
};

TEST(JobControl, AJobThatCannotStartTouchesNothingAndSaysSo)
{
    // The loop runs the test twice: once with the window refused and once with the worker thread
    // refused.
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "no window" : "no worker");
        TempDir dir;
        auto list = ListOf({dir.WriteFile(L"a", "aaaa"), dir.MakeDir(L"d")});
        FaultInjectingIo io;
        RecordingHandler handler;
        LimitedJobSystem system(handler);
        (window ? system.windowFails : system.threadFails) = true;
        {
            // The inner scope destroys the job before the checks, so any message its destructor
            // delivers is counted.
            WiperThread job(2, TargetFiles, 1, *list, handler, io, system);
            EXPECT_EQ(job.StartError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            // With no window nothing can arrive, so 100 ms is enough; without a worker the job
            // must still deliver its log and finish, so it may take up to 30 s.
            PumpUntil([&] { return handler.finishedCount > 0; }, window ? 100 : 30000);
        }
        // Neither failure leads to any file system call, so both targets stay as they were.
        EXPECT_EQ(io.TotalCalls(), 0);
        EXPECT_TRUE(FileExists(list->At(0)->Path));
        EXPECT_TRUE(DirectoryExists(list->At(1)->Path));
        EXPECT_EQ(list->At(0)->Success, 0);
        EXPECT_EQ(list->At(1)->Success, 0);
        if (window) {
            // Nothing can reach the handler; the creator reports StartError.
            EXPECT_EQ(handler.delivered.load(), 0);
        } else {
            // Without a worker, the job logs one JobStartError carrying the system error code,
            // then finishes Completed with both targets counted as failed.
            EXPECT_EQ(Keys(handler), std::vector<std::wstring>{L"Log.JobStartError"});
            EXPECT_EQ(handler.logs[0].variables.at(L"SystemErrorCode"), std::to_wstring(ERROR_NOT_ENOUGH_MEMORY));
            ASSERT_EQ(handler.finishedCount, 1);
            EXPECT_EQ(handler.finalState.State, StateCompleted);
            EXPECT_EQ(handler.finalState.FailedCount, 2);
        }
    }
}

TEST(JobControl, WithoutAThreadForTheWriterTheWorkerMovesEveryTransferItself)
{
    TempDir dir;
    // Three whole transfers plus 1000 bytes, so the last transfer is a partial one.
    const size_t size = TransferWriter::TransferBytes(uint32_t(SectorSize()) * 512) * 3 + 1000;
    auto list = ListOf({dir.WriteFile(L"big", std::string(size, 'b'))});
    FaultInjectingIo io;
    io.Fail(IoCall::SetEnd, 1, ERROR_ACCESS_DENIED);  // not cut to zero length,
    io.Fail(IoCall::Delete, 1, ERROR_ACCESS_DENIED);  // and kept, to be looked at
    RecordingHandler handler;
    LimitedJobSystem system(handler);
    // Only the first thread request, the job's worker, succeeds; the writer's request is refused.
    system.threadsAllowed = 1;  // the job's worker only
    RunJob(7, TargetFiles, 1, *list, handler, io, system);
    EXPECT_EQ(Keys(handler), (std::vector<std::wstring>{L"Log.SizeAndTimesNotCleared", L"Log.FileDeleteError"}));
    EXPECT_EQ(system.threadRequests.load(), 2);  // the writer asked once, not for every pass
    std::string content;
    ASSERT_TRUE(ReadWholeFile(list->At(0)->Path, content));
    // The file is all zeros rounded up to a whole sector: with 512-byte sectors, 1000 extra bytes
    // would become 1024, so the last pass covered the tail too.
    EXPECT_EQ(content, std::string((size + SectorSize() - 1) / SectorSize() * SectorSize(), '\0'));
    // Even without the writer thread, every byte counts toward TargetWrite.
    EXPECT_EQ(handler.finalState.TargetWrite.Current, handler.finalState.TargetWrite.Total);
}

// `count` targets that all fail: folders that do not exist.
std::unique_ptr<FileList> FailingTargets(const TempDir& dir, int count)
{
    // The paths are built under `dir` but never created, so each target fails on its own.
    auto list = std::make_unique<FileList>();
    for (int i = 0; i < count; ++i)
        list->Add(new FileInfo(dir / (L"missing" + std::to_wstring(i))));
    return list;
}

// A job of `count` failing targets whose queue holds `limit` undelivered messages.
struct FullQueueJob {
    // Members are initialized in declaration order, so `dir` exists before `list` uses it and
    // `handler` exists before `system` binds to it.
    FullQueueJob(int count, int limit) : list(FailingTargets(dir, count)), system(handler) { system.limit = limit; }
    std::unique_ptr<WiperThread> Start()
    {
        auto job = std::make_unique<WiperThread>(2, TargetFiles, 1, *list, handler, io, system);
        // The user interface is busy: the worker fills the queue and waits for room.
        while (system.refusals.load() == 0)
            Sleep(5);
        return job;
    }

    TempDir dir;
    std::unique_ptr<FileList> list;
    RecordingHandler handler;
    LimitedJobSystem system;
    FaultInjectingIo io;
};

TEST(JobControl, AFullMessageQueueLosesNoRecordAndNotTheLastMessage)
{
    // There are 300 failing targets but only 10 messages may wait at once, so the worker is
    // refused many times.
    FullQueueJob full(300, 10);
    {
        auto job = full.Start();
        // This makes sure the worker is already waiting on a full queue before pumping starts.
        Sleep(50);
        ASSERT_TRUE(PumpUntil([&] { return full.handler.finishedCount > 0; }));
    }
    // Every record arrives despite the refusals, and nothing is delivered after the finish.
    EXPECT_EQ(full.handler.logs.size(), 300u);
    EXPECT_EQ(full.handler.finalState.FailedCount, 300);
    EXPECT_EQ(full.handler.afterFinished, 0);
}

TEST(JobControl, DestroyingAJobThatWaitsForRoomInTheQueueDeliversEverything)
{
    FullQueueJob full(50, 5);
    full.Start().reset();  // without pumping: the destructor must make room itself
    EXPECT_EQ(full.handler.finishedCount, 1);
    EXPECT_EQ(full.handler.afterFinished, 0);
    // The destruction cancels the job part way, but every target counted as failed still has its
    // record delivered.
    EXPECT_GT(full.handler.finalState.FailedCount, 0);
    EXPECT_EQ(full.handler.logs.size(), size_t(full.handler.finalState.FailedCount));
}

TEST(JobControl, RecordsBeyondTheBoundInFlightAreFoldedIntoACount)
{
    // The list holds 500 more targets than the job may have records in flight.
    const int targets = WiperThread::kMaxRecordsInFlight + 500;
    TempDir dir;
    auto list = FailingTargets(dir, targets);
    RecordingHandler handler;
    FaultInjectingIo io;
    {
        WiperThread job(2, TargetFiles, 1, *list, handler, io);
        // Nothing is delivered until the worker has been through every target.
        while (io.Calls(IoCall::Attributes) < targets)
            Sleep(5);
        Sleep(50);
        ASSERT_TRUE(PumpUntil([&] { return handler.finishedCount > 0; }));
    }
    // Exactly kMaxRecordsInFlight records arrive, followed by one that folds the other 500 into a
    // count.
    ASSERT_EQ(handler.logs.size(), size_t(WiperThread::kMaxRecordsInFlight) + 1);
    const LogRecord& folded = handler.logs.back();
    EXPECT_EQ(folded.key, L"Log.RecordsFolded");
    EXPECT_EQ(folded.variables.at(L"RecordCount"), L"500");
    EXPECT_EQ(folded.path, L"");
    EXPECT_EQ(handler.finalState.FailedCount, targets);
    EXPECT_EQ(handler.afterFinished, 0);
}

// A drive reporting 4096-byte sectors: every target is addressed in 4096-byte units.
class BigSectorIo : public FaultInjectingIo {
public:
    // Records each root that is queried and reports one 4096-byte sector per cluster, whatever the
    // drive really has.
    bool DiskFreeSpace(const std::wstring& root, DWORD& sectorsPerCluster, DWORD& bytesPerSector,
                       DWORD& freeClusters, DWORD& totalClusters) override
    {
        roots.push_back(root);
        sectorsPerCluster = 1;
        bytesPerSector = 4096;
        freeClusters = totalClusters = 1000;
        return true;
    }
    std::vector<std::wstring> roots;
};

TEST(JobControl, UnitSizeComesFromTheFirstTargetsDrive)
{
    TempDir dir;
    // The first file is 4 bytes (one 4096-byte unit) and the second is 5000 bytes (two units), so
    // the total is 3 × 4096 and the last target's total is 2 × 4096.
    auto list = ListOf({dir.WriteFile(L"a", "1000"), dir.WriteFile(L"b", std::string(5000, 'b'))});
    BigSectorIo io;
    RecordingHandler handler;
    RunJob(2, TargetFiles, 1, *list, handler, io);
    // The drive is queried only once, with the first target's root, the first three characters of
    // its path.
    EXPECT_EQ(io.roots, std::vector<std::wstring>{dir.Path().substr(0, 3)});
    EXPECT_EQ(handler.finalState.TotalWrite.Total, 4096 * 3);
    EXPECT_EQ(handler.finalState.TargetWrite.Total, 4096 * 2);
    EXPECT_EQ(handler.finalState.FileDeletions, 2);
}

}  // namespace
