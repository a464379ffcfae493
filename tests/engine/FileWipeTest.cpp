// File jobs over real files: the bytes on disk after every pass, the counters
// and the deletion order.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaultInjectingIo.h"
#include "JobHarness.h"
#include "PassModel.h"
#include "platform/LongPath.h"
#include "support/TempDir.h"

namespace {

// Wipes real files in a temporary directory through FaultInjectingIo and checks, across methods
// and round counts, that every flushed pass leaves the bytes a TargetModel replay predicts. It
// also checks that write and read totals match whole sector units and that files and folders are
// deleted in list order. SnapshotIo reads the whole target back after each flush, so snapshots
// line up with passes file by file and round by round. Further tests cover paths beyond MAX_PATH,
// names ending in a dot or space, a file that grew after listing and files with several hard
// links.
std::string Content(size_t size, char seed)
{
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>(seed + i * 31 + i / 251);
    return content;
}

// Reads the whole open target through the seam after every pass.
class SnapshotIo : public FaultInjectingIo {
public:
    SnapshotIo()
    {
        // Runs once per pass, after the job's flush, so snapshots gains one entry per pass in
        // order.
        afterFlush = [this](HANDLE file) { snapshots.push_back(ReadAll(file)); };
    }
    std::vector<std::string> snapshots;

private:
    std::string ReadAll(HANDLE file)
    {
        const DWORD chunk = 256 * 1024;
        // VirtualAlloc returns a page-aligned buffer of one 256 KiB chunk, released below.
        void* buffer = VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        std::string content;
        DWORD done = 0;
        // Reads from offset 0, whatever position the pass left.
        if (Inner().Seek(file, 0))
            while (Inner().Read(file, buffer, chunk, done) && done > 0) {
                content.append(static_cast<char*>(buffer), done);
                // A short read means the end was reached; a failed or empty read also ends the
                // loop.
                if (done < chunk)
                    break;
            }
        VirtualFree(buffer, 0, MEM_RELEASE);
        return content;
    }
};

struct Case {
    int method;
    int rounds;
};

TEST(FileWipe, EveryPassOfEveryRoundLandsOnDiskThenTheFilesAreDeleted)
{
    const int32_t unit = SectorSize();
    // Sizes of 0, 1 and 1000 bytes, exactly 3 units, and 1024 units plus 700 bytes, covering
    // empty, partial, exact and many-unit files.
    const std::vector<size_t> sizes = {0, 1, 1000, size_t(unit) * 3, size_t(unit) * 512 * 2 + 700};
    for (Case c : {Case{9, 2}, Case{5, 1}, Case{0, 1}, Case{1, 2}, Case{10, 2}, Case{13, 1}}) {
        SCOPED_TRACE("method " + std::to_string(c.method) + ", rounds " + std::to_string(c.rounds));
        TempDir dir;
        std::vector<std::wstring> paths;
        for (size_t i = 0; i < sizes.size(); ++i)
            paths.push_back(dir.WriteFile(L"f" + std::to_wstring(i), Content(sizes[i], char('a' + i))));
        auto list = ListOf(paths);
        SnapshotIo io;
        RecordingHandler handler;
        RunJob(c.method, TargetFiles, c.rounds, *list, handler, io);

        ASSERT_EQ(handler.finishedCount, 1);
        EXPECT_TRUE(handler.logs.empty());
        std::vector<PlannedPass> passes = MethodPasses(c.method);
        ReferenceRandom random;
        size_t snapshot = 0;
        int64_t totalWrite = 0, totalRead = 0;
        int writes = 0, verifies = 0;
        for (const PlannedPass& pass : passes)
            (pass.kind == PlannedPass::Verify ? verifies : writes) += 1;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Rounded up to whole units: with 512-byte units, 1000 bytes give 2 and 0 bytes give
            // 0.
            int64_t units = int64_t((sizes[i] + unit - 1) / unit);
            TargetModel model{Content(sizes[i], char('a' + i)), sizes[i], unit, units, 512};
            for (int round = 0; round < c.rounds; ++round)
                for (size_t pass = 0; pass < passes.size(); ++pass, ++snapshot) {
                    model.Apply(passes[pass], random);
                    ASSERT_LT(snapshot, io.snapshots.size());
                    ASSERT_EQ(io.snapshots[snapshot], model.image.substr(0, model.length))
                        << "file " << i << ", round " << round << ", pass " << pass;
                }
            // With 512-byte units, method 9 over two rounds of the 1000-byte file gives 2 * 3 *
            // 512 * 2 = 6144 bytes.
            totalWrite += int64_t(c.rounds) * writes * unit * units;
            totalRead += int64_t(c.rounds) * verifies * unit * units;
            EXPECT_FALSE(FileExists(paths[i])) << i;
            EXPECT_EQ(list->At(int32_t(i))->Success, 1);
        }
        // No extra snapshot: every flush matched a modelled pass.
        EXPECT_EQ(snapshot, io.snapshots.size());
        const WipeStateData& state = handler.finalState;
        EXPECT_EQ(state.State, StateCompleted);
        EXPECT_EQ(state.TargetIndex, state.TargetCount);
        EXPECT_EQ(state.FileDeletions, int32_t(sizes.size()));
        EXPECT_EQ(state.PartialCount + state.FailedCount, 0);
        EXPECT_EQ(state.TotalWrite.Total, totalWrite);
        EXPECT_EQ(state.TotalRead.Total, totalRead);
        // Methods 0 and 1 touch a part of each pass only; the others write it whole.
        if (c.method > 1) {
            EXPECT_EQ(state.TotalWrite.Current, totalWrite);
        }
        EXPECT_EQ(state.TotalRead.Current, totalRead);
        // Files are deleted in list order.
        EXPECT_EQ(handler.deleted, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    }
}

TEST(FileWipe, ByteTotalsOfAThousandByteFile)
{
    if (SectorSize() != 512)
        GTEST_SKIP() << "drive C: does not have 512-byte sectors";
    TempDir dir;
    auto list = ListOf({dir.WriteFile(L"k", Content(1000, 'k'))});
    RecordingHandler handler;
    FaultInjectingIo io;
    RunJob(9, TargetFiles, 2, *list, handler, io);
    // 1000 bytes take two 512-byte sectors: 1024 * 3 passes * 2 rounds = 6144, with nothing read
    // back.
    EXPECT_EQ(handler.finalState.TargetWrite.Total, 6144);
    EXPECT_EQ(handler.finalState.TargetWrite.Current, 6144);
    EXPECT_EQ(handler.finalState.TotalWrite.Total, 6144);
    EXPECT_EQ(handler.finalState.TotalRead.Total, 0);
    EXPECT_EQ(handler.finalState.PassCount, 3);
    // One write and one flush per pass, since 1024 bytes fit in a single transfer.
    EXPECT_EQ(io.Calls(IoCall::Write), 2 * 3);
    EXPECT_EQ(io.Calls(IoCall::Flush), 2 * 3);
}

TEST(FileWipe, DirectoriesAreRemovedAfterTheirFilesInnerFirst)
{
    TempDir dir;
    std::wstring inner = dir.MakeDir(L"outer\\inner");
    std::wstring a = dir.WriteFile(L"outer\\inner\\a", "aaa");
    std::wstring b = dir.WriteFile(L"outer\\b", "bbbb");
    // Files first, then the inner folder before the outer one; deletions follow this order.
    auto list = ListOf({a, b, inner, dir / L"outer"});
    RecordingHandler handler;
    RunJob(2, TargetFiles, 1, *list, handler, SystemWipeIo());
    EXPECT_EQ(handler.deleted, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(handler.finalState.FileDeletions, 2);
    EXPECT_EQ(handler.finalState.DirDeletions, 2);
    EXPECT_FALSE(DirectoryExists(dir / L"outer"));
    EXPECT_TRUE(handler.logs.empty());
}

TEST(FileWipe, PathsLongerThanMaxPathAreWipedAndLoggedAsGiven)
{
    TempDir dir;
    std::wstring folder = dir.Path();
    // Six levels of 50 characters push the file path past MAX_PATH, so setup goes through
    // ExtendedPath.
    for (int i = 0; i < 6; ++i) {
        folder += L"\\" + std::wstring(50, wchar_t(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr));
    }
    std::wstring file = folder + L"\\wiped.bin";
    ASSERT_GT(file.size(), size_t(MAX_PATH));
    HANDLE handle = CreateFileW(ExtendedPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(handle, "secret", 6, &written, nullptr);
    CloseHandle(handle);
    std::wstring locked = folder + L"\\locked.bin";
    // Held with no sharing until the job ends, so its wipe fails and gives the only record.
    HANDLE holder = CreateFileW(ExtendedPath(locked).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    auto list = std::make_unique<FileList>();
    // Given as plain long paths, without the extended prefix.
    list->Add(new FileInfo(file));
    list->Add(new FileInfo(locked));
    RecordingHandler handler;
    RunJob(3, TargetFiles, 1, *list, handler, SystemWipeIo());
    CloseHandle(holder);
    EXPECT_EQ(handler.deleted, std::vector<int32_t>{0});
    EXPECT_EQ(GetFileAttributesW(ExtendedPath(file).c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(handler.logs.size(), 1u);
    // The record keeps the path as given, not its extended form.
    EXPECT_EQ(handler.logs[0].path, locked);
    DeleteFileW(ExtendedPath(locked).c_str());
    // Removes the six folders inner to outer, dropping one path component each time.
    for (int i = 5; i >= 0; --i) {
        RemoveDirectoryW(ExtendedPath(folder).c_str());
        folder = folder.substr(0, folder.rfind(L'\\'));
    }
}

TEST(FileWipe, ANameEndingInADotOrSpaceIsWipedItselfNotTheNameWithoutIt)
{
    for (const wchar_t* ending : {L".", L" "}) {
        TempDir dir;
        std::wstring neighbour = dir.WriteFile(L"name", "not selected");
        // Only the extended form creates such a name; the plain one would strip the ending.
        std::wstring selected = dir / (std::wstring(L"name") + ending);
        HANDLE handle = CreateFileW((L"\\\\?\\" + selected).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(handle, "selected", 8, &written, nullptr);
        CloseHandle(handle);

        auto list = ListOf({selected});
        // 8 is the length of the selected file's content, not the 12 bytes of its neighbour, so
        // the listing reached the name with the ending.
        EXPECT_EQ(list->At(0)->Size, 8u);
        RecordingHandler handler;
        RunJob(2, TargetFiles, 1, *list, handler, SystemWipeIo());
        EXPECT_EQ(handler.deleted, std::vector<int32_t>{0});
        EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + selected).c_str()), INVALID_FILE_ATTRIBUTES);
        std::string content;
        ASSERT_TRUE(ReadWholeFile(neighbour, content));
        // The neighbour, whose name differs only by the ending, is untouched.
        EXPECT_EQ(content, "not selected");
    }
}

}  // namespace

namespace {

TEST(FileWipe, AFileThatGrewSinceItWasListedIsWipedWholeAndCountedWhole)
{
    TempDir dir;
    std::wstring path = dir.WriteFile(L"grows", std::string(1000, 'g'));
    std::wstring other = dir.WriteFile(L"other", std::string(700, 'o'));
    auto list = ListOf({path, other});
    // Rewritten to 5000 bytes after the list took its 1000-byte size.
    dir.WriteFile(L"grows", std::string(5000, 'G'));
    FaultInjectingIo io;
    std::vector<int64_t> sizes;  // of the file after each of its passes
    io.afterFlush = [&](HANDLE file) {
        int64_t size = 0;
        // Records the file's size on disk after each flushed pass.
        io.Inner().Size(file, size);
        sizes.push_back(size);
    };
    RecordingHandler handler;
    RunJob(5, TargetFiles, 2, *list, handler, io);
    const int64_t unit = SectorSize();
    // Rounded up to whole units: with 512-byte units, 5120 and 768 bytes.
    const int64_t grown = (5000 + unit - 1) / unit * unit, small = (700 + unit - 1) / unit * unit;
    ASSERT_FALSE(sizes.empty());
    // The first pass already covers the grown size, not the listed 1000 bytes.
    EXPECT_EQ(sizes.front(), grown);
    // Progress never passes 100 %: the totals grow with the file.
    for (const WipeStateData& report : handler.progress) {
        EXPECT_LE(report.TotalWrite.Current, report.TotalWrite.Total);
        EXPECT_LE(report.TotalRead.Current, report.TotalRead.Total);
    }
    const WipeStateData& final = handler.finalState;
    // Two rounds of three writing passes: (5120 + 768) * 2 * 3 = 35328 with 512-byte units; reads
    // are one pass per round, 11776.
    EXPECT_EQ(final.TotalWrite.Total, (grown + small) * 2 * 3);
    EXPECT_EQ(final.TotalWrite.Current, final.TotalWrite.Total);
    EXPECT_EQ(final.TotalRead.Total, (grown + small) * 2);
    EXPECT_EQ(final.TotalRead.Current, final.TotalRead.Total);
}

}  // namespace

namespace {

// A file with several names (hard links), some of them selected: its content
// is overwritten only when every name is selected, and then once.
TEST(FileWipe, AFileWithNamesOutsideTheSelectionKeepsItsContentAndLosesOnlyTheSelectedNames)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> links;     // names of one file; the first is created
        std::vector<std::wstring> selected;  // targets, in order
        bool overwritten;
    };
    const std::vector<Case> cases = {
        {"a second name outside", {L"in\\a.txt", L"out\\b.txt"}, {L"in\\a.txt", L"in"}, false},
        {"every name selected", {L"in\\a.txt", L"out\\b.txt"}, {L"in\\a.txt", L"out\\b.txt"}, true},
        {"two of three names", {L"in\\a.txt", L"in\\c.txt", L"out\\b.txt"}, {L"in\\a.txt", L"in\\c.txt"}, false},
        {"one name listed twice", {L"in\\a.txt", L"out\\b.txt"}, {L"in\\a.txt", L"in\\A.TXT"}, false},
    };
    const std::string content(3000, 'h');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.MakeDir(L"in");
        dir.MakeDir(L"out");
        dir.WriteFile(c.links[0], content);
        for (size_t i = 1; i < c.links.size(); ++i)
            ASSERT_TRUE(CreateHardLinkW((dir / c.links[i]).c_str(), (dir / c.links[0]).c_str(), nullptr));
        std::vector<std::wstring> paths;
        for (const std::wstring& name : c.selected)
            paths.push_back(dir / name);
        auto list = ListOf(paths);
        FaultInjectingIo io;
        RecordingHandler handler;
        RunJob(2, TargetFiles, 1, *list, handler, io);

        const WipeStateData& state = handler.finalState;
        for (const std::wstring& name : c.selected)
            EXPECT_FALSE(FileExists(dir / name)) << "a selected name is left";
        // 3000 bytes: one transfer per pass, once for the content however many names it has.
        EXPECT_EQ(io.Calls(IoCall::Write), c.overwritten ? 1 : 0);
        for (const std::wstring& name : c.links) {
            if (std::find(c.selected.begin(), c.selected.end(), name) != c.selected.end())
                continue;
            std::string kept;
            EXPECT_TRUE(ReadWholeFile(dir / name, kept));
            EXPECT_EQ(kept, content) << "a name outside the selection changed";
        }
        if (c.overwritten) {
            EXPECT_EQ(state.FileDeletions, int32_t(c.selected.size()));
            EXPECT_EQ(state.PartialCount + state.FailedCount, 0);
            EXPECT_EQ(state.TotalWrite.Current, state.TotalWrite.Total);
            EXPECT_TRUE(handler.logs.empty());
        } else {
            // The selected names are gone, yet none counts as a file deletion, and the first
            // target fails with Log.HardLinkKept.
            EXPECT_EQ(state.FileDeletions, 0);
            EXPECT_EQ(list->At(0)->Success, 0);
            ASSERT_FALSE(handler.logs.empty());
            EXPECT_EQ(handler.logs[0].key, L"Log.HardLinkKept");
            // LinkCount is the number of names the file has, 2 or 3 here.
            EXPECT_EQ(handler.logs[0].variables.at(L"LinkCount"), std::to_wstring(c.links.size()));
        }
    }
}

}  // namespace
