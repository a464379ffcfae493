/*
 * Supplies the checks the free-space tests share, all reading the simulated volume.
 * RecordingVolumeIo hooks every flush: files with cluster extents are stored as pass snapshots,
 * and files without extents as record-file content. WipedRuns reduces those snapshots to the
 * distinct runs that were wiped. UsageOf, ClustersEqual, ClustersWritten and ClustersOriginal read
 * the volume's usage flags and byte image. ExpectVolumeIntact combines them into the check each
 * job must pass. InfoRecord and KeysWithout read the handler's recorded logs.
 */
#include "FreeSpaceHarness.h"

#include <gtest/gtest.h>

RecordingVolumeIo::RecordingVolumeIo(SimulatedVolume& volume) : FaultInjectingIo(volume)
{
    // A file with no extents is taken as a record file. Only its content is kept, since it has no
    // clusters to compare.
    afterFlush = [this, &volume](HANDLE file) {
        std::vector<Extent> extents = volume.FileExtents(file);
        if (extents.empty())
            recordSnapshots.push_back(volume.FileContent(file));
        else
            snapshots.push_back({extents, volume.FileContent(file)});
    };
}

HANDLE RecordingVolumeIo::Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    // Only CREATE_ALWAYS opens are counted as temporary files, so the volume's own open is not
    // counted. The flags kept are those of the last such file.
    if (disposition == CREATE_ALWAYS) {
        tempFileFlags = flags;
        ++tempFiles;
    }
    return FaultInjectingIo::Open(path, access, share, disposition, flags);
}

std::vector<Extent> FreeSpaceRun::WipedRuns() const
{
    std::vector<Extent> runs;
    for (const PassSnapshot& snapshot : io.snapshots) {
        // Snapshots of files in more than one piece are skipped, and repeats of the same run (one
        // per pass) are merged. For example, two passes on {100, 8} and then one on {300, 8} give
        // {100, 8} and {300, 8}.
        if (snapshot.extents.size() != 1)
            continue;
        const Extent& extent = snapshot.extents[0];
        if (runs.empty() || runs.back().StartCluster != extent.StartCluster ||
            runs.back().Clusters != extent.Clusters)
            runs.push_back(extent);
    }
    return runs;
}

std::vector<bool> UsageOf(SimulatedVolume& volume)
{
    std::vector<bool> usage(size_t(volume.TotalClusters()));
    for (int64_t c = 0; c < volume.TotalClusters(); ++c)
        usage[size_t(c)] = volume.InUse(c);
    return usage;
}

bool ClustersEqual(SimulatedVolume& volume, int64_t start, int64_t count, uint8_t value)
{
    return volume.Image().AllEqual(uint64_t(start) * volume.ClusterSize(), uint64_t(count) * volume.ClusterSize(),
                                   value);
}

bool ClustersWritten(SimulatedVolume& volume, int64_t start, int64_t count)
{
    const uint64_t begin = uint64_t(start) * volume.ClusterSize(), end = begin + uint64_t(count) * volume.ClusterSize();
    // Covered maps each interval's start to its end. The interval before upper_bound(begin) is the
    // last one starting at or before begin, and it must reach end. For example, {0 to 4096} with
    // clusters 2 to 3 of 512 bytes (1024 to 2048) gives true.
    auto range = volume.Image().Covered().upper_bound(begin);
    return range != volume.Image().Covered().begin() && (--range)->first <= begin && range->second >= end;
}

bool ClustersOriginal(SimulatedVolume& volume, int64_t start, int64_t count)
{
    uint64_t begin = uint64_t(start) * volume.ClusterSize();
    uint64_t end = begin + uint64_t(count) * volume.ClusterSize();
    for (uint64_t i = begin; i < end; ++i)
        if (volume.Image().At(i) != SectorImage::OriginalByte(i))
            return false;
    return true;
}

void ExpectVolumeIntact(SimulatedVolume& volume, const std::vector<bool>& before)
{
    EXPECT_TRUE(volume.Names().empty()) << "a temporary file was left";
    EXPECT_EQ(volume.OpenHandles(), 0);
    EXPECT_EQ(volume.volumeWriteCalls.load(), 0);
    // Read only, where the volume was opened at all.
    EXPECT_EQ(volume.VolumeOpenAccess() & ~DWORD(GENERIC_READ), 0u);
    std::vector<bool> after = UsageOf(volume);
    ASSERT_EQ(after.size(), before.size());
    // ASSERT stops at the first changed cluster, so one fault gives one failure rather than
    // thousands.
    for (size_t c = 0; c < before.size(); ++c) {
        ASSERT_EQ(after[c], before[c]) << "cluster " << c;
        if (before[c]) {
            ASSERT_TRUE(ClustersOriginal(volume, int64_t(c), 1)) << "cluster in use changed: " << c;
        }
    }
}

std::vector<std::wstring> KeysWithout(const RecordingHandler& handler, const std::wstring& key)
{
    std::vector<std::wstring> keys;
    for (const LogRecord& record : handler.logs)
        if (record.key != key)
            keys.push_back(record.key);
    return keys;
}

LogRecord InfoRecord(const RecordingHandler& handler, const std::wstring& key)
{
    std::vector<LogRecord> found;
    for (const LogRecord& record : handler.infos)
        if (record.key == key)
            found.push_back(record);
    // EXPECT, not ASSERT, so a missing record returns an empty LogRecord instead of ending the
    // test.
    EXPECT_EQ(found.size(), 1u) << std::string(key.begin(), key.end());
    return found.empty() ? LogRecord{} : found[0];
}
