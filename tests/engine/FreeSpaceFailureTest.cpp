// Free-space jobs whose calls fail, or that are paused and cancelled: what is
// logged and counted, and that nothing but free clusters is ever touched.
#include <gtest/gtest.h>

#include "FreeSpaceHarness.h"

namespace {

// The drive root every job in this file targets; the temporary-file errors below are checked to be
// logged against it.
const std::wstring kRoot = L"G:\\";

// Three windows of a fragmented volume of 512-byte clusters.
struct FragmentedVolume : SimulatedVolume {
    // With 9000 clusters and the 4096-cluster windows that the wipe tests split runs at, the
    // windows are clusters 0 to 4095, 4096 to 8191 and 8192 to 8999.
    FragmentedVolume() : SimulatedVolume(kRoot, 512, 1, 9000) { Fragment(11, 50, 70); }
};

// A job that logged an error still ends Completed. It is counted as partial rather than failed,
// its target is marked unsuccessful, and it is never reported deleted (wiped).
void ExpectPartial(const FreeSpaceRun& run)
{
    EXPECT_EQ(run.Final().State, StateCompleted);
    EXPECT_EQ(run.Final().PartialCount, 1);
    EXPECT_EQ(run.Final().FailedCount, 0);
    EXPECT_EQ(run.list->At(0)->Success, 0);
    EXPECT_TRUE(run.handler.deleted.empty());
}

TEST(FreeSpaceFailure, CompressionThatDoesNotExistIsNoErrorAnyOtherRefusalStopsTheJob)
{
    {
        FragmentedVolume volume;
        // Every compression request fails with ERROR_INVALID_FUNCTION, as on a file system without
        // compression. The job must go on silently and still report the target wiped.
        volume.FailControl(FSCTL_SET_COMPRESSION, 1, ERROR_INVALID_FUNCTION, true);
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        run.Run(2, 1);
        EXPECT_TRUE(run.handler.logs.empty());
        EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
        // Bytes were written, so the refusal did not stop the passes.
        EXPECT_GT(run.Final().TargetWrite.Current, 0);
        ExpectVolumeIntact(volume, before);
    }
    {
        FragmentedVolume volume;
        // Only the second request fails. The first temporary file was placed and wiped, so one run
        // is recorded, then the job stops with the access-denied code logged in decimal as "5".
        volume.FailControl(FSCTL_SET_COMPRESSION, 2, ERROR_ACCESS_DENIED);
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        run.Run(2, 1);
        ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.DisableTempFileCompressionError"});
        EXPECT_EQ(run.handler.logs[0].variables.at(L"SystemErrorCode"), L"5");
        ExpectPartial(run);
        EXPECT_EQ(run.WipedRuns().size(), 1u);  // the first run only
        ExpectVolumeIntact(volume, before);
    }
}

TEST(FreeSpaceFailure, ATemporaryFileThatCannotBeMadeLeavesThePartialTargetAndNoFile)
{
    // Which I/O call fails, on which occurrence of it, and the log key that failure must produce.
    struct Case {
        IoCall call;
        int nth;
        const wchar_t* key;
    };
    // The first Open is the volume's; from the Seek or SetEnd given on every
    // one fails (a small file is first made larger than a record).
    for (Case c : {Case{IoCall::TempFileName, 1, L"Log.MakeTempFileNameError"},
                   Case{IoCall::Open, 2, L"Log.CreateTempFileError"},
                   Case{IoCall::Seek, 1, L"Log.SetTempFileSizeError"},
                   Case{IoCall::SetEnd, 3, L"Log.TruncateTempFileError"}}) {
        // SCOPED_TRACE takes a narrow string, so the key is copied character by character; this
        // works for these ASCII keys.
        SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
        FragmentedVolume volume;
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        // The trailing flag keeps the failure on for every later call, which Seek and SetEnd need
        // because a small file is resized more than once. ERROR_WRITE_PROTECT is logged as "19".
        run.io.Fail(c.call, c.nth, ERROR_WRITE_PROTECT, c.call == IoCall::Seek || c.call == IoCall::SetEnd);
        run.Run(2, 1);
        ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{c.key});
        EXPECT_EQ(run.handler.logs[0].variables.at(L"SystemErrorCode"), L"19");
        EXPECT_EQ(run.handler.logs[0].path, kRoot);
        ExpectPartial(run);
        ExpectVolumeIntact(volume, before);
    }
}

