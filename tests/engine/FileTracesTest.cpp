// What a file job leaves of a file beyond its content, on a simulated volume:
// its named streams wiped like it, its name hidden, its size and times
// cleared before the delete, and a warning where the file system may have
// kept earlier data elsewhere.
#include <gtest/gtest.h>

#include "FaultInjectingIo.h"
#include "JobHarness.h"
#include "PassModel.h"
#include "SimulatedVolume.h"

namespace {

// Runs file jobs against a SimulatedVolume through TracingIo. TracingIo records each target's
// content after every flushed pass. At each delete or directory removal it also records the item's
// path, size, times and how many passes came before. Job owns the volume, that io and a
// RecordingHandler, and Run turns volume paths into a FileList the way a scan would before
// starting one round. The tests replay the passes with a TargetModel and compare the snapshots.
// They check renames and cleared metadata in the volume's records, and the warnings and counters
// in the handler's final state.
const std::wstring kRoot = L"V:\\";

// Sees what reaches the volume: each stream's content after each pass, and
// each item's size and times when its removal is asked for.
class TracingIo : public FaultInjectingIo {
public:
    explicit TracingIo(SimulatedVolume& volume) : FaultInjectingIo(volume), volume(volume)
    {
        // The lambda must name this->volume: inside the constructor the parameter of the same name
        // hides the member, and only `this` is captured.
        afterFlush = [this](HANDLE file) { snapshots.push_back({names[file], this->volume.FileContent(file)}); };
    }
    HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override
    {
        HANDLE handle = FaultInjectingIo::Open(path, access, share, disposition, flags);
        // Maps every returned handle to the path asked for, so a snapshot is labelled with the
        // stream path, such as f.txt:s1, rather than the file's own.
        names[handle] = path;
        return handle;
    }
    // Removing records first and always returns true, so the delete still reaches the volume and
    // any failure there comes only from injected faults.
    bool Delete(const std::wstring& path) override { return Removing(path) && FaultInjectingIo::Delete(path); }
    bool RemoveDir(const std::wstring& path) override { return Removing(path) && FaultInjectingIo::RemoveDir(path); }

