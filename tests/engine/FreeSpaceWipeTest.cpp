// Free-space jobs on simulated volumes: every free cluster gets exactly the
// method's passes, nothing else changes, and runs are placed as the file
// system allows.
#include <gtest/gtest.h>
#include <functional>

#include "FreeSpaceHarness.h"
#include "PassModel.h"
#include "engine/VolumeControl.h"

namespace {

// The root of every volume in this file.
const std::wstring kRoot = L"F:\\";

// Cluster size is 512 bytes times sectorsPerCluster. For example, 2 sectors give 1024-byte
// clusters.
struct Case {
    int method;
    int rounds;
    uint32_t sectorsPerCluster;
    int64_t clusters;
};

TEST(FreeSpaceWipe, EveryFreeClusterGetsEveryPassAndNothingElseChanges)
{
    // Each case pairs a method and a round count with a cluster size and volume size, so differing
    // pass lists are checked across layouts.
    for (Case c : {Case{2, 1, 2, 9000}, Case{9, 2, 1, 9000}, Case{5, 1, 2, 5000}, Case{10, 2, 1, 5000},
                   Case{6, 1, 1, 3000}, Case{0, 1, 1, 5000}, Case{1, 2, 1, 3000}, Case{13, 1, 1, 2000}}) {
        SCOPED_TRACE("method " + std::to_string(c.method) + ", rounds " + std::to_string(c.rounds));
        SimulatedVolume volume(kRoot, 512, c.sectorsPerCluster, c.clusters);
        // The first argument depends on the method, so each case is fragmented differently.
        volume.Fragment(uint32_t(c.method + 7), 60, 90);
        const std::vector<bool> before = UsageOf(volume);
        // Free runs and the free count are taken before the job, since its temporary files fill
        // the volume while it runs.
        const std::vector<Extent> freeRuns = volume.FreeRuns();
        const int64_t freeClusters = volume.FreeClusters();
        FreeSpaceRun run(volume);
        run.Run(c.method, c.rounds);

        ASSERT_EQ(run.handler.finishedCount, 1);
        EXPECT_TRUE(run.handler.logs.empty());
        EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
        EXPECT_EQ(run.Final().State, StateCompleted);
        EXPECT_EQ(run.Final().PartialCount + run.Final().FailedCount, 0);
        EXPECT_EQ(run.list->At(0)->Success, 1);
        ExpectVolumeIntact(volume, before);

        // The runs wiped are the free runs, split only at window boundaries.
        std::vector<Extent> expected;
        // For example, run {4000, 200} gives windowEnd 4096 and length 96, so {4000, 96}. The next
        // step starts at 4096 with windowEnd 8192 and takes the remaining 104.
        for (Extent run : freeRuns)
            while (run.Clusters > 0) {
                int64_t windowEnd = (run.StartCluster / 4096 + 1) * 4096;
                int64_t length = std::min(run.Clusters, windowEnd - run.StartCluster);
                expected.push_back({run.StartCluster, length});
                run.StartCluster += length;
                run.Clusters -= length;
            }
        std::vector<Extent> wiped = run.WipedRuns();
        ASSERT_EQ(wiped.size(), expected.size());
        for (size_t i = 0; i < wiped.size(); ++i) {
            ASSERT_EQ(wiped[i].StartCluster, expected[i].StartCluster) << i;
            ASSERT_EQ(wiped[i].Clusters, expected[i].Clusters) << i;
        }

        // Each pass of each round, run after run, from one generator.
        const std::vector<PlannedPass> passes = MethodPasses(c.method);
        const int32_t clusterSize = volume.ClusterSize();
        // One generator serves every run, so each run continues the random stream where the
        // previous run stopped, as the job's own generator does.
        ReferenceRandom random;
        size_t snapshot = 0;
        for (const Extent& extent : wiped) {
            ASSERT_LT(snapshot, run.io.snapshots.size());
            // The model takes its starting bytes and size from the run's first snapshot. Each
            // Apply then advances it by one planned pass.
            TargetModel model{run.io.snapshots[snapshot].content, 0, clusterSize, extent.Clusters, 64};
            for (int round = 0; round < c.rounds; ++round)
                for (size_t pass = 0; pass < passes.size(); ++pass, ++snapshot) {
                    model.Apply(passes[pass], random);
                    ASSERT_LT(snapshot, run.io.snapshots.size());
                    ASSERT_EQ(run.io.snapshots[snapshot].extents.size(), 1u);
                    ASSERT_EQ(run.io.snapshots[snapshot].extents[0].StartCluster, extent.StartCluster);
                    ASSERT_TRUE(run.io.snapshots[snapshot].content == model.image)
                        << "run at " << extent.StartCluster << ", round " << round << ", pass " << pass;
                }
            // What the last pass left is what the volume holds there now.
            std::string now(model.image.size(), '\0');
            volume.Image().Read(uint64_t(extent.StartCluster) * clusterSize, reinterpret_cast<uint8_t*>(now.data()),
                                now.size());
            ASSERT_TRUE(now == model.image) << "run at " << extent.StartCluster;
        }
        // Every snapshot was matched, so the job made no extra passes.
        EXPECT_EQ(snapshot, run.io.snapshots.size());

        int writes = 0, verifies = 0;
        for (const PlannedPass& pass : passes)
            (pass.kind == PlannedPass::Verify ? verifies : writes) += 1;
        // The record phase's files count too: every pass of theirs left a snapshot.
        int64_t recordPassBytes = 0;
        for (const std::string& content : run.io.recordSnapshots)
            recordPassBytes += int64_t(content.size());
        // The record snapshots' total is divided by the number of planned passes to give one
        // pass's worth of record bytes. For example, 3 passes totalling 12288 bytes give 4096.
        recordPassBytes /= int64_t(passes.size());
        EXPECT_GT(run.Final().RecordsReused, 0);
        // Free bytes once per round: 9000 free clusters of 512 bytes over 2 rounds would be
        // 9216000.
        const int64_t bytes = freeClusters * clusterSize * c.rounds;
        EXPECT_EQ(run.Final().Coverage.Current, freeClusters * clusterSize);
        EXPECT_EQ(run.Final().TargetRead.Total, bytes * verifies + recordPassBytes * verifies);
        EXPECT_EQ(run.Final().TargetRead.Current, bytes * verifies + recordPassBytes * verifies);
        // Write totals are checked only for methods above 1.
        if (c.method > 1) {
            EXPECT_EQ(run.Final().TargetWrite.Total, bytes * writes + recordPassBytes * writes);
            EXPECT_EQ(run.Final().TargetWrite.Current, bytes * writes + recordPassBytes * writes);
        }
        // A free-space job counts everything under the target totals, never under TotalWrite.
        EXPECT_EQ(run.Final().TotalWrite.Total, 0);
        DWORD flags = run.io.tempFileFlags;
        // Temporary files must bypass the cache, vanish on close and be hidden.
        EXPECT_EQ(flags & (FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN),
                  DWORD(FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN));
        // One compression request is made per temporary file.
        EXPECT_EQ(volume.compressionRequests.load(), run.io.tempFiles);
        EXPECT_GT(run.io.tempFiles, int64_t(wiped.size()));  // the fill that keeps the volume full
    }
}

TEST(FreeSpaceWipe, AFullVolumeCreatesNoFileAndCountsAsWiped)
{
    SimulatedVolume volume(kRoot, 512, 8, 10000);
    // Every cluster is marked in use, so the job has nothing to place or fill.
    volume.SetInUse(0, 10000);
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(9, 1);
    EXPECT_TRUE(run.handler.logs.empty());
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    EXPECT_TRUE(volume.TempFileSizes().empty());
    // Nothing was free, so all of it is covered; the free records still were reused.
    EXPECT_EQ(run.Final().Coverage.Total, 0);
    // With nothing free, zero of zero counts as fully covered.
    EXPECT_EQ(CoveragePercent(run.Final().Coverage), 100);
    EXPECT_EQ(run.Final().RecordsReused, 8);
    ExpectVolumeIntact(volume, before);
}

// Everything in use except the runs given.
void LeaveFree(SimulatedVolume& volume, std::initializer_list<Extent> runs)
{
    // Everything is marked in use first, then each run is freed, so only the given runs stay free.
    volume.SetInUse(0, volume.TotalClusters());
    for (const Extent& run : runs)
        volume.SetInUse(run.StartCluster, run.Clusters, false);
}

std::vector<std::pair<int64_t, int64_t>> MovesInto(SimulatedVolume& volume, int64_t start, int64_t end)
{
    std::vector<std::pair<int64_t, int64_t>> moves;
    for (const auto& move : volume.Moves())
        if (move.startCluster >= start && move.startCluster < end)
            moves.push_back({move.startCluster, move.clusters});
    return moves;
}

// What a free-space job that had to give clusters up ends with: a partial target, not "wiped".
void ExpectPartialWithSkipped(const FreeSpaceRun& run, int64_t clusters)
{
    EXPECT_TRUE(run.handler.deleted.empty());
    EXPECT_EQ(run.Final().PartialCount, 1);
    EXPECT_EQ(run.list->At(0)->Success, 0);
    EXPECT_EQ(run.Final().State, StateCompleted);
    // Exactly one summary may be logged. It is filed as an error and carries the number of
    // clusters given up.
    size_t summaries = 0;
    for (const LogRecord& record : run.handler.logs)
        if (record.key == L"Log.FreeSpaceClustersSkipped") {
            ++summaries;
            EXPECT_EQ(record.variables.at(L"ClusterCount"), std::to_wstring(clusters));
            EXPECT_EQ(record.category, kLogCategoryError);
        }
    EXPECT_EQ(summaries, 1u);
}

TEST(FreeSpaceWipe, ARefusedRunIsHalvedDownToSingleClustersWhichTheFillCovers)
{
    for (DWORD error : {DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_INVALID_PARAMETER)}) {
        SCOPED_TRACE(error);
        SimulatedVolume volume(kRoot, 512, 1, 6000);
        LeaveFree(volume, {{100, 3}, {5000, 600}});
        // Every move into clusters 100 to 102 is refused with the case's error.
        volume.RefuseMoves(100, 3, error);
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        run.Run(2, 1);

        using Moves = std::vector<std::pair<int64_t, int64_t>>;
        // {100, 3} is refused and halved into {100, 1} and {101, 2}. {100, 1} is refused and given
        // up as a single cluster. {101, 2} is refused and halved again into {101, 1} and {102, 1}.
        EXPECT_EQ(MovesInto(volume, 100, 103), (Moves{{100, 3}, {100, 1}, {101, 2}, {101, 1}, {102, 1}}));
        std::vector<int64_t> sizes = volume.TempFileSizes();
        ASSERT_GE(sizes.size(), 5u);
        // Each attempt uses a new temporary file sized to the run, giving the sizes 3, 1, 2, 1, 1.
        EXPECT_EQ(std::vector<int64_t>(sizes.begin(), sizes.begin() + 5), (std::vector<int64_t>{3, 1, 2, 1, 1}));
        // Access denied is expected of clusters the system keeps; other errors
        // are logged once, their repeats counted.
        std::vector<std::wstring> expected;
        if (error != ERROR_ACCESS_DENIED)
            expected = {L"Log.MoveTempFileError", L"Log.RepeatedErrorsFolded"};
        ASSERT_EQ(Keys(run.handler), expected);
        // The clusters placement gave up were written by the fill that follows it.
        EXPECT_EQ(InfoRecord(run.handler, L"Log.FreeSpaceCoverage").variables.at(L"CoveragePercent"), L"100");
        EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
        EXPECT_TRUE(ClustersEqual(volume, 100, 3, 0));
        EXPECT_TRUE(ClustersEqual(volume, 5000, 600, 0));
        EXPECT_TRUE(volume.Names().empty());
        ExpectVolumeIntact(volume, before);
    }
}

