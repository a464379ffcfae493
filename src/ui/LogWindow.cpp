/*
 * Shows the in-memory log in a modal window and turns a record's OLE Automation time into the
 * user's date and time text. Execute restores the saved size and column widths, translates the
 * captions and sets only the list's row count. The owner-data list then asks ListData for each
 * visible cell, and ShowRecord reuses ListData for a single record. On close, FormClose writes the
 * layout back under the same keys Execute read. FormatLogTime splits the time into whole days and
 * the time of day, and converts the days with CivilFromDays.
 */
#include "ui/LogWindow.h"
#include "log/Log.h"
#include "settings/Unicodelanguage.h"
#include "settings/Vxuserconfig.h"
#include "ui/Utils.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Scopes.h"


#include <algorithm>
#include <cmath>

using namespace tk;

namespace {

// Configuration section for this window's layout; the log file's path is read from "Config"
// instead.
const wchar_t* const kSection = L"LogWindow";
constexpr int kMillisecondsPerDay = 86400000;

// Calendar date of a day count from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, SYSTEMTIME& date)
{
    // Moves the epoch to 0000-03-01, so that the leap day falls at the end of a year, in eras of
    // 146097 days (400 years). For 0 days: 719468 gives era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306, monthIndex 10, which is 1970-01-01.
    days += 719468;
    // Floors the division for negative day counts, which plain integer division would truncate
    // towards zero.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counts months from March (0) to February (11).
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    date.wDay = static_cast<WORD>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    date.wMonth = static_cast<WORD>(month);
    date.wYear = static_cast<WORD>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The short date through the locale's pattern, for dates the system refuses
// to format (before 1601: an unreadable time field loads as 1899-12-30).
std::wstring FormatShortDatePattern(const SYSTEMTIME& date)
{
    // Falls back to a fixed ISO pattern when the locale cannot be read.
    wchar_t pattern[80] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80) == 0)
        wcscpy(pattern, L"yyyy-MM-dd");
    std::wstring text;
    for (const wchar_t* p = pattern; *p != L'\0';) {
        wchar_t letter = *p;
        size_t run = 1;
        // Measures a run of one letter, e.g. "yyyy" gives a run of 4.
        while (p[run] == letter)
            ++run;
        auto padded = [&](int value, size_t width) {
            std::wstring digits = std::to_wstring(value);
            text += std::wstring(digits.size() < width ? width - digits.size() : 0, L'0') + digits;
        };
        // Copies quoted text verbatim; an unclosed quote takes the rest of the pattern.
        if (letter == L'\'') {
            const wchar_t* end = wcschr(p + 1, L'\'');
            text.append(p + 1, end != nullptr ? end : p + wcslen(p));
            p = end != nullptr ? end + 1 : p + wcslen(p);
            continue;
        }
        // Day and month names (ddd, MMMM) come out as digits, at most two. For "d/M/yyyy" and
        // 1599-03-07 the result is "7/3/1599".
        if (letter == L'd')
            padded(date.wDay, std::min<size_t>(run, 2));
        else if (letter == L'M')
            padded(date.wMonth, std::min<size_t>(run, 2));
        else if (letter == L'y')
            padded(run <= 2 ? date.wYear % 100 : date.wYear, run <= 2 ? 2 : 4);
        else
            text.append(run, letter);
        // Skips the whole run, so "dd" is formatted once.
        p += run;
    }
    return text;
}

}  // namespace

std::wstring FormatLogTime(double time)
{
    // Returns empty text for NaN, infinities and times beyond the range the date conversion
    // supports.
    if (!std::isfinite(time) || std::fabs(time) > 2958465.0)  // beyond 9999-12-31
        return std::wstring();
    // OLE dates count whole days from 1899-12-30; the fraction is the time
    // of day, also for dates before it (-1.25 is 1899-12-29 06:00).
    double whole = std::trunc(time);
    // Takes the magnitude of the fraction, so -1.25 gives 0.25 of a day, which is 21600000 ms, or
    // 06:00.
    auto milliseconds = static_cast<int64_t>(std::llround(std::fabs(time - whole) * kMillisecondsPerDay));
    // A fraction that rounds up to a whole day would give 24:00; it is clamped to 23:59:59.999
    // instead of moving to the next date.
    milliseconds = std::min<int64_t>(milliseconds, kMillisecondsPerDay - 1);
    SYSTEMTIME fields{};
    // 25569 days separate 1899-12-30 from 1970-01-01, so 25569.5 becomes 1970-01-01 12:00.
    CivilFromDays(static_cast<int64_t>(whole) - 25569, fields);
    wchar_t buffer[128];
    // The system call fails for dates before 1601; those are formatted through the locale's
    // pattern.
    std::wstring text = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &fields, nullptr, buffer, 128) > 0
                            ? std::wstring(buffer)
                            : FormatShortDatePattern(fields);
    if (milliseconds == 0)
        return text;
    SYSTEMTIME clock{};
    clock.wYear = 2000;  // any date the system accepts: only the time is formatted
    clock.wMonth = 1;
    clock.wDay = 1;
    clock.wHour = static_cast<WORD>(milliseconds / 3600000);
    clock.wMinute = static_cast<WORD>(milliseconds / 60000 % 60);
    clock.wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
    clock.wMilliseconds = static_cast<WORD>(milliseconds % 1000);
    // When time formatting fails, the date is shown alone.
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &clock, nullptr, buffer, 128) > 0)
        text += L" " + std::wstring(buffer);
    return text;
}