    struct Removal {
        std::wstring path;
        size_t size;
        std::vector<uint64_t> times;
        // Number of snapshots already taken when the removal was asked for; 9 in the first test
        // means all three passes of both streams and of the file came first.
        size_t passesBefore;
    };
    std::vector<std::pair<std::wstring, std::string>> snapshots;
    std::vector<Removal> removals;

private:
    bool Removing(const std::wstring& path)
    {
        // Size and times are read before the inner delete runs, so they show what the job left
        // just before removal.
        removals.push_back({path, volume.ContentOf(path).size(), volume.TimesOf(path), snapshots.size()});
        return true;
    }
    SimulatedVolume& volume;
    std::map<HANDLE, std::wstring> names;
};

struct Job {
    // Declared before io so the volume exists when io binds to it, since members are built in
    // declaration order.
    SimulatedVolume volume{kRoot, 512, 8, 4096};
    TracingIo io{volume};
    RecordingHandler handler;
    std::unique_ptr<FileList> list;
    // A job over `paths` of the volume, found as the scan finds them.
    void Run(const std::vector<std::wstring>& paths, int method = 9)
    {
        list = std::make_unique<FileList>();
        for (const std::wstring& path : paths) {
            WIN32_FIND_DATAW entry{};
            const size_t slash = path.rfind(L'\\');
            // entry is zeroed, so copying at most MAX_PATH - 1 characters keeps cFileName
            // terminated.
            wcsncpy(entry.cFileName, path.c_str() + slash + 1, MAX_PATH - 1);
            // Only the directory bit is passed on, so compressed or encrypted flags set on the
            // volume must be found by the job, not read from the listing.
            entry.dwFileAttributes = volume.Attributes(path) & FILE_ATTRIBUTE_DIRECTORY;
            entry.nFileSizeLow = DWORD(volume.ContentOf(path).size());
            list->Add(new FileInfo(path.substr(0, slash + 1), entry));
        }
        // One round of `method`; the default 9 is the method whose three passes the first test
        // replays.
        RunJob(method, TargetFiles, 1, *list, handler, io);
    }
};

TEST(FileTraces, EveryByteOfEachNamedStreamTakesEveryPassBeforeTheFileIsDeleted)
{
    Job job;
    const std::wstring file = kRoot + L"f.txt";
    const std::vector<std::pair<std::wstring, std::string>> contents = {
        {file + L":s1", std::string(1500, 'x')}, {file + L":s2", std::string(5000, 'y')}, {file, std::string(3000, 'm')}};
    job.volume.AddFile(file, contents[2].second);
    job.volume.AddStream(file, L"s1", contents[0].second);
    job.volume.AddStream(file, L"s2", contents[1].second);
    job.Run({file}, 9);

    // Streams first, in order, then the file itself: each pass byte for byte.
    ReferenceRandom random;
    size_t snapshot = 0;
    int64_t written = 0;
    for (const auto& [path, content] : contents) {
        // Whole 512-byte units, rounded up: 1500 bytes give 3, 5000 give 10 and 3000 give 6.
        int64_t units = (int64_t(content.size()) + 511) / 512;
        TargetModel model{content, content.size(), 512, units, 512};
        for (const PlannedPass& pass : MethodPasses(9)) {
            model.Apply(pass, random);
            ASSERT_LT(snapshot, job.io.snapshots.size());
            EXPECT_EQ(job.io.snapshots[snapshot].first, path);
            // The model image is padded to whole units, so only its first length bytes are
            // compared with what the volume holds.
            EXPECT_TRUE(job.io.snapshots[snapshot].second == model.image.substr(0, model.length)) << snapshot;
            ++snapshot;
        }
        // Three writing passes over whole units: 3 * 512 * (3 + 10 + 6) = 29184 bytes in all.
        written += 3 * units * 512;
    }
    ASSERT_EQ(job.io.removals.size(), 1u);
    EXPECT_EQ(job.io.removals[0].passesBefore, 9u);
    // No name survives, so the streams went with the file's single removal.
    EXPECT_TRUE(job.volume.Names().empty());
    EXPECT_EQ(job.handler.finalState.FileDeletions, 1);
    EXPECT_EQ(job.handler.finalState.StreamsWiped, 2);
    EXPECT_EQ(job.handler.finalState.TotalWrite.Current, written);
    EXPECT_EQ(job.handler.finalState.TotalWrite.Total, written);
    EXPECT_TRUE(job.handler.logs.empty());
}

TEST(FileTraces, NamesAreHiddenDownToOneCharacterAndSizeAndTimesClearedBeforeRemoval)
{
    struct Case {
        const char* name;
        DWORD renameError;
        bool persistent;
        size_t renames;  // done, of the file and of its folder
        std::vector<std::wstring> keys;
    };
    // A non-persistent ERROR_ALREADY_EXISTS fails only the first rename and still ends with all
    // nine. A persistent ERROR_ACCESS_DENIED blocks every rename and gives one warning for the
    // file and one for the folder, yet both are still deleted.
    const std::vector<Case> cases = {
        {"every rename done", 0, false, 6 + 3, {}},
        {"a taken name is tried again", ERROR_ALREADY_EXISTS, false, 6 + 3, {}},
        {"a refused rename is logged once", ERROR_ACCESS_DENIED, true, 0, {L"Log.NameNotHidden", L"Log.NameNotHidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        const std::wstring folder = kRoot + L"dir", file = folder + L"\\secret-report.txt";
        job.volume.AddDirectory(folder);
        job.volume.AddFile(file, std::string(2000, 's'));
        if (c.renameError)
            job.io.Fail(IoCall::Rename, 1, c.renameError, c.persistent);
        job.Run({file, folder});

        EXPECT_EQ(Keys(job.handler), c.keys);
        EXPECT_EQ(job.handler.finalState.WarningCount, int32_t(c.keys.size()));
        EXPECT_EQ(job.handler.finalState.FileDeletions + job.handler.finalState.DirDeletions, 2);
        // NamesHidden counts items, not renames: 2 when the renames went through, 0 when every one
        // was refused.
        EXPECT_EQ(job.handler.finalState.NamesHidden, c.renames ? 2 : 0);
        EXPECT_EQ(job.handler.finalState.TracesCleared, 2);
        EXPECT_FALSE(job.volume.Exists(file) || job.volume.Exists(folder) || !job.volume.Names().empty());
        // Lengths 17, 9, 5, 3, 2, 1 for the file, 3, 2, 1 for the folder, each within its folder.
        std::vector<std::pair<std::wstring, std::wstring>> renames = job.volume.Renames();
        ASSERT_EQ(renames.size(), c.renames);
        // The first length, 17, is that of secret-report.txt, and 3 is that of dir.
        const size_t lengths[] = {17, 9, 5, 3, 2, 1, 3, 2, 1};
        for (size_t i = 0; i < renames.size(); ++i) {
            const std::wstring& to = renames[i].second;
            const std::wstring name = to.substr(to.rfind(L'\\') + 1);
            EXPECT_EQ(name.size(), lengths[i]) << i;
            // kRoot.substr(0, 2) is V:, because the folder's renames sit directly under the root.
            EXPECT_EQ(to.substr(0, to.rfind(L'\\')), i < 6 ? folder : kRoot.substr(0, 2));
            EXPECT_EQ(name.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::wstring::npos);
        }
        ASSERT_EQ(job.io.removals.size(), 2u);
        // With renames the file is removed under its last, one-character name, renames[5].
        EXPECT_EQ(job.io.removals[0].path, c.renames ? renames[5].second : file);
        for (const TracingIo::Removal& removal : job.io.removals) {
            EXPECT_EQ(removal.size, 0u);
            EXPECT_EQ(removal.times, std::vector<uint64_t>(3, 125911584000000000ull));  // 2000-01-01
        }
        // The user's own record keeps the user's path.
        EXPECT_EQ(job.handler.deleted, (std::vector<int32_t>{0, 1}));
        for (const LogRecord& record : job.handler.logs)
            EXPECT_TRUE(record.path == file || record.path == folder);
    }
}

TEST(FileTraces, ACompressedOrEncryptedFileIsWipedWithAWarningToWipeTheFreeSpace)
{
    for (DWORD attribute : {DWORD(FILE_ATTRIBUTE_COMPRESSED), DWORD(FILE_ATTRIBUTE_ENCRYPTED)}) {
        Job job;
        const std::wstring file = kRoot + L"packed.bin";
        job.volume.AddFile(file, std::string(9000, 'p'));
        job.volume.SetAttributes(file, attribute);
        job.Run({file});
        const wchar_t* key = attribute == FILE_ATTRIBUTE_COMPRESSED ? L"Log.CompressedFileWarning"
                                                                    : L"Log.EncryptedFileWarning";
        ASSERT_EQ(Keys(job.handler), std::vector<std::wstring>{key});
        // The record is of the info category, yet it counts as a warning, and the wipe and delete
        // still succeed.
        EXPECT_EQ(job.handler.logs[0].category, kLogCategoryInfo);
        EXPECT_EQ(job.handler.finalState.WarningCount, 1);
        EXPECT_EQ(job.handler.finalState.FileDeletions, 1);
        EXPECT_EQ(job.handler.finalState.PartialCount + job.handler.finalState.FailedCount, 0);
    }
}

}  // namespace