TEST(FreeSpaceWipe, WithoutExactPlacementTheFillCoversEveryFreeClusterWithEveryPass)
{
    // How to remove exact placement before the run, plus the info key and system error expected to
    // explain the fall back to fill.
    struct Way {
        const char* name;
        std::function<void(SimulatedVolume&, FaultInjectingIo&)> arrange;
        const wchar_t* reasonKey;
        DWORD reason;
    };
    const std::vector<Way> ways{
        {"volume refused", [](SimulatedVolume&, FaultInjectingIo& io) { io.Fail(IoCall::Open, 1, ERROR_ACCESS_DENIED); },
         L"Log.FreeSpaceFillNoVolume", ERROR_ACCESS_DENIED},
        {"no bitmap", [](SimulatedVolume& v, FaultInjectingIo&) {
             v.FailControl(FSCTL_GET_VOLUME_BITMAP, 1, ERROR_INVALID_FUNCTION, true); },
         L"Log.FreeSpaceFillNoBitmap", ERROR_INVALID_FUNCTION},
        {"every move refused", [](SimulatedVolume& v, FaultInjectingIo&) {
             v.RefuseMoves(0, v.TotalClusters(), ERROR_INVALID_PARAMETER); },
         L"Log.FreeSpaceFillNoMoves", ERROR_INVALID_PARAMETER},
        {"moves unsupported", [](SimulatedVolume& v, FaultInjectingIo&) {
             v.RefuseMoves(0, v.TotalClusters(), ERROR_INVALID_FUNCTION); },
         L"Log.FreeSpaceFillNoMoves", ERROR_INVALID_FUNCTION},
    };
    for (const Way& way : ways)
        for (int method : {2, 5}) {
            SCOPED_TRACE(std::string(way.name) + ", method " + std::to_string(method));
            SimulatedVolume volume(kRoot, 512, 1, 9000);
            volume.Fragment(5, 40, 60);
            const int64_t freeBytes = volume.FreeClusters() * volume.ClusterSize();
            const std::vector<Extent> freeRuns = volume.FreeRuns();
            const std::vector<bool> before = UsageOf(volume);
            FreeSpaceRun run(volume);
            way.arrange(volume, run.io);
            run.Run(method, 2);

            // Each of these ways is a fallback, not an error: nothing is logged as an error, and
            // the reason is recorded as info.
            EXPECT_TRUE(run.handler.logs.empty());
            const LogRecord reason = InfoRecord(run.handler, way.reasonKey);
            EXPECT_EQ(reason.variables.at(L"SystemErrorCode"), std::to_wstring(way.reason));
            EXPECT_EQ(run.Final().Way, WayFill);
            EXPECT_EQ(run.Final().Coverage.Current, freeBytes);
            EXPECT_EQ(run.Final().Coverage.Total, freeBytes);
            EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
            // Every free cluster was written, and holds the zeros of method 2's pass.
            for (const Extent& free : freeRuns) {
                EXPECT_TRUE(ClustersWritten(volume, free.StartCluster, free.Clusters)) << free.StartCluster;
                // Only method 2's content is known here: zeros.
                EXPECT_TRUE(method != 2 || ClustersEqual(volume, free.StartCluster, free.Clusters, 0));
            }
            // Unlike with placement, the fill's files are not required to be unbuffered.
            EXPECT_EQ(run.io.tempFileFlags & (FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN),
                      DWORD(FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN));
            ExpectVolumeIntact(volume, before);
        }
}

