// Wipes without windows. In this process through the seams: free space on
// the simulated volume (and refused on the system's I/O), a cancel as the
// Ctrl+C handler makes it, the report's one call point. The built Varnox.exe
// in child processes on files of the test prefix: what it destroys, prints,
// logs and exits with, and Ctrl+C typed in its console.
#include <algorithm>
#include <deque>
#include <thread>

#include "WipeTestSupport.h"
#include "engine/SimulatedVolume.h"
#include "platform/ExecutablePath.h"
#include "settings/Oemutils.h"
#include "settings/Unicodelanguage.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/MainWindowHarness.h"
#include "ui/UnattendedWipe.h"
#include "ui/Utils.h"

namespace {

// Collects each line the run writes, in order, so a test can search them or take the last one.
class Lines : public LineOutput {
public:
    void WriteLine(const std::wstring& line) override { lines.push_back(line); }
    std::vector<std::wstring> lines;
};

// Only a whole-line match counts.
bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Expected texts come from the same language the code uses, so the tests compare translated texts
// rather than literals.
std::wstring Text(const std::wstring& key, const TextVariables& variables = {})
{
    return Language().GetText(key, variables);
}

int ErrorRecords(const Logger& log)
{
    int count = 0;
    for (size_t index = 0; index < log.Count(); ++index)
        count += log.At(index).category == LogCategory::Error ? 1 : 0;
    return count;
}

// Counts entries whose text equals the key's text filled with `variables`. The expected text is
// rebuilt for every entry.
int Records(const Logger& log, const std::wstring& key, const TextVariables& variables = {})
{
    int count = 0;
    for (size_t index = 0; index < log.Count(); ++index)
        count += log.At(index).text == Text(key, variables) ? 1 : 0;
    return count;
}

// A run in this process with settings and a log of its own.
struct OwnRun {
    // The brand holds only the storage type, so the settings are kept in the run's temporary
    // folder. The report system's Documents is pointed at the same folder, where ReportPage looks.
    OwnRun()
    {
        brand.AddGroup("Settings")->AddValue("ConfigStorageType")->SetInt(StoreAppDataIni);
        reports.documents = folder.Path();
    }
    // The usual report's page, written to the run's Documents.
    std::string ReportPage()
    {
        // Reads only the first .html page found and returns an empty string when none is there.
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder / L"Varnox reports\\*.html").c_str(), &entry);
        std::string page;
        if (find != INVALID_HANDLE_VALUE && FindClose(find))
            ReadWholeFile(folder / (L"Varnox reports\\" + std::wstring(entry.cFileName)), page);
        return page;
    }
    // The setup points at the run's own members, so output and log build up across calls on the
    // same run. `meanwhile`, if given, runs on a second thread at the same time as Run and
    // receives the wipe, for example to cancel it. The join comes after Run, so that thread ends
    // before `wipe` is destroyed.
    int Wipe(const std::vector<std::wstring>& arguments, WipeIo& io,
             std::function<DWORD(const UnattendedOutcome&, const std::wstring&)> report = {},
             std::function<void(UnattendedWipe&)> meanwhile = {})
    {
        UnattendedSetup setup;
        setup.output = &output;
        setup.config = &config;
        setup.log = &log;
        setup.io = &io;
        setup.reportSystem = &reports;
        setup.volumes = &volumes;
        setup.writeReport = std::move(report);
        UnattendedWipe wipe(ParseCommandLine(arguments), setup);
        // Both branches must have the type std::function<void()>; without `meanwhile` the thread
        // runs an empty function.
        std::thread other(meanwhile ? [&] { meanwhile(wipe); } : std::function<void()>([] {}));
        int code = wipe.Run();
        other.join();
        return code;
    }
    TempDir folder;
    COEMConfig brand;
    VxUserConfig config{brand, folder.Path()};
    AnsweredReportSystem reports;
    AnsweredVolumeQueries volumes;
    Logger log{Language()};
    Lines output;
};

// Variables for the method and round placeholders in log texts, matching runs with /method 2 and
// one round.
const TextVariables kZeros = {{L"WipeMethod", L"2"}, {L"RoundCount", L"1"}};

}  // namespace

