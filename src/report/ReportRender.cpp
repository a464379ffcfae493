// The report as an HTML page and as a CSV file. Both are made of the same
// facts and rows: the page shows dates, times and numbers in the user's
// locale, the CSV file in ISO 8601 and plain digits. Each ends with the
// SHA-256 of every byte of the file before its checksum part.
#include <windows.h>
#include <shlwapi.h>
#include <algorithm>
#include <cstdio>

#include "report/JobReport.h"
#include "report/Sha256.h"
#include "settings/LanguageKeys.h"
#include "settings/Unicodelanguage.h"

namespace {

// One line of a section: a caption, the value as the page shows it, and as the CSV file has it.
struct Fact {
    Fact(std::wstring caption, std::wstring shown, std::wstring plain, std::wstring plainCaption = {})
        : caption(std::move(caption)), shown(std::move(shown)), plain(std::move(plain)),
          plainCaption(std::move(plainCaption))
    {
    }
    std::wstring caption;
    std::wstring shown;
    std::wstring plain;
    std::wstring plainCaption;  // the CSV file's caption where it differs (a unit)
};

struct Section {
    std::wstring heading;
    std::vector<Fact> facts;
};

// The user's locale, read once per report.
class LocaleFormats {
public:
    // Builds the NUMBERFMTW that Number uses from the locale's decimal separator, thousands
    // separator and digit grouping.
    LocaleFormats()
    {
        // The member arrays already hold "." and "," and are the 8-character buffers these calls
        // write into.
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8);
        wchar_t grouping[16] = L"3;0";
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16);
        // "3;0" is groups of three throughout (3), "3;2;0" the Indian way (32), "3" one group only (30).
        std::wstring digits;
        for (const wchar_t* c = grouping; *c; ++c)
            if (*c >= L'1' && *c <= L'9')
                digits += *c;
        std::wstring text = grouping;
        // A grouping with no digit from 1 to 9 falls back to groups of three. For example, "0"
        // gives a value of 3 and, with no trailing ";0", a Grouping of 30.
        UINT value = digits.empty() ? 3 : static_cast<UINT>(std::wcstoul(digits.c_str(), nullptr, 10));
        format.Grouping = text.size() >= 2 && text.substr(text.size() - 2) == L";0" ? value : value * 10;
        // Only whole numbers are formatted, so the decimal separator never shows, though the
        // structure still needs a pointer to one. NegativeOrder 1 puts a plain minus sign before
        // the digits.
        format.NumDigits = 0;
        format.LeadingZero = 1;
        format.lpDecimalSep = decimal;
        format.lpThousandSep = thousand;
        format.NegativeOrder = 1;
    }

    // Formats the plain decimal digits of value with the locale's separators. For example, 1234567
    // becomes "1,234,567" where the thousands separator is a comma. If the call fails, the digits
    // are returned without separators.
    std::wstring Number(int64_t value) const
    {
        std::wstring digits = std::to_wstring(value);
        wchar_t out[64] = {};
        if (GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, digits.c_str(), &format, out, 64) == 0)
            return digits;
        return out;
    }

private:
    wchar_t decimal[8] = L".";
    wchar_t thousand[8] = L",";
    // Points into decimal and thousand, so it is valid only while this object lives. ReportTexts
    // holds one per report.
    NUMBERFMTW format{};
};

// A moment in local wall-clock time, with the offset needed to print its zone next to it.
struct LocalTime {
    SYSTEMTIME time{};
    int offsetMinutes = 0;  // local minus UTC
};

// Converts through the system's current time zone. If that fails, the UTC time is kept and the
// offset stays zero, so it prints as +00:00.
LocalTime ToLocal(const FILETIME& utc)
{
    LocalTime local;
    SYSTEMTIME universal{};
    FileTimeToSystemTime(&utc, &universal);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local.time)) {
        local.time = universal;
        return local;
    }
    FILETIME localFile{};
    // The offset is found by turning the local time back into a FILETIME and subtracting. FILETIME
    // ticks are 100 nanoseconds, so a minute is 600,000,000 of them.
    SystemTimeToFileTime(&local.time, &localFile);
    auto ticks = [](const FILETIME& time) {
        return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    local.offsetMinutes = static_cast<int>((ticks(localFile) - ticks(utc)) / 600000000LL);
    return local;
}

