#pragma once
// One wipe job. Created on the user-interface thread, it works at once on a
// worker thread of its own and reports through a hidden window that belongs
// to the creating thread: the worker only posts messages, the window
// procedure calls the handler. Destroying the job cancels it, waits for the
// worker and delivers every message already posted.
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <compare>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "engine/Extent.h"
#include "engine/Sha1hasher.h"
#include "engine/TransferWriter.h"
#include "engine/WipeIo.h"
#include "engine/Wiper.h"
#include "engine/Wipestatedata.h"
#include "platform/TextVariables.h"
#include "targets/Filelist.h"

// Implemented by the progress windows; called on the user-interface thread only.
class WiperThreadEventHandler {
public:
    virtual void OnProgress(const WipeStateData& state) = 0;
    virtual void OnFinished(const WipeStateData& state) = 0;
    virtual void OnLog(uint8_t category, const std::wstring& path, const std::wstring& messageKey,
                       const TextVariables& variables) = 0;
    virtual void OnTargetDeleted(int32_t index) = 0;

protected:
    ~WiperThreadEventHandler() = default;
};

constexpr uint8_t kLogCategoryInfo = 1;
constexpr uint8_t kLogCategoryError = 2;

// The Win32 calls that run a job and carry its reports: its hidden window, its
// worker thread, and posting to that window. Production makes the calls
// themselves; tests put limits in front of them (a message queue that is
// full, a window or thread that cannot be made). Each fails with the thread's
// last error set.
class JobSystem {
public:
    virtual ~JobSystem() = default;
    // A message-only window of `windowClass` belonging to the calling thread; null on failure.
    virtual HWND CreateReportWindow(const wchar_t* windowClass, void* job);
    // CreateThread; null on failure.
    virtual HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* job);
    // PostMessageW of WM_APP. A thread's queue holds a bounded number of
    // posted messages; beyond it this fails with ERROR_NOT_ENOUGH_QUOTA.
    virtual bool Post(HWND window, WPARAM kind, LPARAM data);
};

// The process-wide production instance; it has no state.
JobSystem& SystemJobSystem();

// The volume has no room left (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL).
bool IsDiskFull(DWORD error);

class WiperThread {
public:
    // One log record on its way from the worker to the user-interface thread.
    struct LogData {
        uint8_t Category = kLogCategoryError;
        std::wstring Path;
        std::wstring MessageKey;
        TextVariables Variables;
    };

    // `fileList` and `handler` are borrowed and must outlive the job; `methodId`
    // is 0 to 13 and `roundCount` at least 1. Tests pass their own `io` and `system`.
    WiperThread(int32_t methodId, uint8_t targetType, int32_t roundCount, FileList& fileList,
                WiperThreadEventHandler& handler, WipeIo& io = SystemWipeIo(),
                JobSystem& system = SystemJobSystem());
    ~WiperThread();
    WiperThread(const WiperThread&) = delete;
    WiperThread& operator=(const WiperThread&) = delete;

    void Pause() { paused.store(true); }
    void Resume() { paused.store(false); }
    void Cancel() { cancelRequested.store(true); }

    // ERROR_SUCCESS when the job runs. Otherwise the hidden window or the
    // worker could not be made and the job never runs: nothing is touched, and
    // every target has its Success cleared and counts as failed. Without a
    // worker the handler still gets a record ("Log.JobStartError") and
    // OnFinished; without a window it gets nothing, and the creator reports it.
    DWORD StartError() const { return startError; }

    // Log records posted and not yet delivered beyond which further records
    // are folded into a count ("Log.RecordsFolded"), so that a job with many
    // failures cannot fill the user interface's message queue.
    static constexpr int32_t kMaxRecordsInFlight = 1000;

    // Message numbers of the hidden window (word parameter of WM_APP).
    enum Message : WPARAM { MessageProgress = 1, MessageLog = 2, MessageFinished = 3, MessageTargetDeleted = 4 };

private:
    static DWORD WINAPI ThreadProc(LPVOID parameter);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    DWORD Run();
    // One target, with its repeated records folded into a count at its end.
    void RunTarget();
    void Deliver(WPARAM kind, LPARAM data);
    // Dispatches what is queued for the hidden window (user-interface thread).
    void DeliverQueued();
    // The job cannot run: every target failed, untouched.
    void FailAllTargets();
    void ChooseUnitSize();
    void ComputeTotals();
    // A message that must arrive: while the queue is full, waits for the user
    // interface to take some. False only when the window cannot take it at all.
    bool PostReliably(WPARAM kind, LPARAM data);
    void PostFoldedRecords();
    void PostRecord(std::unique_ptr<LogData> record);