TEST(FreeSpaceWipe, AMoveThatFailsOnTheDeviceEndsTheTargetWithoutHalving)
{
    SimulatedVolume volume(kRoot, 512, 1, 6000);
    LeaveFree(volume, {{100, 8}, {300, 8}});
    // A device error on a move ends the target rather than halving the run. Only the one move is
    // made, and the run at 300 is never tried.
    volume.RefuseMoves(0, 6000, ERROR_IO_DEVICE);
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    EXPECT_EQ(volume.Moves().size(), 1u);
    ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.MoveTempFileError"});
    EXPECT_EQ(run.handler.logs[0].variables.at(L"SystemErrorCode"), std::to_wstring(ERROR_IO_DEVICE));
    EXPECT_EQ(run.Final().PartialCount, 1);
    EXPECT_EQ(run.list->At(0)->Success, 0);
    EXPECT_TRUE(ClustersOriginal(volume, 100, 8));
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, ATemporaryFileThatCannotBeRemovedIsTriedAgainAndOtherwiseNamed)
{
    for (bool removableLater : {true, false}) {
        SCOPED_TRACE(removableLater);
        SimulatedVolume volume(kRoot, 512, 1, 6000);
        LeaveFree(volume, {{100, 8}});
        FreeSpaceRun run(volume);
        // The volume's open is the first; the temporary file's the second.
        run.io.Fail(IoCall::Open, 2, ERROR_ACCESS_DENIED);
        // The first delete fails; with the flag set, every later one fails too.
        run.io.Fail(IoCall::Delete, 1, ERROR_SHARING_VIOLATION, !removableLater);
        run.Run(2, 1);
        std::vector<std::wstring> expected{L"Log.CreateTempFileError"};
        if (!removableLater)
            expected.push_back(L"Log.TempFileDeleteError");
        ASSERT_EQ(Keys(run.handler), expected);
        // Both cases make exactly two deletes: the failed one and its retry.
        EXPECT_EQ(run.io.Calls(IoCall::Delete), 2);
        EXPECT_EQ(run.Final().PartialCount, 1);
        if (removableLater) {
            EXPECT_TRUE(volume.Names().empty());
        } else {
            ASSERT_EQ(volume.Names().size(), 1u);
            const LogRecord& record = run.handler.logs.back();
            // A file that stays is named in the log, so the user can find it.
            EXPECT_EQ(record.variables.at(L"FileName"), *volume.Names().begin());
            EXPECT_EQ(record.variables.at(L"SystemErrorCode"), std::to_wstring(ERROR_SHARING_VIOLATION));
            EXPECT_EQ(record.path, kRoot);
        }
        EXPECT_EQ(volume.OpenHandles(), 0);
    }
}