// Formats an offset in minutes as sign, hours and minutes: 330 gives "+05:30" and -90 gives
// "-01:30". The sign is taken first so that division and remainder work on a non-negative number.
std::wstring Offset(int minutes)
{
    wchar_t text[16];
    int magnitude = minutes < 0 ? -minutes : minutes;
    swprintf(text, 16, L"%lc%02d:%02d", minutes < 0 ? L'-' : L'+', magnitude / 60, magnitude % 60);
    return text;
}

// Local date and time in ISO 8601 form with the offset appended, so the CSV file names the moment
// without depending on the reader's locale.
std::wstring IsoDateTime(const FILETIME& utc)
{
    LocalTime local = ToLocal(utc);
    wchar_t text[40];
    const SYSTEMTIME& t = local.time;
    swprintf(text, 40, L"%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text + Offset(local.offsetMinutes);
}

// The locale's long date and time format, followed by the offset in parentheses. The buffers start
// zeroed, so a failed call leaves that part empty.
std::wstring LocaleDateTime(const FILETIME& utc)
{
    LocalTime local = ToLocal(utc);
    wchar_t date[128] = {}, time[64] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &local.time, nullptr, date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local.time, nullptr, time, 64);
    return std::wstring(date) + L" " + time + L" (UTC" + Offset(local.offsetMinutes) + L")";
}