// A bitmap that fails after placement has begun is not an error. The job switches to the fill for
// the rest, and the volume is still wiped whole.
TEST(FreeSpaceFailure, ABitmapFailureMidVolumeLeavesTheRestToTheFill)
{
    FragmentedVolume volume;
    volume.FailControl(FSCTL_GET_VOLUME_BITMAP, 2, ERROR_IO_DEVICE);
    const std::vector<bool> before = UsageOf(volume);
    const std::vector<Extent> freeRuns = volume.FreeRuns();
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    EXPECT_TRUE(run.handler.logs.empty());
    // 1117 is ERROR_IO_DEVICE. The reason appears only as an info record, never in logs.
    EXPECT_EQ(InfoRecord(run.handler, L"Log.FreeSpaceFillNoBitmap").variables.at(L"SystemErrorCode"), L"1117");
    EXPECT_EQ(run.Final().Way, WayFill);
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    // The free runs were captured before the job. Each must now read as zeros, the content of
    // method 2's pass.
    for (const Extent& free : freeRuns)
        EXPECT_TRUE(ClustersEqual(volume, free.StartCluster, free.Clusters, 0)) << free.StartCluster;
    ExpectVolumeIntact(volume, before);
}

// Without the space figures nothing can be wiped. The target counts as failed, not partial, and no
// temporary file is made or handle left open.
TEST(FreeSpaceFailure, SpaceOrVolumeThatCannotBeReadFailsTheTarget)
{
    struct Case {
        IoCall call;
        const wchar_t* key;
    };
    for (Case c : {Case{IoCall::DiskFreeSpace, L"Log.DriveGetSpaceError"},
                   Case{IoCall::DiskFreeSpaceEx, L"Log.DriveGetSpaceError"}}) {
        FragmentedVolume volume;
        FreeSpaceRun run(volume);
        run.io.Fail(c.call, 1, ERROR_NOT_READY);
        run.Run(2, 1);
        ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{c.key});
        EXPECT_EQ(run.handler.logs[0].variables.at(L"SystemErrorCode"), L"21");
        EXPECT_EQ(run.Final().FailedCount, 1);
        EXPECT_EQ(run.Final().PartialCount, 0);
        EXPECT_EQ(run.list->At(0)->Success, 0);
        // An empty size list shows the query happens before any temporary file is created.
        EXPECT_TRUE(volume.TempFileSizes().empty());
        EXPECT_EQ(volume.OpenHandles(), 0);
    }
}

// ErrorOffset is a byte offset on the volume: start cluster times 512. For example, a first free
// run at cluster 37 would give 18944.
TEST(FreeSpaceFailure, WriteErrorsAreReportedAtTheirPlaceOnTheVolume)
{
    FragmentedVolume volume;
    const std::vector<Extent> freeRuns = volume.FreeRuns();
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.io.Fail(IoCall::Write, 1, ERROR_IO_DEVICE);
    run.Run(2, 1);
    ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.FileWriteError"});
    EXPECT_EQ(run.handler.logs[0].variables.at(L"ErrorOffset"), std::to_wstring(freeRuns[0].StartCluster * 512));
    ExpectPartial(run);
    ExpectVolumeIntact(volume, before);
}