// The same command runs against the simulated volume and the system's I/O. Only the simulated
// volume wipes and logs one FreeSpaceWiped. The system's I/O is refused with exactly one error and
// kExitNotAllDestroyed.
TEST(UnattendedWipe, FreeSpaceIsWipedOnTheSimulatedVolumeAndNeverOnTheSystemsWhileUnattended)
{
    SimulatedVolume volume{L"V:\\", 512, 8, 2048};
    volume.Fragment(7, 8, 8);
    for (WipeIo* io : {static_cast<WipeIo*>(&volume), &SystemWipeIo()}) {
        const bool simulated = io == &volume;
        SCOPED_TRACE(simulated ? "simulated volume" : "system's I/O");
        OwnRun run;
        EXPECT_EQ(run.Wipe({L"/freespace", L"v:", L"/yes", L"/method", L"2"}, *io),
                  simulated ? kExitDestroyed : kExitNotAllDestroyed);
        EXPECT_EQ(Records(run.log, L"Log.FreeSpaceWiped", kZeros), simulated ? 1 : 0);
        // The refusal is the one error.
        EXPECT_EQ(ErrorRecords(run.log), simulated ? 0 : 1);
        EXPECT_EQ(HasLine(run.output.lines, Text(L"CommandLine.ResultDestroyed", {{L"ExitCode", L"0"}})), simulated);
        // Every job leaves its report, the one refused too; the simulated volume's device named.
        std::string page = run.ReportPage();
        EXPECT_NE(page.find(simulated ? "ACME Disk 2000" : "The wipe could not be started"), std::string::npos);
    }
    // After both runs, the simulated volume shows temporary files were written and every handle it
    // gave out was closed.
    EXPECT_FALSE(volume.TempFileSizes().empty());
    EXPECT_EQ(volume.OpenHandles(), 0);
}

TEST(UnattendedWipe, CancelStopsTheJobAsTheCancelButtonDoesAndKeepsWhatIsUnfinished)
{
    TempDir data;
    std::wstring first = data.WriteFile(L"first.bin", std::string(256 * 1024, 'f'));
    std::wstring second = data.WriteFile(L"second.bin", std::string(4096, 's'));
    HeldIo io;
    io.held = true;
    OwnRun run;
    // The second thread cancels only after at least one write has started and clears `held`
    // afterwards. The cancel therefore arrives while the first file is still being wiped.
    int code = run.Wipe({L"/wipe", first, second, L"/yes"}, io, {}, [&](UnattendedWipe& wipe) {
        while (io.writesStarted.load() == 0)
            Sleep(2);
        wipe.Cancel();  // what Ctrl+C and Ctrl+Break do
        io.held = false;
    });
    EXPECT_EQ(code, kExitCancelled);
    EXPECT_TRUE(FileExists(first));
    EXPECT_TRUE(FileExists(second));
    // Neither file counts as wiped: both still exist, and the result line carries exit code 3.
    EXPECT_EQ(Records(run.log, L"Log.FileWiped", kZeros), 0);
    EXPECT_TRUE(HasLine(run.output.lines, Text(L"CommandLine.ResultCancelled", {{L"ExitCode", L"3"}})));
}

TEST(UnattendedWipe, ACompressedFileIsDestroyedWithAWarningAndTheSummarySaysSo)
{
    TempDir data;
    std::wstring packed = data.WriteFile(L"packed.bin", std::string(5000, 'p'));
    HeldIo io;
    // Marks the file as compressed for this I/O. It is still destroyed, with one warning line and
    // a summary of 1 file, 0 folders and 1 warning.
    io.compressed = packed;
    OwnRun run;
    EXPECT_EQ(run.Wipe({L"/wipe", packed, L"/yes", L"/method", L"2"}, io), kExitDestroyed);
    EXPECT_FALSE(FileExists(packed));
    const std::wstring warning = Text(L"Log.CompressedFileWarning");
    EXPECT_TRUE(HasLine(run.output.lines, Text(L"CommandLine.WarningAbout", {{L"Target", packed}, {L"Message", warning}})));
    EXPECT_TRUE(HasLine(run.output.lines, Text(L"FileWipeWindow.HeaderCompletedWithWarnings",
                                               {{L"State", L"Completed"}, {L"FileDeletions", L"1"},
                                                {L"DirDeletions", L"0"}, {L"WarningCount", L"1"}})));
    EXPECT_EQ(ErrorRecords(run.log), 0);
}