// The difference in milliseconds, at 10,000 ticks each. A negative difference, such as an end
// still zero while the start is set, is held at zero.
int64_t Milliseconds(const FILETIME& from, const FILETIME& to)
{
    auto ticks = [](const FILETIME& time) {
        return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return std::max<int64_t>(0, (ticks(to) - ticks(from)) / 10000);
}

// Writes upper-case hex pairs separated by spaces. For example, the bytes 0x55 and 0xAA give "55
// AA".
std::wstring Hex(const std::vector<uint8_t>& bytes)
{
    std::wstring text;
    wchar_t pair[4];
    for (uint8_t byte : bytes) {
        swprintf(pair, 4, L"%02X", byte);
        text += text.empty() ? L"" : L" ";
        text += pair;
    }
    return text;
}

class ReportTexts {
public:
    // The two fallback reason lists are built once here so that Reasons can return a reference. T
    // can run here because language is declared before them and so is initialised first.
    ReportTexts(const JobReport& report, UnicodeLanguage& language)
        : report(report), language(language), notStarted{T(L"Report.ReasonNotStarted")},
          cancelledDuring{T(L"Report.ReasonCancelledDuring")}
    {
    }

    // Every caption comes from the language files, with the variables filled into the text.
    std::wstring T(const std::wstring& key, const TextVariables& variables = {}) const
    {
        return language.GetText(key, variables);
    }
    // Locale digits on the page.
    std::wstring Number(int64_t value) const { return formats.Number(value); }
    // A larger size pairs the exact locale-formatted byte count with the shell's short form. For
    // example, 1536 gives Bytes "1,536" under a comma separator, plus the StrFormatByteSizeW text
    // as Size.
    std::wstring Bytes(int64_t value) const
    {
        // Below a kilobyte the short form would only say the same again.
        if (value < 1024)
            return T(L"Report.ByteCountSmall", {{L"Bytes", Number(value)}});
        wchar_t size[64] = {};
        StrFormatByteSizeW(value, size, 64);
        return T(L"Report.ByteCount", {{L"Bytes", Number(value)}, {L"Size", size}});
    }
    // The page gets locale digits or a byte size, while the CSV file gets the plain digits of
    // std::to_wstring.
    Fact Count(const std::wstring& key, int64_t value) const { return {T(key), Number(value), std::to_wstring(value)}; }
    Fact ByteFact(const std::wstring& key, int64_t value) const { return {T(key), Bytes(value), std::to_wstring(value)}; }
    Fact Text(const std::wstring& key, const std::wstring& value) const
    {
        // An empty value reads as "not given" on the page but stays empty in the CSV file.
        std::wstring shown = value.empty() ? T(L"Report.NotGiven") : value;
        return {T(key), shown, value};
    }

    std::wstring KindText() const
    {
        switch (report.targetType) {
        case TargetVolume: return T(L"Report.KindVolume");
        case TargetFreeSpace: return T(L"Report.KindFreeSpace");
        default: return T(L"Report.KindFiles");
        }
    }
    std::wstring Title() const { return T(L"Report.Title", {{L"JobKind", KindText()}}); }
    // The key is built from the state and a suffix: a cancelled job with errors uses
    // Report.StatusCancelledWithErrors. Errors take the suffix ahead of warnings. The kept and
    // not-started counts are passed to every variant.
    std::wstring StatusText() const
    {
        TextVariables counts{{L"KeptCount", std::to_wstring(report.totals.kept)},
                             {L"NotStartedCount", std::to_wstring(report.totals.notStarted)}};
        const wchar_t* ending = report.withErrors ? L"WithErrors" : report.withWarnings ? L"WithWarnings" : L"";
        return T(std::wstring(report.cancelled ? L"Report.StatusCancelled" : L"Report.StatusCompleted") + ending,
                 counts);
    }
    std::wstring ResultText(uint8_t outcome) const
    {
        switch (outcome) {
        case OutcomeDestroyed: return T(L"Report.ResultDestroyed");
        case OutcomeKept: return T(L"Report.ResultKept");
        case OutcomeFailed: return T(L"Report.ResultFailed");
        default: return T(L"Report.ResultNotStarted");
        }
    }
    // The texts of the row's records; a row without any says what left it so.
    const std::vector<std::wstring>& Reasons(const ReportRow& row) const
    {
        // The fallbacks apply only to a row with no records of its own. A target never reached
        // says so, and a kept target of a cancelled job says the cancel came during it.
        if (row.reasons.empty() && row.outcome == OutcomeNotStarted)
            return notStarted;
        if (row.reasons.empty() && row.outcome == OutcomeKept && report.cancelled)
            return cancelledDuring;
        return row.reasons;
    }
    // A one-byte pattern and a longer pattern use different captions. Any kind not listed reads as
    // random data.
    std::wstring PassText(const PassContent& pass) const
    {
        switch (pass.kind) {
        case PassContent::Pattern:
            return T(pass.pattern.size() == 1 ? L"Report.PassByte" : L"Report.PassPattern",
                     {{L"Pattern", Hex(pass.pattern)}});
        case PassContent::RandomByte: return T(L"Report.PassRandomByte");
        case PassContent::Verify: return T(L"Report.PassVerify");
        case PassContent::ZeroEvery: return T(L"Report.PassZeroEvery", {{L"Step", std::to_wstring(pass.step)}});
        default: return T(L"Report.PassRandom");
        }
    }

    std::vector<Section> Sections() const;

private:
    Section Computer() const;
    Section Job() const;
    Section Volume() const;
    Section Totals() const;
    Section Steps() const;

    const JobReport& report;
    UnicodeLanguage& language;
    LocaleFormats formats;
    const std::vector<std::wstring> notStarted;
    const std::vector<std::wstring> cancelledDuring;
};

Section ReportTexts::Computer() const
{
    return {T(L"Report.SectionComputer"),
            {Text(L"Report.Program", report.program), Text(L"Report.Version", report.version),
             Text(L"Report.Computer", report.computer), Text(L"Report.WindowsVersion", report.windowsVersion),
             Text(L"Report.User", report.user)}};
}

Section ReportTexts::Job() const
{
    Section section{T(L"Report.SectionJob"), {}};
    // Kind, status and method read the same on the page and in the CSV file, so the same text
    // fills both values.
    section.facts.push_back({T(L"Report.JobKind"), KindText(), KindText()});
    section.facts.push_back({T(L"Report.Status"), StatusText(), StatusText()});
    std::wstring method = T(WipeMethodNameKey(report.method));
    section.facts.push_back({T(L"Report.Method"), method, method});
    std::wstring verifying;
    // Numbers the passes from 1 and collects the numbers of the verify passes. For example, verify
    // passes at indexes 2 and 6 give "3, 7".
    for (size_t pass = 0; pass < report.passes.size(); ++pass) {
        std::wstring number = std::to_wstring(pass + 1);
        std::wstring content = PassText(report.passes[pass]);
        section.facts.push_back({T(L"Report.PassCaption", {{L"PassNumber", number}}), content, content});
        if (report.passes[pass].kind == PassContent::Verify)
            verifying += (verifying.empty() ? L"" : L", ") + number;
    }
    section.facts.push_back(Count(L"Report.Rounds", report.rounds));
    std::wstring verification = verifying.empty() ? T(L"Report.VerifiedNo")
                                                   : T(L"Report.VerifiedYes", {{L"PassNumbers", verifying}});
    section.facts.push_back({T(L"Report.Verification"), verification, verification});
    section.facts.push_back({T(L"Report.Start"), LocaleDateTime(report.start), IsoDateTime(report.start)});
    section.facts.push_back({T(L"Report.End"), LocaleDateTime(report.end), IsoDateTime(report.end)});
    // For example, 3,723,456 ms gives 3723 seconds. That shows as hours 1, minutes 02 and seconds
    // 03, and is written for the CSV file as 3723.456. Hours are not wrapped, so a long job can
    // show more than 24.
    int64_t milliseconds = Milliseconds(report.start, report.end);
    int64_t seconds = milliseconds / 1000;
    wchar_t minutes[8], secs[8], plain[32];
    swprintf(minutes, 8, L"%02d", static_cast<int>(seconds / 60 % 60));
    swprintf(secs, 8, L"%02d", static_cast<int>(seconds % 60));
    swprintf(plain, 32, L"%lld.%03d", static_cast<long long>(seconds), static_cast<int>(milliseconds % 1000));
    std::wstring shown = T(L"Report.DurationValue",
                           {{L"Hours", Number(seconds / 3600)}, {L"Minutes", minutes}, {L"Seconds", secs}});
    // The CSV file has plain seconds, and says so.
    section.facts.push_back({T(L"Report.Duration"), shown, plain, T(L"Report.DurationSeconds")});
    return section;
}

Section ReportTexts::Volume() const
{
    const VolumeFacts& volume = report.volume;
    Section section{T(L"Report.SectionVolume"), {Text(L"Report.Drive", volume.root)}};
    // A label that was read and is empty means the volume has none. A label never read stays empty
    // and shows as not given.
    std::wstring label = volume.informationKnown && volume.label.empty() ? T(L"Report.NoLabel") : volume.label;
    section.facts.push_back(Text(L"Report.VolumeLabel", label));
    section.facts.push_back(Text(L"Report.FileSystem", volume.fileSystem));
    // Capacity and free space appear only when the space was read. Otherwise both lines show as
    // not given instead of zero.
    if (volume.spaceKnown) {
        section.facts.push_back(ByteFact(L"Report.Capacity", static_cast<int64_t>(volume.capacity)));
        section.facts.push_back(ByteFact(L"Report.FreeAtStart", static_cast<int64_t>(volume.freeAtStart)));
    } else {
        section.facts.push_back(Text(L"Report.Capacity", {}));
        section.facts.push_back(Text(L"Report.FreeAtStart", {}));
    }
    wchar_t serial[16] = {};
    // The 32-bit serial is split into two 16-bit hex halves: 0x12345678 gives "1234-5678". When
    // the serial was not read, the empty buffer reads as not given.
    if (volume.informationKnown)
        swprintf(serial, 16, L"%04X-%04X", volume.serialNumber >> 16, volume.serialNumber & 0xFFFF);
    section.facts.push_back(Text(L"Report.VolumeSerial", serial));
    section.facts.push_back(Text(L"Report.DeviceModel", volume.deviceModel));
    section.facts.push_back(Text(L"Report.DeviceSerial", volume.deviceSerial));
    return section;
}

Section ReportTexts::Totals() const
{
    const ReportTotals& totals = report.totals;
    Section section{T(L"Report.SectionTotals"),
                    {Count(L"Report.TotalItems", totals.targets), Count(L"Report.TotalDestroyed", totals.destroyed),
                     Count(L"Report.TotalKept", totals.kept), Count(L"Report.TotalFailed", totals.failed),
                     Count(L"Report.TotalNotStarted", totals.notStarted)}};
    // Only a file job's selection has unreadable items, so other kinds leave this line out.
    if (report.targetType == TargetFiles)
        section.facts.push_back(Count(L"Report.TotalUnreadable", totals.unreadable));
    section.facts.push_back(ByteFact(L"Report.TotalWritten", totals.bytesWritten));
    section.facts.push_back(ByteFact(L"Report.TotalVerified", totals.bytesVerified));
    return section;
}

Section ReportTexts::Steps() const
{
    Section section{T(L"Report.SectionSteps"), {}};
    for (const ReportStep& step : report.steps) {
        // A count of zero or more is a number, shown in bytes where the step says so. A count of
        // -1 with no detail is a step that only happened and shows as yes. Otherwise the detail
        // text is the value.
        if (step.count >= 0 && step.bytes)
            section.facts.push_back(ByteFact(step.captionKey, step.count));
        else if (step.count >= 0)
            section.facts.push_back(Count(step.captionKey, step.count));
        else if (step.detail.empty())
            section.facts.push_back({T(step.captionKey), T(L"Report.Yes"), T(L"Report.Yes")});
        else
            section.facts.push_back({T(step.captionKey), step.detail, step.detail});
    }
    // An empty section still gets one line saying no steps were taken, with an empty value.
    if (section.facts.empty())
        section.facts.push_back({T(L"Report.NoSteps"), L"", L""});
    return section;
}

std::vector<Section> ReportTexts::Sections() const
{
    // The order is fixed: computer, job, the volume only when the report has one, then totals and
    // steps. Both renderers split this list at index 2 or 3 based on that order.
    std::vector<Section> sections{Computer(), Job()};
    if (report.hasVolume)
        sections.push_back(Volume());
    sections.push_back(Totals());
    sections.push_back(Steps());
    return sections;
}

// ---- bytes ----

std::string Utf8(const std::wstring& text)
{
    // The first call gets the UTF-8 size and the second fills the string. An empty text returns at
    // once because there is nothing to size.
    if (text.empty())
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring ChecksumOf(const std::string& bytes)
{
    DWORD error = ERROR_SUCCESS;
    // A hash that could not be made is written as "-".
    std::wstring hex = Sha256Hex(bytes.data(), bytes.size(), error);
    return hex.empty() ? L"-" : hex;
}

// ---- HTML ----

void Escape(std::wstring& out, const std::wstring& text)
{
    // Runs of ordinary characters are copied whole: a report may hold millions.
    size_t run = 0;
    // For example, "a<b" appends "a", then "&lt;", and the final append after the loop adds "b".
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        const wchar_t* replacement = nullptr;
        switch (c) {
        case L'&': replacement = L"&amp;"; break;
        case L'<': replacement = L"&lt;"; break;
        case L'>': replacement = L"&gt;"; break;
        case L'"': replacement = L"&quot;"; break;
        default:
            // Characters an XML parser refuses become the replacement character.
            if ((c < 0x20 && c != L'\t') || c == 0xFFFE || c == 0xFFFF)
                replacement = L"\xFFFD";
        }
        if (!replacement)
            continue;
        // The run between the last replaced character and this one is copied in one append, then
        // run moves past the replaced character.
        out.append(text, run, i - run);
        out += replacement;
        run = i + 1;
    }
    out.append(text, run, std::wstring::npos);
}

// Print rules keep the page usable on paper: thead repeats the column headings on each page, rows
// do not split, and headings stay with their tables. The td classes match what ResultClass
// returns.
const wchar_t kStyle[] =
    L"@page { margin: 15mm; }\r\n"
    L"body { font-family: 'Segoe UI', Tahoma, Arial, sans-serif; font-size: 10pt; color: #000; background: #fff;"
    L" margin: 0 auto; max-width: 60em; padding: 1em; }\r\n"
    L"h1 { font-size: 15pt; margin: 0 0 0.4em 0; }\r\n"
    L"h2 { font-size: 12pt; margin: 1.4em 0 0.4em 0; padding-bottom: 2px; border-bottom: 1px solid #777;"
    L" page-break-after: avoid; }\r\n"
    L"p.status { font-weight: bold; border: 1px solid #000; padding: 0.4em 0.6em; }\r\n"
    L"table { border-collapse: collapse; width: 100%; }\r\n"
    L"th, td { text-align: left; vertical-align: top; padding: 2px 6px; border-bottom: 1px solid #ccc; }\r\n"
    L"table.facts th { width: 32%; font-weight: normal; color: #333; }\r\n"
    L"table.items { table-layout: fixed; }\r\n"
    L"table.items td { overflow-wrap: break-word; word-wrap: break-word; }\r\n"
    L"thead { display: table-header-group; }\r\n"
    L"tr { page-break-inside: avoid; }\r\n"
    L".number { text-align: right; white-space: nowrap; }\r\n"
    L"td.kept { color: #8a4b00; } td.failed { color: #b00000; } td.notstarted { color: #555; }\r\n"
    L"code { font-family: Consolas, 'Courier New', monospace; overflow-wrap: break-word; word-wrap: break-word; }\r\n"
    L"@media print { body { max-width: none; padding: 0; } }\r\n";

// Returns the CSS class of the result cell. The destroyed class has no rule in kStyle, so it keeps
// the default colour.
const wchar_t* ResultClass(uint8_t outcome)
{
    switch (outcome) {
    case OutcomeDestroyed: return L"destroyed";
    case OutcomeKept: return L"kept";
    case OutcomeFailed: return L"failed";
    default: return L"notstarted";
    }
}

// Writes one caption/value table. Only the shown values go on the page; the plain ones are for the
// CSV file.
void HtmlSection(std::wstring& out, const Section& section)
{
    out += L"<h2>";
    Escape(out, section.heading);
    out += L"</h2>\r\n<table class=\"facts\">\r\n";
    for (const Fact& fact : section.facts) {
        out += L"<tr><th scope=\"row\">";
        Escape(out, fact.caption);
        out += L"</th><td>";
        Escape(out, fact.shown);
        out += L"</td></tr>\r\n";
    }
    out += L"</table>\r\n";
}

void HtmlItems(std::wstring& out, const JobReport& report, const ReportTexts& texts)
{
    out += L"<h2>";
    Escape(out, texts.T(L"Report.SectionItems"));
    // The colgroup fixes the four column widths. Together with table-layout: fixed, this lets long
    // paths wrap instead of widening the table.
    out += L"</h2>\r\n<table class=\"items\">\r\n<colgroup><col style=\"width: 46%\" /><col style=\"width: 14%\" />"
           L"<col style=\"width: 13%\" /><col style=\"width: 27%\" /></colgroup>\r\n<thead><tr><th>";
    Escape(out, texts.T(L"Report.ColumnItem"));
    out += L"</th><th class=\"number\">";
    Escape(out, texts.T(L"Report.ColumnSize"));
    out += L"</th><th>";
    Escape(out, texts.T(L"Report.ColumnResult"));
    out += L"</th><th>";
    Escape(out, texts.T(L"Report.ColumnRecords"));
    out += L"</th></tr></thead>\r\n<tbody>\r\n";
    // Result texts are escaped once per report, not once per row. An outcome of 4 or more takes
    // the text at index 0, while its class comes from ResultClass's default.
    std::wstring results[4];
    for (uint8_t outcome = 0; outcome < 4; ++outcome)
        Escape(results[outcome], texts.ResultText(outcome));
    for (const ReportRow& row : report.rows) {
        out += L"<tr><td>";
        Escape(out, row.path);
        out += L"</td><td class=\"number\">";
        // An unknown size leaves the cell empty.
        if (row.sizeKnown)
            out += texts.Number(static_cast<int64_t>(row.size));
        out += L"</td><td class=\"";
        out += ResultClass(row.outcome);
        out += L"\">";
        out += results[row.outcome < 4 ? row.outcome : 0];
        out += L"</td><td>";
        bool first = true;
        // Several records of one target are joined with line breaks in a single cell.
        for (const std::wstring& reason : texts.Reasons(row)) {
            out += first ? L"" : L"<br />";
            Escape(out, reason);
            first = false;
        }
        out += L"</td></tr>\r\n";
    }
    out += L"</tbody>\r\n</table>\r\n";
}

// ---- CSV ----

void CsvField(std::wstring& out, const std::wstring& text)
{
    // A text a spreadsheet would take for a formula is kept as text.
    bool formula = !text.empty() && (text[0] == L'=' || text[0] == L'+' || text[0] == L'-' || text[0] == L'@' ||
                                     text[0] == L'\t' || text[0] == L'\r');
    // A field starting with "-" is written as "'-..." in quotes. A field containing a comma,
    // quote, semicolon or line break is also quoted, and any quote inside is doubled, so a"b
    // becomes "a""b".
    bool quote = formula || text.find_first_of(L",\"\r\n;") != std::wstring::npos;
    if (!quote) {
        out += text;
        return;
    }
    out += L'"';
    if (formula)
        out += L'\'';
    for (wchar_t c : text) {
        if (c == L'"')
            out += L'"';
        out += c;
    }
    out += L'"';
}

// Joins the fields with commas and ends the line with CR LF.
void CsvLine(std::wstring& out, std::initializer_list<std::wstring> fields)
{
    bool first = true;
    for (const std::wstring& field : fields) {
        if (!first)
            out += L',';
        CsvField(out, field);
        first = false;
    }
    out += L"\r\n";
}

}  // namespace