    // Target operations.
    void WipeFile();
    void DeleteDirectory();

    // A file with more than one name (hard links). Its content is overwritten
    // only when every name is a target of the job, and then only once; while a
    // name outside the selection still holds it, only the selected name goes.
    struct FileIdentity {
        DWORD volume = 0;
        uint64_t index = 0;
        auto operator<=>(const FileIdentity&) const = default;
    };
    enum class LinkDecision { Wipe, AlreadyWiped, KeepContent };
    LinkDecision DecideLinks(const BY_HANDLE_FILE_INFORMATION& information);
    // The identity of every file target whose name still exists.
    void ReadTargetIdentities();
    // The name of the file at `TargetIndex` is gone.
    void NameRemoved();
    // Removes the selected name of a file whose content other names keep.
    void RemoveKeptName(FileInfo& info, DWORD links);

    // What a file job leaves beyond a file's content: its named streams, its
    // size and times, its name (Wiperthreadtraces.cpp).
    struct OpenStream {
        std::wstring name;  // ":name"
        HANDLE handle = INVALID_HANDLE_VALUE;
        int64_t units = 0;
    };
    // The named streams of one file or folder, open for wiping; closed with the set.
    class StreamSet {
    public:
        explicit StreamSet(WipeIo& io) : io(io) {}
        ~StreamSet();
        StreamSet(const StreamSet&) = delete;
        StreamSet& operator=(const StreamSet&) = delete;
        std::vector<OpenStream> items;

    private:
        WipeIo& io;
    };
    // The named streams of `path`; a failure is logged, except, when
    // `goneIsOpenError`, that of an item that is gone (its open says so).
    bool ListStreams(const std::wstring& path, std::vector<std::wstring>& names, bool goneIsOpenError);
    // Opens the streams `names` of `path` exclusively; one that cannot be
    // opened is logged by name and none is kept open.
    bool OpenStreams(const std::wstring& path, const std::vector<std::wstring>& names, StreamSet& streams);
    // Every round over each stream, then over `main` of `mainUnits` units when
    // it is open; the target's totals cover them all. False when a pass failed
    // or the job was cancelled.
    bool WipeContents(StreamSet& streams, HANDLE main, int64_t mainUnits);
    // The wiped content cut to zero length, the file's times (when `main` is
    // open) set to the fixed date; what fails is a warning, the delete goes ahead.
    void ClearSizeAndTimes(StreamSet& streams, HANDLE main);
    void ClearFolderTimes(const std::wstring& path);
    // Renames the item within its folder to random names, of its name's
    // length first, then shorter down to one character; returns the path it
    // has now. A failure other than a taken name is a warning, once.
    std::wstring HideName(const std::wstring& path);
    // Hides the name and removes the item (a folder when `folder`). One that
    // stays, failed or cancelled, gets its own name back, so the user finds it
    // where the log says; `failureKey` names a failed removal.
    enum class RemoveResult { Removed, Failed, Cancelled };
    RemoveResult HideAndRemove(const std::wstring& path, bool folder, const wchar_t* failureKey);
    std::wstring RandomName(size_t length);
    // A record of what a target destroyed may still leave; counted in WarningCount.
    void PostWarning(const std::wstring& messageKey, DWORD error = ERROR_SUCCESS);
    void WipeVolume();
    void WipeFreeSpace();

protected:
    // Primitives of the target operations (worker thread only).
    void ReportProgress();
    bool CheckCancelled();
    void PostLog(uint8_t category, const std::wstring& messageKey, const TextVariables& variables);
    // A record about a failed system call: the error's code and text, and the
    // byte offset when `offset` is not negative. A repeat of the same key and
    // error on one target is only counted; the count follows at its end.
    void PostSystemError(const std::wstring& messageKey, DWORD error, int64_t offset = -1);
    void PostTargetDeleted(int32_t index);
    // Current never above Total in what the user interface sees, also when a
    // target turns out larger than it was counted.
    void KeepTotalsAboveCurrent();
    // Units per block: `preferred`, fewer when that many would exceed the
    // largest transfer, at least one.
    int32_t BlockUnits(int32_t preferred) const;
    void* GetScratchBuffer(uint32_t size);