TEST(FreeSpaceWipe, ClustersOfSixtyFourMebibytesAreWipedInTransfersThatFit)
{
    // 64 such clusters would be 4 GiB, beyond what one transfer can count.
    SimulatedVolume volume(kRoot, 512, 131072, 6, false);
    volume.SetInUse(0, 6);
    // Only clusters 2 and 3 are free.
    volume.SetInUse(2, 2, false);
    FaultInjectingIo io(volume);
    auto list = ListOf({kRoot});
    RecordingHandler handler;
    handler.infoApart = true;
    RunJob(2, TargetFreeSpace, 1, *list, handler, io);
    EXPECT_TRUE(handler.logs.empty());
    EXPECT_EQ(handler.deleted, std::vector<int32_t>{0});
    // Two clusters of 2^26 bytes give 2 << 26.
    EXPECT_EQ(handler.finalState.Coverage.Current, int64_t(2) << 26);
    EXPECT_EQ(volume.Image().CoveredBytes(), uint64_t(2) << 26);
    EXPECT_TRUE(volume.Names().empty());
}

TEST(FreeSpaceWipe, AFileSystemThatRoundsTheBitmapStartFurtherIsWipedWhole)
{
    SimulatedVolume volume(kRoot, 512, 1, 70000);
    // Free runs lie below 32768 (at 100 and 5000), between 32768 and 65536 (at 40000), and in the
    // volume's last ten clusters (69990). Each must be zeroed.
    volume.bitmapRounding = 32768;
    LeaveFree(volume, {{100, 10}, {5000, 20}, {40000, 30}, {69990, 10}});
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    EXPECT_TRUE(run.handler.logs.empty());
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    for (Extent free : {Extent{100, 10}, Extent{5000, 20}, Extent{40000, 30}, Extent{69990, 10}})
        EXPECT_TRUE(ClustersEqual(volume, free.StartCluster, free.Clusters, 0)) << free.StartCluster;
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, ARunCrossingAWindowBoundaryIsTwoRuns)
{
    SimulatedVolume volume(kRoot, 512, 1, 9000);
    // The run at 4000 crosses 4096, giving 96 clusters and then 104. The run at 8000 ends at 8099,
    // inside the window that starts at 4096.
    LeaveFree(volume, {{4000, 200}, {8000, 100}});
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    std::vector<Extent> wiped = run.WipedRuns();
    ASSERT_EQ(wiped.size(), 3u);
    EXPECT_EQ(wiped[0].StartCluster, 4000);
    EXPECT_EQ(wiped[0].Clusters, 96);
    EXPECT_EQ(wiped[1].StartCluster, 4096);
    EXPECT_EQ(wiped[1].Clusters, 104);
    EXPECT_EQ(wiped[2].StartCluster, 8000);
    EXPECT_TRUE(ClustersEqual(volume, 4000, 200, 0));
    EXPECT_TRUE(ClustersEqual(volume, 8000, 100, 0));
    EXPECT_TRUE(run.handler.logs.empty());
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, ClustersTakenByAnotherWriterBeforePlacementAreSkippedAndCounted)
{
    SimulatedVolume volume(kRoot, 512, 1, 6000);
    LeaveFree(volume, {{100, 20}, {5000, 600}});
    std::vector<bool> before = UsageOf(volume);
    bool taken = false;
    // Just before the first move, cluster 110 is taken once. The run 100 to 119 must be wiped
    // around it, and 110 left with its content.
    volume.beforeMove = [&] {
        if (!taken) {
            taken = true;
            volume.SetInUse(110, 1);
        }
    };
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    ASSERT_TRUE(taken);
    ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.FreeSpaceClustersSkipped"});
    ExpectPartialWithSkipped(run, 1);
    EXPECT_TRUE(ClustersEqual(volume, 100, 10, 0));
    EXPECT_TRUE(ClustersOriginal(volume, 110, 1));
    EXPECT_TRUE(ClustersEqual(volume, 111, 9, 0));
    EXPECT_TRUE(ClustersEqual(volume, 5000, 600, 0));
    // Cluster 110 is now rightly in use, so the expected usage is updated before the check.
    before[110] = true;
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, MovesThatLandElsewhereAreRetriedSmaller)
{
    SimulatedVolume volume(kRoot, 512, 1, 6000);
    LeaveFree(volume, {{100, 8}, {300, 8}, {5000, 600}});
    volume.IgnoreMovesTo(100);  // reported done, but the file stays where it was
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    // The run at 100 is split down to its first cluster, which is given up
    // by placement and written by the fill after it.
    EXPECT_EQ(MovesInto(volume, 100, 101).back(), (std::pair<int64_t, int64_t>{100, 1}));
    EXPECT_TRUE(ClustersEqual(volume, 100, 8, 0));
    EXPECT_TRUE(ClustersEqual(volume, 300, 8, 0));
    EXPECT_TRUE(ClustersEqual(volume, 5000, 600, 0));
    EXPECT_TRUE(run.handler.logs.empty());
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, ALocationThatCannotBeReadEndsTheTargetInsteadOfHalving)
{
    SimulatedVolume volume(kRoot, 512, 1, 6000);
    LeaveFree(volume, {{100, 8}, {300, 8}, {5000, 600}});
    // The third location query fails with a device error, which ends the target instead of halving
    // the run.
    volume.FailControl(FSCTL_GET_RETRIEVAL_POINTERS, 3, ERROR_IO_DEVICE);
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    // The first run is placed and wiped (two location reads); the third read fails.
    EXPECT_TRUE(ClustersEqual(volume, 100, 8, 0));
    EXPECT_TRUE(ClustersOriginal(volume, 300, 8));
    EXPECT_TRUE(ClustersOriginal(volume, 5000, 600));
    // Two temporary files of 8 clusters were made: one wiped at 100, and one whose location could
    // not be read.
    EXPECT_EQ(volume.TempFileSizes(), (std::vector<int64_t>{8, 8}));
    ASSERT_EQ(Keys(run.handler), std::vector<std::wstring>{L"Log.GetTempFileLocationError"});
    EXPECT_EQ(run.Final().PartialCount, 1);
    EXPECT_EQ(run.list->At(0)->Success, 0);
    EXPECT_TRUE(run.handler.deleted.empty());
    ExpectVolumeIntact(volume, before);
}