std::string ReportHtml(const JobReport& report, UnicodeLanguage& language)
{
    ReportTexts texts(report, language);
    std::wstring out;
    // Reserves about 256 characters per row plus room for the fixed parts, so large reports regrow
    // the string less often.
    out.reserve(256 * report.rows.size() + 16384);
    out += L"<!DOCTYPE html>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"";
    // The lang attribute comes from the language file's own Report.Language text.
    Escape(out, texts.T(L"Report.Language"));
    out += L"\">\r\n<head>\r\n<meta charset=\"utf-8\" />\r\n<title>";
    Escape(out, texts.Title());
    out += L"</title>\r\n<style>\r\n";
    out += kStyle;
    out += L"</style>\r\n</head>\r\n<body>\r\n<h1>";
    Escape(out, texts.Title());
    out += L"</h1>\r\n<p class=\"status\">";
    Escape(out, texts.StatusText());
    out += L"</p>\r\n";
    std::vector<Section> sections = texts.Sections();
    // Computer and job first, then the volume; the items; totals and steps after them.
    size_t beforeItems = report.hasVolume ? 3 : 2;
    // These indexes depend on the order Sections builds.
    for (size_t i = 0; i < beforeItems; ++i)
        HtmlSection(out, sections[i]);
    HtmlItems(out, report, texts);
    for (size_t i = beforeItems; i < sections.size(); ++i)
        HtmlSection(out, sections[i]);
    // Records about no target get their own list only when there are any.
    if (!report.otherRecords.empty()) {
        out += L"<h2>";
        Escape(out, texts.T(L"Report.SectionRecords"));
        out += L"</h2>\r\n<ul>\r\n";
        for (const std::wstring& record : report.otherRecords) {
            out += L"<li>";
            Escape(out, record);
            out += L"</li>\r\n";
        }
        out += L"</ul>\r\n";
    }
    // The checksum covers exactly these UTF-8 bytes, everything before the "<!-- checksum -->"
    // marker. The tail holding the hash is appended after hashing and is not part of it.
    std::string bytes = Utf8(out);
    std::wstring tail = L"<!-- checksum -->\r\n<h2>";
    Escape(tail, texts.T(L"Report.SectionChecksum"));
    tail += L"</h2>\r\n<p>";
    Escape(tail, texts.T(L"Report.Checksum"));
    tail += L" <code>" + ChecksumOf(bytes) + L"</code></p>\r\n<p>";
    Escape(tail, texts.T(L"Report.ChecksumNote"));
    tail += L"</p>\r\n</body>\r\n</html>\r\n";
    return bytes + Utf8(tail);
}