// Uses the application-wide configuration, language and log.
TFormLog::TFormLog() : TFormLog(UserConfig(), Language(), AppLog()) {}

TFormLog::TFormLog(VxUserConfig& config, UnicodeLanguage& language, Logger& log)
    : config(config), language(language), log(log)
{
    SetBorderIcons(biSystemMenu);
    SetPosition(Position::MainFormCenter);
    SetClientSize(679, 445);
    PanelButtons.SetAlign(Align::Bottom);
    PanelButtons.SetHeight(34);
    LV.SetAlign(Align::Client);
    LV.SetReadOnly(true);
    LV.SetRowSelect(true);
    LV.SetHideSelection(false);
    LV.SetFlatScrollBars(true);
    LV.SetColumnClick(false);
    // Rows are not stored in the list; OnData fetches each cell through ListData.
    LV.SetOwnerData(true);
    LV.SetMultiSelect(true);
    LV.SetCopyRows(true);
    LV.OnDblClick = [this] { ShowRecord(); };
    for (int column = 0; column < 4; ++column)
        LV.AddColumn(std::wstring(), 80);
    LV.OnData = [this](int row, int column, std::wstring& text, int&) { ListData(row, column, text); };
    ButtonOK.SetBounds(520, 6, 75, 25);
    ButtonOK.SetAnchors(akTop | akRight);
    ButtonOK.SetDefault(true);
    ButtonOK.SetModalResult(mrOK);
    // A window that only shows something closes with Escape too.
    ButtonOK.SetCancel(true);
    ButtonLogClear.SetBounds(601, 6, 75, 25);
    ButtonLogClear.SetAnchors(akTop | akRight);
    ButtonLogClear.OnClick = [this] { ButtonLogClearClick(); };
}

void TFormLog::Execute()
{
    // The handle must exist before the bounds in pixels can be read and changed.
    CreateHandle();
    RECT bounds = OuterBoundsPx();
    int width = config.ReadInt(kSection, L"Width", bounds.right - bounds.left);
    int height = config.ReadInt(kSection, L"Height", bounds.bottom - bounds.top);
    // Only the size is restored; the position is the one Position::MainFormCenter gives.
    SetOuterBoundsPx(RECT{bounds.left, bounds.top, bounds.left + width, bounds.top + height});
    // Stored widths are the user's pixels; the first showing's are scaled
    // like the window, so that the columns fit its text on any monitor.
    LV.SetColumnWidthPx(0, config.ReadInt(kSection, L"Col0W", ScaleToPx(80)));
    LV.SetColumnWidthPx(1, config.ReadInt(kSection, L"Col1W", ScaleToPx(80)));
    LV.SetColumnWidthPx(2, config.ReadInt(kSection, L"Col2W", ScaleToPx(200)));
    Translate();
    // FillList sets the row count; FormResize then gives column 3 whatever width the first three
    // leave.
    FillList();
    FormResize();
    ShowModal();
    // After closing, the list holds no rows, so the next Execute starts from the log as it stands
    // then.
    LV.Clear();
}

void TFormLog::Translate()
{
    SetFont(ToFontSpec(language.GetFont(L"Font")));
    SetCaption(language.GetText(L"LogWindow.Title"));
    ButtonOK.SetCaption(language.GetText(L"LogWindow.OK"));
    ButtonLogClear.SetCaption(language.GetText(L"LogWindow.LogClear"));
    LV.SetColumnCaption(0, language.GetText(L"LogWindow.ColumnCategory"));
    LV.SetColumnCaption(1, language.GetText(L"LogWindow.ColumnTime"));
    LV.SetColumnCaption(2, language.GetText(L"LogWindow.ColumnTarget"));
    LV.SetColumnCaption(3, language.GetText(L"LogWindow.ColumnText"));
}

