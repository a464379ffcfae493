// The report made from a job's journal and targets: a checksum of exactly
// the bytes before it, a page an XML parser accepts in both languages, a CSV
// file with the same rows, and what happens where it cannot be written.
#include <gtest/gtest.h>
#include <msxml.h>

#include "report/ReportFiles.h"
#include "report/Sha256.h"
#include "settings/Unicodelanguage.h"
#include "support/ReportAnswers.h"
#include "support/TempDir.h"

namespace {

// Makes a target under C:\Data. Only the low 32 bits of the size are stored. The copy stops at
// MAX_PATH - 1 characters, so the zeroed buffer keeps its terminator. Success is set only for a
// destroyed outcome.
FileInfo* Target(const std::wstring& name, uint64_t size, bool file, uint8_t outcome)
{
    WIN32_FIND_DATAW data{};
    name.copy(data.cFileName, MAX_PATH - 1);
    data.dwFileAttributes = file ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DIRECTORY;
    data.nFileSizeLow = static_cast<DWORD>(size);
    auto* info = new FileInfo(L"C:\\Data", data);
    info->Outcome = outcome;
    info->Success = outcome == OutcomeDestroyed;
    return info;
}

// Each wide character is cut to one byte, so the result matches the report's UTF-8 only for ASCII
// text.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The bytes before the checksum part, and the checksum the file states.
std::pair<std::string, std::string> Split(const std::string& bytes, bool html)
{
    // The +6 skips "<code>". The body ends just before the checksum comment, so the checksum part
    // is never hashed itself.
    if (html) {
        size_t mark = bytes.find("<!-- checksum -->");
        size_t code = bytes.find("<code>", mark) + 6;
        return {bytes.substr(0, mark), bytes.substr(code, bytes.find("</code>", code) - code)};
    }
    // Searching back from size - 3 skips the line break that ends the file, so `last` is the start
    // of the final line. For example, "...\r\n<label>,<64 hex>\r\n" gives a body up to and
    // including the previous \r\n.
    size_t last = bytes.rfind("\r\n", bytes.size() - 3) + 2;
    size_t comma = bytes.find(',', last);
    // A SHA-256 digest is 64 hex characters, taken right after the first comma of that final line.
    return {bytes.substr(0, last), bytes.substr(comma + 1, 64)};
}

std::string Sha256(const std::string& bytes)
{
    // The error code is ignored here.
    DWORD error = 0;
    return Narrow(Sha256Hex(bytes.data(), bytes.size(), error));
}

// Whether the system's XML parser reads the file as well-formed; `reason` says why not.
bool WellFormed(const std::wstring& path, std::wstring& reason)
{
    // COM must already be initialized on this thread; the fixture does this in its constructor.
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document)))) {
        reason = L"no XML parser";
        return false;
    }
    // Synchronous loading makes load return only after parsing, and external resources are not
    // fetched.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path.c_str());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(source, &loaded);
    IXMLDOMParseError* error = nullptr;
    // `reason` is filled only when the parse error object can be read; otherwise it keeps its
    // earlier value.
    if (loaded != VARIANT_TRUE && SUCCEEDED(document->get_parseError(&error))) {
        BSTR text = nullptr;
        long line = 0;
        error->get_reason(&text);
        error->get_line(&line);
        reason = L"line " + std::to_wstring(line) + L": " + (text ? text : L"");
        SysFreeString(text);
        error->Release();
    }
    // Frees the path string that was allocated into the variant.
    VariantClear(&source);
    document->Release();
    return loaded == VARIANT_TRUE;
}