std::string ReportCsv(const JobReport& report, UnicodeLanguage& language)
{
    ReportTexts texts(report, language);
    // The byte-order mark goes in first, so its UTF-8 bytes are part of what the checksum covers.
    std::wstring out = L"\xFEFF";
    out.reserve(200 * report.rows.size() + 8192);
    CsvLine(out, {texts.Title()});
    std::vector<Section> sections = texts.Sections();
    auto facts = [&](const Section& section) {
        for (const Fact& fact : section.facts)
            CsvLine(out, {fact.plainCaption.empty() ? fact.caption : fact.plainCaption, fact.plain});
    };
    size_t beforeItems = report.hasVolume ? 3 : 2;
    for (size_t i = 0; i < beforeItems; ++i)
        facts(sections[i]);
    // A blank line separates the facts from the items table, and another follows the table.
    out += L"\r\n";
    CsvLine(out, {texts.T(L"Report.ColumnItem"), texts.T(L"Report.ColumnSize"), texts.T(L"Report.ColumnResult"),
                  texts.T(L"Report.ColumnRecords")});
    std::wstring results[4];
    for (uint8_t outcome = 0; outcome < 4; ++outcome)
        results[outcome] = texts.ResultText(outcome);
    std::wstring reasons;
    for (const ReportRow& row : report.rows) {
        CsvField(out, row.path);
        out += L',';
        // Sizes are plain digits here, with no locale separators.
        if (row.sizeKnown)
            out += std::to_wstring(row.size);
        out += L',';
        CsvField(out, results[row.outcome < 4 ? row.outcome : 0]);
        out += L',';
        // The row's records become one field joined by spaces. The buffer is reused from row to
        // row.
        reasons.clear();
        for (const std::wstring& reason : texts.Reasons(row)) {
            if (!reasons.empty())
                reasons += L' ';
            reasons += reason;
        }
        CsvField(out, reasons);
        out += L"\r\n";
    }
    out += L"\r\n";
    for (size_t i = beforeItems; i < sections.size(); ++i)
        facts(sections[i]);
    // Each record about no target is its own line, captioned with the records section heading.
    for (const std::wstring& record : report.otherRecords)
        CsvLine(out, {texts.T(L"Report.SectionRecords"), record});
    // As in the HTML file, the hash covers every byte before the final checksum line, and that
    // line itself is left out.
    std::string bytes = Utf8(out);
    std::wstring last;
    CsvLine(last, {texts.T(L"Report.Checksum"), ChecksumOf(bytes), texts.T(L"Report.ChecksumNote")});
    return bytes + Utf8(last);
}
