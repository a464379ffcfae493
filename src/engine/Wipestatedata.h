#pragma once
// The complete, copyable state of a wipe job, as the progress windows show it.
#include <cstdint>

struct ProgressPair {
    int64_t Current = 0;
    int64_t Total = 0;
};

// A free-space job's coverage in whole percent: 100 when nothing was free,
// never more than 100 (others may have freed space while it ran).
inline int CoveragePercent(const ProgressPair& coverage)
{
    if (coverage.Total <= 0 || coverage.Current >= coverage.Total)
        return 100;
    return static_cast<int>(static_cast<__int128>(coverage.Current < 0 ? 0 : coverage.Current) * 100 /
                            coverage.Total);
}

enum WipeState : uint8_t {
    StateWiping = 0,
    StateDeleting = 1,
    StateSuspended = 2,
    StateCompleted = 3,
    StateCancelled = 4,
};

// How a free-space job covered the free clusters.
enum FreeSpaceWay : uint8_t {
    WayUndecided = 0,
    WayPlacement = 1,  // temporary files moved exactly onto each free run
    WayFill = 2,       // exact placement unavailable: the volume filled with temporary files
};

enum WipeTargetType : uint8_t {
    TargetFiles = 0,
    TargetVolume = 1,
    TargetFreeSpace = 2,
};

struct WipeStateData {
    uint8_t State = 0;
    uint8_t TargetType = 0;
    int32_t TargetIndex = 0;
    int32_t TargetCount = 0;
    int32_t WipeMethod = 0;
    int32_t RoundIndex = 0;
    int32_t RoundCount = 0;
    int32_t PassIndex = 0;
    int32_t PassCount = 0;
    ProgressPair TargetWrite;       // bytes written to the current target / to be written
    ProgressPair TargetRead;        // bytes read back from it for verification / to be read
    ProgressPair TotalWrite;
    ProgressPair TotalRead;
    int32_t FileDeletions = 0;
    int32_t DirDeletions = 0;
    int32_t PartialCount = 0;       // opened but not completely wiped, or wiped but not deleted
    int32_t FailedCount = 0;        // could not be opened or analysed, or directories not removed
    uint8_t VerifyPass = 0;
    int32_t WarningCount = 0;       // records of what a destroyed target may still leave on the volume
    // Steps of a file job beyond the passes, for its report.
    int32_t NamesHidden = 0;        // items removed under a random name, not their own
    int32_t StreamsWiped = 0;       // named data streams overwritten by every pass of every round
    int32_t TracesCleared = 0;      // items whose size was cut to zero and times set to the fixed date
    // Free-space jobs: bytes overwritten with every pass of every round / free
    // bytes found at the start; free file records reused; the way taken.
    ProgressPair Coverage;
    int32_t RecordsReused = 0;
    uint8_t Way = WayUndecided;
};