TEST(UnattendedWipe, TheSettingsFileIsLeftOutWithALineAndTheExitCodeSaysNotEverythingWent)
{
    // The settings file and its folder are kept with one log record each, while notes.txt beside
    // it is destroyed.
    OwnRun run;  // its settings file lies in the folder wiped
    std::wstring settings = run.folder.WriteFile(L"Varnox\\Varnox.ini", "[Config]\r\n");
    std::wstring other = run.folder.WriteFile(L"Varnox\\notes.txt", "notes");
    EXPECT_EQ(run.Wipe({L"/wipe", run.folder / L"Varnox", L"/yes"}, SystemWipeIo()), kExitNotAllDestroyed);
    EXPECT_FALSE(FileExists(other));
    EXPECT_TRUE(FileExists(settings));
    const std::wstring reason = Text(L"Log.LeftOutSettingsFile");
    EXPECT_TRUE(HasLine(run.output.lines, Text(L"WipeListWindow.LeftOut", {{L"Path", settings}, {L"Reason", reason}})));
    EXPECT_EQ(Records(run.log, L"Log.LeftOutSettingsFile"), 1);
    EXPECT_EQ(Records(run.log, L"Log.LeftOutFolderKept"), 1);
}

TEST(UnattendedWipe, TheReportIsWrittenAtItsOneCallPointOrTheRunRefusesBeforeTouchingAnything)
{
    struct Case {
        bool writer;
        DWORD writerResult;
        int exitCode;
        const wchar_t* line;
    };
    // Without a writer, the run refuses before wiping: kExitUsageError, the file kept and
    // ReportUnavailable as the last line. A writer returning ERROR_SUCCESS gives kExitDestroyed.
    // One returning ERROR_ACCESS_DENIED gives kExitNotAllDestroyed, even though the outcome it
    // received says destroyed.
    for (Case c : {Case{false, 0, kExitUsageError, L"CommandLine.ReportUnavailable"},
                   Case{true, ERROR_SUCCESS, kExitDestroyed, L"CommandLine.ResultDestroyed"},
                   Case{true, ERROR_ACCESS_DENIED, kExitNotAllDestroyed, L"CommandLine.ResultNotAllDestroyed"}}) {
        SCOPED_TRACE(c.line);
        TempDir data;
        std::wstring file = data.WriteFile(L"a.txt", "secret");
        OwnRun run;
        int calls = 0;
        auto writer = [&](const UnattendedOutcome& outcome, const std::wstring& path) {
            ++calls;
            EXPECT_EQ(path, data / L"report.txt");
            EXPECT_EQ(outcome.exitCode, kExitDestroyed);
            EXPECT_EQ(outcome.targets->Count(), 1);
            return c.writerResult;
        };
        EXPECT_EQ(run.Wipe({L"/wipe", file, L"/yes", L"/report", data / L"report.txt"}, SystemWipeIo(),
                           c.writer ? writer : std::function<DWORD(const UnattendedOutcome&, const std::wstring&)>()),
                  c.exitCode);
        EXPECT_EQ(calls, c.writer ? 1 : 0);
        // The file is destroyed exactly when a writer is given.
        EXPECT_EQ(FileExists(file), !c.writer);
        std::wstring last = run.output.lines.empty() ? L"" : run.output.lines.back();
        EXPECT_EQ(last, Text(c.line, {{L"ExitCode", std::to_wstring(c.exitCode)}}));
    }
}

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\VarnoxTest\\CommandLine";

// The built Varnox.exe in a folder of its own with the shipped language
// files, and a brand whose settings lie in a registry key of the test's:
// logging on, to a file in that folder.
class ProgramFolder {
public:
    // Copies the built executable and both language files into a temporary folder, then switches
    // the test brand to registry storage. Logging, the log file and the report folder are written
    // to that key before any child runs, so the child reads them at start.
    ProgramFolder()
    {
        const std::wstring built = ExecutableFolder();
        CopyFileW((built + L"\\Varnox.exe").c_str(), (dir / L"Varnox.exe").c_str(), FALSE);
        CreateDirectoryW((dir / L"LNG").c_str(), nullptr);
        for (const wchar_t* file : {L"0000.LNG", L"0007.LNG"})
            CopyFileW((built + L"\\LNG\\" + file).c_str(), (dir / L"LNG\\" + file).c_str(), FALSE);
        MakeTestBrand(brand);
        // FindValue finds the storage type because MakeTestBrand is called without `leaveOut`.
        brand.FindValue("Settings/ConfigStorageType")->SetInt(StoreRegistry);
        brand.Groups().at("Settings")->AddValue("ConfigRegistryKey")->SetString("Software\\VarnoxTest\\CommandLine");
        SaveOEMFile(dir / L"KESTO.OEM", brand);
        VxUserConfig config(brand);
        config.WriteInt(L"Config", L"Logging", 1);
        config.WriteString(L"Config", L"LogFile", LogFile());
        config.WriteString(L"Config", L"ReportFolder", dir / L"reports");
    }
    ~ProgramFolder() { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

    std::wstring LogFile() const { return dir / L"test.log"; }
    // Runs Varnox.exe with `arguments` in `folder`; its output lines in `lines`.
    ChildResult Run(const std::wstring& arguments, const std::wstring& folder, std::vector<std::wstring>& lines)
    {
        // The executable path is quoted, output goes to out.txt, and the wait is at most 120000
        // ms, two minutes.
        ChildResult result = ProgramRun(L"\"" + (dir / L"Varnox.exe") + L"\" " + arguments, folder, dir / L"out.txt")
                                 .Wait(120000);
        lines = OutputLines(dir / L"out.txt");
        return result;
    }
    // Decodes the file as UTF-8 and splits it on CRLF. Text after the last CRLF is dropped, so
    // "a\r\nb" gives only "a".
    static std::vector<std::wstring> OutputLines(const std::wstring& path)
    {
        std::string bytes;
        ReadWholeFile(path, bytes);
        std::wstring text(bytes.size(), L'\0');
        // One UTF-16 unit per byte is always enough for UTF-8, and the resize trims to the count
        // actually produced.
        text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                        static_cast<int>(text.size())));
        std::vector<std::wstring> lines;
        for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    TempDir dir;
    COEMConfig brand;
};

}  // namespace