class ReportTest : public ::testing::Test {
protected:
    // `log` is built from `language`, which is declared first and so is constructed before it.
    ReportTest() : log(language)
    {
        // Paired with CoUninitialize in the destructor, so that WellFormed can create the XML
        // parser.
        CoInitialize(nullptr);
        language.SelectLanguage(0x0409);
        // Names with &, < and >, and a quoted error message, test escaping in both formats. The
        // outcomes cover destroyed, failed, kept and not started.
        targets.Add(Target(L"a & b.txt", 5000, true, OutcomeDestroyed));
        targets.Add(Target(L"<locked>.txt", 10, true, OutcomeFailed));
        targets.Add(Target(L"c.txt", 700, true, OutcomeKept));
        targets.Add(Target(L"sub", 0, false, OutcomeNotStarted));
        // Method 5 and 2 rounds match the variables recorded for the wiped file.
        journal.Begin(TargetFiles, 5, 2);
        journal.Record(log, LogCategory::Info, targets.At(0)->Path, L"Log.FileWiped",
                       {{L"WipeMethod", L"5"}, {L"RoundCount", L"2"}});
        journal.Record(log, LogCategory::Error, targets.At(1)->Path, L"Log.FileOpenError",
                       {{L"SystemErrorCode", L"32"}, {L"SystemErrorMessage", L"In \"use\" & <locked>"}});
        WipeStateData final;
        // The job is cancelled, so the kept and not-started rows get the cancelled wording the CSV
        // test expects.
        final.State = StateCancelled;
        final.TotalWrite.Current = 123456789;
        final.FileDeletions = 1;
        journal.End(final);
    }
    ~ReportTest() override { CoUninitialize(); }

    UnicodeLanguage language;
    Logger log;
    FileList targets;
    JobJournal journal;
    AnsweredReportSystem system;
    TempDir dir;
};

}  // namespace