    // One round of all passes of the method over the open target of `units` units.
    bool WipeRound(int64_t units);
    // The pass loop of a round over `file` in blocks of at most `blockUnits`;
    // offsets in log records are `offsetBase` + the offset within `file`.
    bool RunRound(HANDLE file, int64_t units, int32_t blockUnits, int64_t offsetBase);
    // The blocks of the current pass, through the writer in transfers of
    // whole blocks, then the flush; `digest` (may be null) takes the data.
    bool RunPass(HANDLE file, int64_t units, int32_t blockUnits, int64_t offsetBase, bool verify,
                 Sha1Context* digest);
    // Lays a block of a write pass into `transfer`; `patternTag` is not 0
    // when the block holds the pass's pattern, `period` bytes long.
    static void FillTransfer(TransferWriter::Transfer& transfer, const uint8_t* block, uint32_t bytes,
                             uint64_t patternTag, uint32_t period);

    // Free-space job. A refused, misplaced or short move is a placement
    // conflict (the clusters are taken or reserved): the run is halved and
    // tried again. MoveFailed and MoveLocationUnknown are not: the system
    // cannot do what the job needs, and the target ends.
    // How the placement of a free-space job ended.
    enum class Placement { Done, Unavailable, Failed, Cancelled };
    enum MoveResult { MovePlaced = 0, MoveRefused = 1, MoveLocationUnknown = 2, MoveMisplaced = 3,
                      MoveWrongLength = 4, MoveFailed = 5 };
    bool GetVolumeSpace(const std::wstring& root, int32_t& clusterSize, int64_t& totalClusters,
                        int64_t& freeClusters);
    // The free runs in [startCluster, endCluster) of the open volume; false with the system's `error`.
    bool AnalyzeVolume(ExtentArray& extents, int64_t& freeCount, int64_t endCluster, int64_t startCluster,
                       DWORD& error);
    // A hidden, delete-on-close file of `clusters` clusters in `root`. With
    // `quietWhenFull`, a volume without room for it is no failure: nothing
    // is logged and `full` is set.
    HANDLE CreateTempFile(const std::wstring& root, int64_t clusters, bool quietWhenFull = false,
                          bool* full = nullptr);
    // Moves `file` onto `extent`; the system's `error` where it failed. Logs nothing.
    int MoveTempFile(HANDLE file, const Extent& extent, DWORD& error);
    bool WipeTempFile(HANDLE file, const Extent& extent);
    // What placement has met so far on one volume.
    struct PlacementState {
        int64_t placedClusters = 0;
        int64_t skippedClusters = 0;
        int32_t refusals = 0;                // moves refused while none has landed
        DWORD heldError = ERROR_SUCCESS;     // a refusal worth a record, once placement is known to work
        int32_t heldRepeats = 0;             // and its repeats
    };
    // Places and wipes the runs of one window, halving a run whose placement
    // conflicts down to single clusters, which are given up and counted.
    // Moves the system cannot do, or refuses again and again before any has
    // landed, make placement Unavailable.
    Placement WipeExtents(const std::wstring& root, ExtentArray& extents, PlacementState& placement,
                          const wchar_t*& reasonKey, DWORD& reason);
    // Removes the temporary files whose removal failed earlier; logs those that stay.
    void RemoveLeftTempFiles();
    // Whether `file` lies in one piece, and where; false when that cannot be read.
    bool LocateTempFile(HANDLE file, bool& single, Extent& location);
    // After a temporary file is wiped and before it goes: a drive that
    // supports trim is told that the file's first `bytes` hold nothing to keep.
    void TrimTempFile(HANDLE file, int64_t bytes);
    // The record of what the target's temporary files had trimmed.
    void ReportTrim();

    // Places and wipes every free run of the volume `device`. Unavailable:
    // the volume, its bitmap or its moves cannot be had; `reasonKey` and
    // `reason` say which and why.
    Placement PlaceFreeRuns(const std::wstring& root, const std::wstring& device, int64_t totalClusters,
                            PlacementState& placement, const wchar_t*& reasonKey, DWORD& reason);