TEST(UnattendedProgram, WipesWhatItIsToldPrintsItsWorkLogsItAndSaysWhatWentWrongInItsExitCode)
{
    ProgramFolder program;
    TempDir data;
    std::wstring spaced = data.WriteFile(L"with space\\a b.txt", std::string(5000, 'a'));
    std::wstring inner = data.WriteFile(L"with space\\sub\\c.txt", "c");
    std::wstring relative = data.WriteFile(L"rel.txt", "r");
    std::vector<std::wstring> lines;

    // Relative paths are taken from the current folder.
    ChildResult result = program.Run(
        L"/wipe \"" + (data / L"with space") + L"\" rel.txt /yes /method 3 /report copy.csv", data.Path(), lines);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    for (const std::wstring& path : {spaced, inner, relative})
        EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(DirectoryExists(data / L"with space"));
    // Three files and two folders ("with space" and "sub"). The size is 5000 + 1 + 1 = 5002 bytes,
    // from "a b.txt", c.txt and rel.txt.
    EXPECT_TRUE(HasLine(lines, Text(L"CommandLine.Found", {{L"FileCount", L"3"}, {L"DirCount", L"2"},
                                                           {L"FileSizeK", FormatSizeKB(5002)}})));
    for (const std::wstring& path : {spaced, inner, relative, data / L"with space\\sub", data / L"with space"})
        EXPECT_TRUE(HasLine(lines, Text(L"CommandLine.Destroyed", {{L"TargetName", path}})));
    EXPECT_EQ(lines.back(), Text(L"CommandLine.ResultDestroyed", {{L"ExitCode", L"0"}}));
    std::deque<LogEntry> records;
    ASSERT_EQ(ReadLogFile(program.LogFile(), records), static_cast<DWORD>(ERROR_SUCCESS));
    auto logged = [&](const std::wstring& key, const TextVariables& variables = {}) {
        return std::count_if(records.begin(), records.end(), [&](const LogEntry& e) { return e.text == Text(key, variables); });
    };
    const TextVariables random = {{L"WipeMethod", L"3"}, {L"RoundCount", L"1"}};
    // /method 3 appears as WipeMethod "3" in each FileWiped record.
    EXPECT_EQ(logged(L"Log.FileWiped", random), 3);
    EXPECT_EQ(logged(L"Log.DirDeleted"), 2);
    EXPECT_EQ(logged(L"Log.ApplicationStartup") + logged(L"Log.ApplicationShutdown"), 2);
    // The report as asked (a CSV file by its name) and the usual one in the options' folder.
    std::string table;
    ASSERT_TRUE(ReadWholeFile(data / L"copy.csv", table));
    // The CSV report must begin with these three bytes, before any row.
    EXPECT_EQ(table.substr(0, 3), "\xEF\xBB\xBF");
    for (const std::wstring& path : {spaced, inner, relative})
        EXPECT_NE(table.find(std::string(path.begin(), path.end()) + ","), std::string::npos);
    WIN32_FIND_DATAW entry;
    HANDLE page = FindFirstFileW((program.dir / L"reports\\*.html").c_str(), &entry);
    EXPECT_NE(page, INVALID_HANDLE_VALUE);
    FindClose(page);

    // A file held open by another program is not destroyed: exit code 1, as
    // for a path that is not there.
    std::wstring held = data.WriteFile(L"held.txt", "held"), free = data.WriteFile(L"free.txt", "free");
    // Share mode 0 keeps the child from opening held.txt until the handle is closed after the run.
    HANDLE open = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    result = program.Run(L"/wipe held.txt free.txt gone.txt /yes", data.Path(), lines);
    CloseHandle(open);
    // Exit code 1 covers both the held file and the missing gone.txt, while free.txt is still
    // destroyed.
    EXPECT_EQ(result.exitCode, 1u);
    std::string content;
    EXPECT_TRUE(ReadWholeFile(held, content) && content == "held");
    EXPECT_FALSE(FileExists(free));
    EXPECT_TRUE(HasLine(lines, Text(L"CommandLine.NotFound", {{L"Path", data / L"gone.txt"}})));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        // With an empty Message, the expected text ends where the system's message would start, so
        // a prefix test (rfind at 0) matches whatever message follows.
        return line.rfind(Text(L"CommandLine.ErrorAbout", {{L"Target", held}, {L"Message", L""}}), 0) == 0;
    }));

    // A command line that cannot be understood: exit code 2, the reason and the usage.
    result = program.Run(L"/wipe free.txt /yes /method 14", data.Path(), lines);
    EXPECT_EQ(result.exitCode, 2u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Text(L"CommandLine.BadMethod", {{L"Argument", L"14"}}));
}