TEST(FreeSpaceWipe, ATemporaryFileInMorePiecesThanOneAnswerHoldsIsMovedWithoutAnError)
{
    SimulatedVolume volume(kRoot, 512, 1, 8000);
    volume.SetInUse(0, 8000);
    volume.SetInUse(100, 200, false);
    // Every other cluster free at the top: a new file lands there in single pieces.
    for (int64_t c = 7000; c < 7600; c += 2)
        volume.SetInUse(c, 1, false);
    const std::vector<bool> before = UsageOf(volume);
    FreeSpaceRun run(volume);
    run.Run(2, 1);
    EXPECT_TRUE(run.handler.logs.empty());
    // The 200-cluster file still reaches 100 in one move, with no error logged.
    EXPECT_EQ(MovesInto(volume, 100, 300), (std::vector<std::pair<int64_t, int64_t>>{{100, 200}}));
    EXPECT_TRUE(ClustersEqual(volume, 100, 200, 0));
    EXPECT_EQ(run.handler.deleted, std::vector<int32_t>{0});
    ExpectVolumeIntact(volume, before);
}

}  // namespace

TEST(FreeSpaceWipe, OnATrimCapableDriveExactlyTheWipedRunsAreTrimmedBeforeTheirFilesGo)
{
    struct Case {
        bool trim, trimFails;
    };
    // With trim supported and working, every wiped run is trimmed. Without support, nothing is.
    // When the second trim fails, only the first run is trimmed.
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "trim " << c.trim << ", fails " << c.trimFails);
        SimulatedVolume volume(kRoot, 512, 8, 6000);
        volume.Fragment(21, 40, 60);
        volume.trimSupported = c.trim;
        if (c.trimFails)
            volume.FailControl(FSCTL_FILE_LEVEL_TRIM, 2, ERROR_IO_DEVICE);
        const std::vector<bool> before = UsageOf(volume);
        FreeSpaceRun run(volume);
        run.Run();
        // Trimming is the drive's business: the wipe stands either way.
        EXPECT_EQ(run.list->At(0)->Success, 1);
        ExpectVolumeIntact(volume, before);
        const std::vector<Extent> wiped = run.WipedRuns(), trimmed = volume.Trims();
        std::vector<Extent> expected;
        if (c.trim)
            expected.assign(wiped.begin(), wiped.begin() + (c.trimFails ? 1 : wiped.size()));
        ASSERT_EQ(trimmed.size(), expected.size());
        int64_t bytes = 0;
        for (size_t i = 0; i < trimmed.size(); ++i) {
            EXPECT_EQ(trimmed[i].StartCluster, expected[i].StartCluster);
            EXPECT_EQ(trimmed[i].Clusters, expected[i].Clusters);
            bytes += trimmed[i].Clusters * volume.ClusterSize();
        }
        EXPECT_TRUE(run.handler.logs.empty());
        std::vector<std::wstring> keys;
        for (const LogRecord& record : run.handler.infos) {
            // The variables are copied so operator[] can be used. A missing TrimmedSize becomes
            // empty, which is why the failure key is expected with a trailing space.
            TextVariables variables = record.variables;
            // rfind with position 0 tests whether the key starts with the prefix.
            if (record.key.rfind(L"Log.FreeSpaceTrim", 0) == 0)
                keys.push_back(record.key + L" " + variables[L"TrimmedSize"]);
        }
        std::vector<std::wstring> wanted;
        if (c.trimFails)
            wanted.push_back(L"Log.FreeSpaceTrimFailed ");
        if (c.trim)
            wanted.push_back(L"Log.FreeSpaceTrimmed " + std::to_wstring(bytes));
        EXPECT_EQ(keys, wanted);
    }
}