    // The fill and the file records of a free-space job (Wiperthreadfill.cpp).
    // Fills the volume with temporary files until it reports itself full;
    // with `writePasses` each is wiped with every round, otherwise only
    // allocated (its clusters were wiped already). False on a failure that
    // ends the target; `filledBytes` counts the files wiped whole.
    bool FillVolume(const std::wstring& root, bool writePasses, int64_t& filledBytes);
    // A fill file of up to `clusters` clusters, fewer when the volume has no
    // room for them; INVALID_HANDLE_VALUE with `full` when not one fits.
    HANDLE CreateFillFile(const std::wstring& root, int64_t& clusters, bool& full);
    // Every round over a fill file. A volume that runs full before the file
    // does (the file system allocates as it is written) shortens the file to
    // what it got and starts again. False on failure or cancel.
    bool WipeFillFile(HANDLE file, int64_t& clusters);
    // The hidden folder of the record phase in `root`; empty when it cannot be made.
    std::wstring MakeRecordFolder(const std::wstring& root, DWORD& error);
    // Creates small files (and folders to hold them) below `folder`, each
    // written with every round, until the file system has no free record
    // left (the volume is full), or kMaxRecordItems. False on a failure that
    // ends the target; `error` is what stopped the phase.
    bool ReuseRecords(const std::wstring& folder, DWORD& error);
    // One record file at `path`, its data as large as a record holds it.
    enum class RecordResult { Written, NoRoom, Failed };
    RecordResult WriteRecordFile(const std::wstring& path, DWORD& error);
    // Closes the fill files and removes the record files and folders, at
    // once; what cannot be removed is kept for RemoveLeftTempFiles.
    void RemoveTemporaryItems();
    // Between the files of the fill and record phases: the last pass done, not one beyond it.
    void ShowLastPass();

    // Items of the record phase at most, so that a huge record area cannot run for ever.
    static constexpr int32_t kMaxRecordItems = 1 << 18;

    DWORD ownerThread;  // the user-interface thread that made the job
    HWND window = nullptr;
    HANDLE thread = nullptr;
    DWORD startError = ERROR_SUCCESS;
    HANDLE targetHandle = INVALID_HANDLE_VALUE;
    WipeStateData state;
    std::unique_ptr<Wiper> wiper;
    FileList& fileList;
    WiperThreadEventHandler& handler;
    WipeIo& io;
    JobSystem& system;
    std::atomic<bool> reportPending{false};
    std::atomic<int32_t> recordsInFlight{0};
    int32_t foldedRecords = 0;  // beyond kMaxRecordsInFlight, not yet reported
    // Records of the current target by key and error code: a repeat is only counted.
    std::set<std::pair<std::wstring, DWORD>> targetErrors;
    int32_t repeatedErrors = 0;
    // File identities of the targets, read at the first file with more than
    // one name (empty until then); the contents already overwritten.
    std::vector<std::optional<FileIdentity>> targetIdentities;
    std::set<FileIdentity> wipedContents;
    // Appended to the target's path in records: the stream they are about.
    std::wstring recordPathSuffix;
    uint32_t nameRandom = 0;  // state of the generator of hiding names
    // Temporary files of a free-space target that could not be removed when made.
    std::vector<std::wstring> leftTempFiles;
    std::vector<std::wstring> leftTempFolders;
    // The open fill files (closing deletes them) and the record phase's
    // files and folders, in the order they were made.
    std::vector<HANDLE> fillFiles;
    struct RecordItem {
        std::wstring path;
        bool folder;
    };
    std::vector<RecordItem> recordItems;
    int32_t recordDataBytes = 0;  // data a record file gets; shrinks while it does not fit
    // While set, a write the volume has no room for ends the pass without a
    // record, and `diskFullOffset` tells where (the fill and record phases).
    bool stopAtDiskFull = false;
    int64_t diskFullOffset = -1;
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> paused{false};
    uint32_t lastReportTick = 0;
    uint32_t reportInterval = 10;
    int32_t unitSize = 512;
    void* scratchBuffer = nullptr;
    uint32_t scratchSize = 0;
    int64_t bitmapRounding = 8;  // see VolumeBitmapBuffer
    // Moves the passes' data; its thread ends with the job.
    TransferWriter writer{io, system, [this] { return CheckCancelled(); }};
    uint64_t passSerial = 0;
    int8_t trimSupport = -1;     // of the free-space target's drive: 1 yes, 0 no, -1 not asked yet
    int64_t trimmedBytes = 0;
};