TEST(Sha256, GivesTheStandardDigests)
{
    EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(ReportTest, ChecksumCoversEveryByteBeforeItAndChangesWithAnyOne)
{
    // Both formats are rendered afresh each time from the same journal and targets.
    for (bool html : {true, false}) {
        SCOPED_TRACE(html ? "HTML" : "CSV");
        auto render = [&] { return html ? ReportHtml(MakeJobReport(journal, targets, system), language)
                                        : ReportCsv(MakeJobReport(journal, targets, system), language); };
        auto [body, stated] = Split(render(), html);
        EXPECT_EQ(stated, Sha256(body));
        // One byte of one path changed: one byte of the body, another checksum.
        targets.At(2)->Path.back() = L'X';
        auto [changedBody, changedStated] = Split(render(), html);
        targets.At(2)->Path.back() = L't';
        ASSERT_EQ(changedBody.size(), body.size());
        int differing = 0;
        for (size_t i = 0; i < body.size(); ++i)
            differing += body[i] != changedBody[i];
        EXPECT_EQ(differing, 1);
        EXPECT_EQ(changedStated, Sha256(changedBody));
        EXPECT_NE(changedStated, stated);
    }
}

TEST_F(ReportTest, PagesAreWellFormedInBothLanguagesWithTheirOwnCaptions)
{
    VolumeFacts volume;
    volume.root = L"V:\\";
    // The &, <, > and quotes in the label must be escaped for the page to parse.
    volume.label = L"Backup & <Archive> \"1\"";
    journal.SetVolume(volume);
    for (LANGID id : {LANGID(0x0409), LANGID(0x0407)}) {
        SCOPED_TRACE(id);
        language.SelectLanguage(id);
        std::string page = ReportHtml(MakeJobReport(journal, targets, system), language);
        std::wstring path = dir.WriteFile(L"page" + std::to_wstring(id) + L".html", page);
        std::wstring reason;
        EXPECT_TRUE(WellFormed(path, reason)) << Narrow(reason);
        EXPECT_NE(page.find(id == 0x0407 ? "lang=\"de\"" : "lang=\"en\""), std::string::npos);
        for (const wchar_t* key : {L"Report.ResultDestroyed", L"Report.ResultNotStarted", L"Report.SectionChecksum",
                                   L"Report.DeviceSerial"}) {
            std::wstring caption = language.GetText(key);
            // The page is UTF-8, so each caption is converted before searching. The length counted
            // with -1 includes the terminator, which size - 1 drops.
            int size = WideCharToMultiByte(CP_UTF8, 0, caption.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(static_cast<size_t>(size - 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, caption.c_str(), -1, utf8.data(), size, nullptr, nullptr);
            // The caption must not simply be its own key.
            EXPECT_NE(caption, key);
            EXPECT_NE(page.find(utf8), std::string::npos) << Narrow(key);
        }
        EXPECT_EQ(page.find("<script"), std::string::npos);
        // The first "http:" in the page must be where the XHTML namespace starts, so no other http
        // address comes before it. If neither occurs, both finds give npos.
        EXPECT_EQ(page.find("http:"), page.find("http://www.w3.org/1999/xhtml"));
    }
}

TEST_F(ReportTest, CsvFileHasTheRowsWithPlainNumbersAndIsoTimes)
{
    VolumeFacts volume;
    volume.root = L"V:\\";
    volume.label = L"=HYPERLINK(\"x\")";
    volume.informationKnown = true;
    journal.SetVolume(volume);
    std::string csv = ReportCsv(MakeJobReport(journal, targets, system), language);
    // The file must start with the UTF-8 byte order mark.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    // A value a spreadsheet would run as a formula stays text.
    EXPECT_NE(csv.find("\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos);
    // The byte count appears as a plain integer, with no thousands separators anywhere.
    EXPECT_NE(csv.find(",123456789\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\nStarted,20"), std::string::npos);
    EXPECT_EQ(csv.find("123,456,789"), std::string::npos);
    // Paths keep &, < and > unescaped. Fields holding a comma or quotes are quoted, with inner
    // quotes doubled, and the folder's size field is empty.
    const std::vector<std::string> rows = {
        "C:\\Data\\a & b.txt,5000,Destroyed,\"File wiped and deleted (method: US Navy",
        "C:\\Data\\<locked>.txt,10,Failed,\"The file could not be opened for wiping: In \"\"use\"\" & <locked> "
        "(error 32).\"\r\n",
        "C:\\Data\\c.txt,700,\"Overwritten, but kept\",\"The job was cancelled while this item was being "
        "overwritten; it is still there.\"\r\n",
        "C:\\Data\\sub,,Not started (cancelled),\"The job was cancelled before it reached this item; it was not "
        "touched.\"\r\n"};
    for (const std::string& row : rows)
        EXPECT_NE(csv.find("\r\n" + row), std::string::npos) << row;
    size_t started = csv.find("\r\nStarted,");
    // "\r\nStarted," is 10 characters, so the time starts right after it. 25 characters fit a form
    // like YYYY-MM-DDThh:mm:ss+hh:mm, with '-' at index 4, 'T' at 10 and the offset sign at 19.
    std::string time = csv.substr(started + 10, 25);
    EXPECT_EQ(time[4], '-');
    EXPECT_EQ(time[10], 'T');
    EXPECT_TRUE(time[19] == '+' || time[19] == '-') << time;
}

TEST_F(ReportTest, AFolderThatCannotBeMadeGivesItsErrorAndNamesAreNeverReused)
{
    JobReport report = MakeJobReport(journal, targets, system);
    std::wstring file = dir.WriteFile(L"plain file", "x");
    std::wstring path;
    // A folder below a plain file cannot be made. The system's error is returned, `path` names the
    // folder that was tried, and nothing is created.
    DWORD error = WriteJobReport(report, language, file + L"\\reports", path);
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(path, file + L"\\reports");
    EXPECT_FALSE(DirectoryExists(path));

    std::wstring first, second;
    // With or without the trailing backslash, both calls use the same folder, so the second report
    // gets " (2)" on both its HTML and CSV names.
    ASSERT_EQ(WriteJobReport(report, language, dir / L"new\\reports\\", first), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(WriteJobReport(report, language, dir / L"new\\reports", second), DWORD(ERROR_SUCCESS));
    const std::wstring base = dir / L"new\\reports\\" + ReportBaseName(report);
    EXPECT_EQ(first, base + L".html");
    EXPECT_EQ(second, base + L" (2).html");
    EXPECT_TRUE(FileExists(base + L".csv"));
    EXPECT_TRUE(FileExists(base + L" (2).csv"));
}

TEST_F(ReportTest, StepsBeyondThePassesAndWarningsShowInTheStepsAndTheResult)
{
    struct Case {
        const char* name;
        uint8_t state;
        const wchar_t* recordKey;  // on the destroyed file
        std::vector<std::pair<std::wstring, int64_t>> steps;
        const wchar_t* status;
    };
    const std::vector<Case> cases = {
        {"compressed", StateCompleted, L"Log.CompressedFileWarning",
         {{L"Report.StepCompressedFiles", 1}}, L"Report.StatusCompletedWithWarnings"},
        {"encrypted, cancelled", StateCancelled, L"Log.EncryptedFileWarning",
         {{L"Report.StepEncryptedFiles", 1}}, L"Report.StatusCancelledWithWarnings"},
        {"hard link kept", StateCompleted, L"Log.HardLinkKept",
         {{L"Report.StepHardLinksKept", 1}}, L"Report.StatusCompletedWithErrors"},
        {"nothing beyond", StateCompleted, nullptr, {}, L"Report.StatusCompleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileList done;
        done.Add(Target(L"a.txt", 5000, true, OutcomeDestroyed));
        JobJournal job;
        job.Begin(TargetFiles, 2, 1);
        // A kept hard link is recorded as an error rather than a warning and adds no warning
        // count, which gives the completed-with-errors status.
        const bool warning = c.recordKey && std::wstring(c.recordKey) != L"Log.HardLinkKept";
        if (c.recordKey)
            job.Record(log, warning ? LogCategory::Info : LogCategory::Error, done.At(0)->Path, c.recordKey);
        WipeStateData final;
        final.State = c.state;
        final.FileDeletions = 1;
        final.WarningCount = warning;
        // Whenever a record is made, names hidden, traces cleared and two streams are reported.
        // These steps follow files deleted in a fixed order, before the case's own step.
        final.NamesHidden = final.TracesCleared = c.recordKey ? 1 : 0;
        final.StreamsWiped = c.recordKey ? 2 : 0;
        job.End(final);
        JobReport report = MakeJobReport(job, done, system);
        std::vector<std::pair<std::wstring, int64_t>> steps;
        for (const ReportStep& step : report.steps)
            steps.push_back({step.captionKey, step.count});
        std::vector<std::pair<std::wstring, int64_t>> expected = {{L"Report.StepFilesDeleted", 1}};
        if (c.recordKey)
            expected.insert(expected.end(), {{L"Report.StepNamesHidden", 1}, {L"Report.StepStreamsWiped", 2},
                                             {L"Report.StepTracesCleared", 1}});
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(steps, expected);
        std::string csv = ReportCsv(report, language);
        // Only the first 40 characters of the status caption are searched for.
        EXPECT_NE(csv.find(Narrow(language.GetText(c.status)).substr(0, 40)), std::string::npos);
    }
}
TEST_F(ReportTest, AFreeSpaceJobGivesItsWayCoverageAndRecordsReusedAsSteps)
{
    struct Case {
        const char* name;
        uint8_t way;
        int64_t covered, free;
        int32_t records;
        uint8_t outcome;
        bool folderLeft;
        std::vector<std::pair<std::wstring, int64_t>> steps;  // caption, count (-1: none)
    };
    // The coverage percent is covered over free: 8192 of 8192 gives 100, and 3000 of 4000 gives
    // 75.
    const std::vector<Case> cases{
        {"placed whole", WayPlacement, 8192, 8192, 12, OutcomeDestroyed, false,
         {{L"Report.StepTempFilesPlaced", -1}, {L"Report.StepCovered", 8192}, {L"Report.StepCoveragePercent", 100},
          {L"Report.StepRecordsReused", 12}}},
        {"filled in part", WayFill, 3000, 4000, 0, OutcomeKept, true,
         {{L"Report.StepFilled", -1}, {L"Report.StepCovered", 3000}, {L"Report.StepCoveragePercent", 75},
          {L"Report.StepRecordsReused", 0}, {L"Report.StepTempFolderLeft", -1}}},
        {"cancelled before it began", WayUndecided, 0, 4000, 0, OutcomeNotStarted, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobJournal journal;
        journal.Begin(TargetFreeSpace, 2, 1);
        if (c.folderLeft)
            journal.Record(log, LogCategory::Error, L"V:\\", L"Log.TempFolderDeleteError",
                           {{L"FolderName", L"V:\\VQ1A"}, {L"SystemErrorCode", L"5"}});
        WipeStateData final;
        final.Way = c.way;
        final.Coverage = {c.covered, c.free};
        final.RecordsReused = c.records;
        journal.End(final);
        ReportRow row;
        row.path = L"V:\\";
        row.isFile = false;
        row.outcome = c.outcome;
        // JobSteps is called directly with one row for the volume root, rather than through a
        // whole report.
        std::vector<ReportStep> steps = JobSteps(journal, {row});
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].captionKey, c.steps[i].first) << i;
            EXPECT_EQ(steps[i].count, c.steps[i].second) << i;
            // Only the covered step is a byte amount.
            EXPECT_EQ(steps[i].bytes, c.steps[i].first == L"Report.StepCovered") << i;
        }
        if (c.folderLeft) {
            // The folder named in the delete-error record becomes the detail of the folder-left
            // step, which is the last step.
            EXPECT_EQ(steps.back().detail, L"V:\\VQ1A");
        }
    }
}