// A corrupted read makes the read-back differ from what was written. Both hashes are logged, and
// the read hash must be 40 characters long.
TEST(FreeSpaceFailure, ReadBackThatDiffersIsAVerificationError)
{
    FragmentedVolume volume;
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.io.CorruptRead(2);
    run.Run(5, 1);
    ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.VerificationError"});
    EXPECT_NE(run.handler.logs[0].variables.at(L"WrittenDataHash"),
              run.handler.logs[0].variables.at(L"ReadDataHash"));
    EXPECT_EQ(run.handler.logs[0].variables.at(L"ReadDataHash").size(), 40u);
    ExpectPartial(run);
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceFailure, CancellingLeavesThePartialTargetAndNoTemporaryFile)
{
    FragmentedVolume volume;
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    // The thread may report progress before its address is stored below, and the null check
    // ignores those reports.
    WiperThread* job = nullptr;
    run.handler.onProgress = [&](const WipeStateData& state) {
        if (state.TargetWrite.Current > 0 && job)
            job->Cancel();
    };
    {
        // The thread is built directly, not through Run, so the test holds the object it cancels.
        // Leaving the block destroys it only after the job has finished.
        WiperThread running(13, TargetFreeSpace, 1, *run.list, run.handler, run.io);
        job = &running;
        PumpUntil([&] { return run.handler.finishedCount > 0; });
    }
    EXPECT_EQ(run.Final().State, StateCancelled);
    EXPECT_EQ(run.Final().PartialCount, 1);
    EXPECT_EQ(run.list->At(0)->Success, 0);
    EXPECT_TRUE(run.handler.deleted.empty());
    EXPECT_TRUE(run.handler.logs.empty());
    // Written bytes short of the total show the cancel cut the passes short.
    EXPECT_LT(run.Final().TargetWrite.Current, run.Final().TargetWrite.Total);
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceFailure, ACancelInAnyPhaseRemovesEveryTemporaryFileAndFolderAtOnce)
{
    struct Case {
        const char* phase;
        bool fill;  // a volume without a bitmap: the fill writes every pass
        IoCall call;
        int nth;
    };
    // The record folder is the first folder made; the second is one below it.
    for (Case c : {Case{"placement", false, IoCall::Write, 2}, Case{"fill", true, IoCall::Write, 3},
                   Case{"records", false, IoCall::CreateDir, 2}, Case{"records after a fill", true, IoCall::CreateDir, 3}}) {
        SCOPED_TRACE(c.phase);
        FragmentedVolume volume;
        volume.SetRecordArea({40, 700, 4, 16}, "old name");
        if (c.fill)
            volume.FailControl(FSCTL_GET_VOLUME_BITMAP, 1, ERROR_INVALID_FUNCTION, true);
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        // The cancel is raised when the chosen call happens; writesAfterCancel must stay zero
        // afterwards.
        run.io.CancelAt(c.call, c.nth);
        run.Run(2, 1);
        EXPECT_EQ(run.Final().State, StateCancelled);
        EXPECT_EQ(run.Final().PartialCount, 1);
        EXPECT_TRUE(run.handler.deleted.empty());
        EXPECT_TRUE(run.handler.logs.empty());
        EXPECT_EQ(run.io.writesAfterCancel, 0);
        // The record phase's folders are gone and the record area did not grow, even when
        // cancelled there.
        EXPECT_TRUE(volume.Folders().empty());
        EXPECT_EQ(volume.RecordsGrown(), 0);
        // The header's figures: what was covered of what was free, short of
        // all of it when the clusters were not done.
        const LogRecord coverage = InfoRecord(run.handler, L"Log.FreeSpaceCoverage");
        EXPECT_EQ(coverage.variables.at(L"CoverageCurrent"), std::to_wstring(run.Final().Coverage.Current));
        // The total is the free space before the job: free clusters times 512 bytes.
        EXPECT_EQ(coverage.variables.at(L"CoverageTotal"), std::to_wstring(volume.FreeClusters() * 512));
        // A cancel at CreateDir may come after the cluster passes are done, so only the write
        // cases must fall short of 100%.
        if (c.call == IoCall::Write) {
            EXPECT_LT(CoveragePercent(run.Final().Coverage), 100);
        }
        ExpectVolumeIntact(volume, before);
    }
}