// Ctrl+C reaches Varnox through the console it shares with the program that
// started it. The test executable has no console of its own under ctest, so a
// child of it makes one, starts Varnox there and types Ctrl+C once the wipe
// runs; it ends with Varnox's exit code.
TEST(UnattendedProgram, CtrlCInItsConsoleCancelsTheWipeAndKeepsTheUnfinishedFile)
{
    wchar_t folder[MAX_PATH] = {};
    // The same test runs twice. The parent, without the variable, prepares everything and runs
    // this test again as a child with VARNOX_CTRLC_FOLDER set. The child takes this branch and
    // never reaches the parent's code, because ExitProcess ends it.
    if (GetEnvironmentVariableW(L"VARNOX_CTRLC_FOLDER", folder, MAX_PATH) > 0) {
        // A fresh console of the child's own, shared by the executable it starts.
        FreeConsole();
        AllocConsole();
        const std::wstring dir = folder;
        // The file lies elsewhere: Varnox leaves its own program folder alone.
        wchar_t data[MAX_PATH] = {};
        GetEnvironmentVariableW(L"VARNOX_CTRLC_DATA", data, MAX_PATH);
        ProgramRun run(L"\"" + dir + L"\\Varnox.exe\" /wipe big.bin /yes /method 13 /rounds 10", data, dir + L"\\out.txt");
        // Only now: a child inherits the choice to ignore Ctrl+C.
        SetConsoleCtrlHandler(nullptr, TRUE);
        // Waits up to 600 × 100 ms, 60 s in all, until the executable has printed three lines,
        // taken as the sign that the wipe runs.
        for (int wait = 0; wait < 600 && ProgramFolder::OutputLines(dir + L"\\out.txt").size() < 3; ++wait)
            Sleep(100);
        // Process group 0 means every process on this console. The child itself ignores the event
        // because of the handler set just before.
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        // The executable's exit code becomes the child's, which the parent checks.
        ExitProcess(run.Wait(120000).exitCode);
    }
    ProgramFolder program;
    TempDir data;
    // A file of 16 << 20 bytes, 16 MiB.
    std::wstring big = data.WriteFile(L"big.bin", std::string(16 << 20, 'b'));
    // Set before RunChildTests so the child inherits it, and cleared afterwards.
    SetEnvironmentVariableW(L"VARNOX_CTRLC_DATA", data.Path().c_str());
    ChildResult child = RunChildTests(L"UnattendedProgram.CtrlC*", L"VARNOX_CTRLC_FOLDER", program.dir.Path(), 180000);
    SetEnvironmentVariableW(L"VARNOX_CTRLC_DATA", nullptr);
    // Exit code kExitCancelled and a result line with code 3, with the file still there.
    EXPECT_EQ(child.exitCode, static_cast<DWORD>(kExitCancelled));
    EXPECT_TRUE(FileExists(big));
    std::vector<std::wstring> lines = ProgramFolder::OutputLines(program.dir / L"out.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Text(L"CommandLine.ResultCancelled", {{L"ExitCode", L"3"}}));
}