void TFormLog::FillList()
{
    categoryWords[0] = language.GetText(L"LogWindow.Debug");
    categoryWords[1] = language.GetText(L"LogWindow.Info");
    categoryWords[2] = language.GetText(L"LogWindow.Error");
    // The list counts rows as int, so a larger log is cut off at INT_MAX.
    int count = static_cast<int>(std::min<size_t>(log.Count(), INT_MAX));
    {
        // Redrawing is held off until the scope ends, so Clear and SetItemCount paint once.
        tk::UpdateScope<tk::ListView> drawing(LV);
        LV.Clear();
        LV.SetItemCount(count);
    }
    // Selects and scrolls to the last, newest row.
    if (count > 0) {
        LV.SetSelected(count - 1, true);
        LV.MakeVisible(count - 1);
    }
}

void TFormLog::ListData(int row, int column, std::wstring& text)
{
    // A row beyond the log, e.g. after the log shrank, leaves the text as the list passed it.
    if (row < 0 || static_cast<size_t>(row) >= log.Count())
        return;
    const LogEntry& entry = log.At(static_cast<size_t>(row));
    switch (column) {
    case 0: {
        auto category = static_cast<unsigned>(entry.category);
        // Categories outside the three known words show their number.
        text = category < 3 ? categoryWords[category] : std::to_wstring(category);
        break;
    }
    case 1:
        text = FormatLogTime(entry.time);
        break;
    case 2:
        text = entry.target;
        break;
    default:
        text = entry.text;
        break;
    }
}

// The whole record, however narrow its columns: in a message box, whose
// text Ctrl+C copies.
void TFormLog::ShowRecord()
{
    int row = LV.FocusedRow();
    if (row < 0 || !LV.Selected(row)) {
        std::vector<int> selected = LV.SelectedRows();
        row = selected.empty() ? -1 : selected.front();
    }
    if (row < 0 || static_cast<size_t>(row) >= log.Count())
        return;
    // Takes the same texts the columns show.
    std::wstring fields[4];
    for (int column = 0; column < 4; ++column)
        ListData(row, column, fields[column]);
    const std::wstring captions[] = {language.GetText(L"LogWindow.ColumnCategory"),
                                     language.GetText(L"LogWindow.ColumnTime"),
                                     language.GetText(L"LogWindow.ColumnTarget")};
    std::wstring text;
    for (int column = 0; column < 3; ++column) {
        // Empty fields get no line, e.g. the start-up record's empty target.
        if (!fields[column].empty())
            text += captions[column] + L": " + fields[column] + L"\n";
    }
    text += L"\n" + fields[3];
    bool error = log.At(static_cast<size_t>(row)).category == LogCategory::Error;
    Application::Instance().ShowMessageBox(text, language.GetText(L"LogWindow.Title"),
                                           MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void TFormLog::ButtonLogClearClick()
{
    TextVariables variables;
    // The confirmation text names the log file through the LogFile variable.
    variables[L"LogFile"] = config.ReadString(L"Config", L"LogFile", DefaultLogPath());
    int answer = language.MessageDialog(language.GetText(L"LogWindow.ClearConfirmation", variables),
                                        MessageDialogType::Confirmation, DialogButton::Yes | DialogButton::No, Color());
    if (answer != ModalResult::Yes)
        return;
    log.Clear();
    // Refilling resets the list's row count, which keeps ListData's row check valid.
    FillList();
}

void TFormLog::DoResize()
{
    Form::DoResize();
    FormResize();
}

void TFormLog::FormResize()
{
    // Resizes can arrive before the list has a window, e.g. from SetClientSize in the constructor.
    if (!LV.HandleAllocated())
        return;
    RECT area{};
    GetClientRect(LV.Handle(), &area);
    // With a client width of 660 and widths of 80, 80 and 200, column 3 gets 660 - 360 - 20 = 280
    // pixels.
    int rest = area.right - LV.ColumnWidthPx(0) - LV.ColumnWidthPx(1) - LV.ColumnWidthPx(2) - 20;
    // A negative width would ask the list to size the column to its content.
    LV.SetColumnWidthPx(3, std::max(rest, 0));
}

void TFormLog::DoClose()
{
    // Saves the layout before the base class closes the window, while its bounds can still be
    // read.
    FormClose();
    Form::DoClose();
}

void TFormLog::FormClose()
{
    RECT bounds = OuterBoundsPx();
    config.WriteInt(kSection, L"Width", bounds.right - bounds.left);
    config.WriteInt(kSection, L"Height", bounds.bottom - bounds.top);
    // Column 3 is not stored because FormResize works it out from the others.
    config.WriteInt(kSection, L"Col0W", LV.ColumnWidthPx(0));
    config.WriteInt(kSection, L"Col1W", LV.ColumnWidthPx(1));
    config.WriteInt(kSection, L"Col2W", LV.ColumnWidthPx(2));
}