TEST(FreeSpaceFailure, FreeRecordsAreReusedCompletelyAndOnlyWhereTheFileSystemHasThem)
{
    struct Case {
        const char* name;
        const wchar_t* fileSystem;
        int64_t freeRecords;
        bool wiped;
    };
    for (Case c : {Case{"NTFS, a large area", L"NTFS", 300, true}, Case{"NTFS, no room left", L"NTFS", 0, false},
                   Case{"FAT32, no records", L"FAT32", 0, true}}) {
        SCOPED_TRACE(c.name);
        FragmentedVolume volume;
        volume.fileSystemName = c.fileSystem;
        // The case's free-record count goes into the record area, whose old content names a
        // deleted file that must not survive in any free record.
        volume.SetRecordArea({c.freeRecords, 700, 4, 16}, "deleted-name.txt and its data");
        // No record left means no cluster either for the record area to grow by.
        if (c.freeRecords == 0)
            volume.SetInUse(0, volume.TotalClusters());
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        run.Run(2, 1);
        // A count of zero means no free record still holds the deleted file's name.
        EXPECT_EQ(volume.FreeRecordsHolding("deleted-name"), 0);
        EXPECT_EQ(volume.RecordsGrown(), 0);
        const LogRecord coverage = InfoRecord(run.handler, L"Log.FreeSpaceCoverage");
        EXPECT_EQ(coverage.variables.at(L"RecordsReused"), std::to_wstring(run.Final().RecordsReused));
        if (c.freeRecords > 0) {
            // All but those the fill files in the root took, each written with the pass.
            EXPECT_GT(run.Final().RecordsReused, c.freeRecords - 10);
            ASSERT_FALSE(run.io.recordSnapshots.empty());
            // find_first_not_of('\0') returns npos only when every byte is zero, so each record
            // pass left only zeros.
            for (const std::string& content : run.io.recordSnapshots)
                EXPECT_EQ(content.find_first_not_of('\0'), std::string::npos);
        }
        // NTFS with no free record left reports NoRecordsReused and ends partial. FAT32 has no
        // records, and its job is wiped regardless.
        EXPECT_EQ(run.handler.deleted.empty(), !c.wiped);
        if (c.wiped) {
            EXPECT_TRUE(run.handler.logs.empty());
        } else {
            EXPECT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.FreeSpaceNoRecordsReused"});
            EXPECT_EQ(run.Final().PartialCount, 1);
        }
        EXPECT_TRUE(volume.Folders().empty());
        ExpectVolumeIntact(volume, before);
    }
}

TEST(FreeSpaceFailure, APausedJobWritesNothingUntilResumed)
{
    FragmentedVolume volume;
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    WiperThread* job = nullptr;
    // pausedOnce makes the callback pause the job only once, on the first report with bytes
    // written.
    bool pausedOnce = false;
    run.handler.onProgress = [&](const WipeStateData& state) {
        if (!pausedOnce && state.TargetWrite.Current > 0 && job) {
            pausedOnce = true;
            job->Pause();
        }
    };
    {
        WiperThread running(9, TargetFreeSpace, 1, *run.list, run.handler, run.io);
        job = &running;
        ASSERT_TRUE(PumpUntil([&] { return pausedOnce; }));
        // Once it has reached a checkpoint, the count stays still.
        int64_t writes = -1;
        ASSERT_TRUE(PumpUntil([&] {
            int64_t before = volume.fileWriteCalls.load();
            // The predicate never holds, so PumpUntil runs to its full timeout, serving as a wait
            // that keeps pumping.
            PumpUntil([] { return false; }, 100);
            std::swap(writes, before);
            return writes == before;
        }, 10000));
        // A longer wait after the count settled; the count must still not have moved.
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(volume.fileWriteCalls.load(), writes);
        EXPECT_EQ(run.handler.finishedCount, 0);
        EXPECT_GE(volume.OpenHandles(), 1);  // the volume, and a temporary file if one was open
        // After Resume the job must run to completion and write every byte it planned.
        running.Resume();
        PumpUntil([&] { return run.handler.finishedCount > 0; });
    }
    EXPECT_EQ(run.Final().State, StateCompleted);
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    EXPECT_EQ(run.Final().TargetWrite.Current, run.Final().TargetWrite.Total);
    ExpectVolumeIntact(volume, before);
}

}  // namespace
