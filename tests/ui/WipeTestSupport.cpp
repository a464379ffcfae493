/*
 * Provides the shared fixture for wipe window tests and helpers that answer message dialogs and
 * the wipe list window, count log records, build target lists and hold a job's file writes. SetUp
 * makes the owner the main form and points the window table's wipe list at the fixture's own.
 * TearDown checks that every queued modal action was used, then undoes each global change so no
 * test leaks state into the next.
 */
#include "WipeTestSupport.h"

#include "settings/Oem.h"
#include "ui/SessionState.h"
#include "settings/Unicodelanguage.h"
#include "ui/Forms.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/MessageDialog.h"
#include "ui/toolkit/TestDriver.h"

using tk::Application;

void WipeWindowTest::SetUp()
{
    reports.documents = reportsHome.Path();
    noStore.AddGroup("Settings")->AddValue("ConfigStorageType")->SetInt(StoreNothing);
    owner.SetClientSize(640, 480);
    owner.SetCaption(L"Owner");
    Application::Instance().SetMainForm(&owner);
    owner.Show();
    // Windows that show the wipe list now show this instance, which is the one AnswerWipeList
    // reads and presses.
    Forms().WipeList = &wipeList;
    SetSecondConfirmation(false);
    AppLog().Clear();
}

void WipeWindowTest::TearDown()
{
    Application& application = Application::Instance();
    // An action still queued means a modal showing the test expected never came.
    EXPECT_EQ(application.PendingModalActions(), 0u) << "a modal showing that was expected did not happen";
    application.ClearModalActions();
    application.SetMessageDialogHook(nullptr);
    application.SetMainForm(nullptr);
    // Resetting the table drops its pointer to the fixture's wipe list before the fixture is
    // destroyed.
    Forms() = ApplicationForms();
    SetSecondConfirmationWanted(false);
    OEMConfig().Clear();
    AppLog().Clear();
}

void WipeWindowTest::AnswerReports(TFormWipe& window)
{
    window.UseReportSystem(reports);
    window.UseConfig(settings);
    // Only the system's volume queries are swapped out, so a test that set its own keeps them.
    if (window.Guards.volumes == &SystemVolumeQueries())
        window.Guards.volumes = &reportVolumes;
}

void WipeWindowTest::SetSecondConfirmation(bool ask)
{
    SetSecondConfirmationWanted(ask);
}

void WipeWindowTest::AnswerDialogs(int result)
{
    // Each dialog is answered by the hook with the same result, and its text is recorded in
    // showing order.
    Application::Instance().SetMessageDialogHook([this, result](const tk::MessageDialogSetup& setup) {
        dialogTexts.push_back(setup.text);
        return result;
    });
}

void WipeWindowTest::AnswerWipeList(bool confirm)
{
    Application::Instance().QueueModalAction([this, confirm](tk::Form&) {
        ListShowing showing;
        showing.caption = wipeList.Caption();
        showing.header = wipeList.LabelHeader.Caption();
        // Advice stays empty when the panel is hidden.
        if (wipeList.PanelAdvice.Visible())
            showing.advice = wipeList.LabelAdvice.Caption();
        for (int row = 0; row < wipeList.LV.Count(); ++row) {
            showing.rows.push_back(wipeList.LV.ItemText(row, 0));
            showing.types.push_back(wipeList.LV.ItemText(row, 2));
        }
        listShowings.push_back(showing);
        // Done mode has only the Cancel button (captioned Close).
        EXPECT_TRUE(tk::Press(confirm ? wipeList.ButtonOK : wipeList.ButtonCancel));
    });
}

int CountLogRecords(const std::wstring& key, const TextVariables& variables, const std::wstring& target)
{
    const std::wstring text = Language().GetText(key, variables);
    int count = 0;
    for (size_t index = 0; index < AppLog().Count(); ++index) {
        const LogEntry& entry = AppLog().At(index);
        // The key is translated first because log entries store translated text, and an empty
        // target matches every entry.
        if (entry.text == text && (target.empty() || entry.target == target))
            ++count;
    }
    return count;
}

int CountLogRecords(LogCategory category, const std::wstring& target)
{
    int count = 0;
    for (size_t index = 0; index < AppLog().Count(); ++index) {
        const LogEntry& entry = AppLog().At(index);
        if (entry.category == category && (target.empty() || entry.target == target))
            ++count;
    }
    return count;
}

std::unique_ptr<FileList> TargetsOf(const std::vector<std::wstring>& paths)
{
    auto list = std::make_unique<FileList>();
    for (const std::wstring& path : paths)
        list->Add(new FileInfo(path));
    return list;
}

bool HeldIo::Write(HANDLE file, const void* buffer, DWORD bytes, DWORD& done)
{
    writesStarted.fetch_add(1);
    // The counter rises before the wait, so a test can see a job has reached its write while it is
    // still held; the wait polls every 2 ms.
    while (held.load())
        Sleep(2);
    return FaultInjectingIo::Write(file, buffer, bytes, done);
}

bool HeldIo::Delete(const std::wstring& path)
{
    if (beforeDelete)
        beforeDelete(path);
    return FaultInjectingIo::Delete(path);
}

DWORD HeldIo::Attributes(const std::wstring& path)
{
    DWORD attributes = FaultInjectingIo::Attributes(path);
    // Only the named path gains the compressed flag, and only when the call succeeded, so a
    // missing file still reports INVALID_FILE_ATTRIBUTES.
    return path == compressed && attributes != INVALID_FILE_ATTRIBUTES ? attributes | FILE_ATTRIBUTE_COMPRESSED
                                                                        : attributes;
}

void CloseWipeWindow(TFormWipe& window, HeldIo* io)
{
    // Held writes are released first, since a job stuck in Write could never finish cancelling.
    if (io)
        io->held = false;
    if (window.State() == WipeWindowState::Running || window.State() == WipeWindowState::Suspended) {
        ADD_FAILURE() << "the job was still running";
        tk::Press(window.ButtonCancel);
        tk::PumpUntil([&] { return window.State() == WipeWindowState::Finished; }, 60000);
    }
    EXPECT_TRUE(tk::Press(window.ButtonClose));
}
