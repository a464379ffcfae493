// Without a mouse and without a screen: the log window's records read whole
// and copied, a cut cell's tip, the toolbar's buttons and the bars as a
// screen reader hears them, and files wiped from the main window by keys alone.
#include "AuxWindowTest.h"
#include "WipeTestSupport.h"

#include <oleacc.h>

#include "platform/Elevation.h"
#include "ui/FileWipeWindow.h"
#include "ui/Forms.h"
#include "ui/LogWindow.h"
#include "ui/MainWindowHarness.h"
#include "ui/SessionState.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/MessageDialog.h"
#include "ui/toolkit/StdControls.h"
#include "ui/toolkit/TestDriver.h"

using tk::Application;

namespace {

std::wstring ClipboardText()
{
    std::wstring text;
    // On failure to open the clipboard a marker text is returned instead, so a comparison fails
    // with a readable value. If no Unicode text is present the result is empty.
    if (!OpenClipboard(nullptr))
        return L"(clipboard not opened)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied into `text` while the memory is locked, before GlobalUnlock.
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// What a screen reader reads of `window`: its name and state.
struct Heard {
    std::wstring name;
    // Holds the STATE_SYSTEM_* bit flags from get_accState, or 0 if none were read.
    long state = 0;
};

// Gets the MSAA client object of `window` and reads the name and state of the object itself
// (CHILDID_SELF). If no object is obtained, it returns a marker name and state 0.
Heard Hear(HWND window)
{
    Heard heard;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        object == nullptr)
        return {L"(no accessible object)", 0};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr)
        heard.name = name;
    // SysFreeString accepts a null BSTR, so this runs whether or not a name came back.
    SysFreeString(name);
    VARIANT state{};
    // The state is taken only as VT_I4; any other variant type leaves it at 0.
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4)
        heard.state = state.lVal;
    object->Release();
    return heard;
}

class LogWindowKeys : public AuxWindowTest {
protected:
    // The log window is built on the fixture's config, language and log.
    TFormLog window{*config, *language, *log};
};

}  // namespace

TEST_F(LogWindowKeys, EnterShowsARecordWholeCtrlCCopiesTheSelectedOnesAndACutCellTipsItsText)
{
    const std::wstring longTarget = L"C:\\Users\\Anna\\Documents\\Projects\\A folder with a long name\\Budget 2026.xlsx";
    // Two records; the second, an error with the long target, is the newest at index 1.
    log->Add(LogCategory::Info, L"C:\\a.txt", L"Log.FileWiped");
    log->Add(LogCategory::Error, longTarget, L"Log.FileWiped");
    std::vector<std::wstring> boxes;
    // Message boxes are recorded instead of shown, and each is closed with IDOK.
    Application::Instance().SetMessageBoxHook([&](const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    Application::Instance().QueueModalAction([&](tk::Form&) {
        tk::ListView& list = window.LV;
        list.SetFocus();
        // The newest record is selected: Enter shows it whole.
        ASSERT_TRUE(tk::Type(VK_RETURN));
        ASSERT_EQ(boxes.size(), 1u);
        // The box must hold the full target, the record's formatted time and its text.
        EXPECT_NE(boxes[0].find(L"Target-T: " + longTarget), std::wstring::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(FormatLogTime(log->At(1).time)), std::wstring::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(L"Wiped-T"), std::wstring::npos) << boxes[0];

        // Ctrl+A selects both rows. Ctrl+C then copies one line per record in log order: category,
        // time, target and text separated by tabs, each line ended by CRLF.
        ASSERT_TRUE(tk::Type('A', tk::kCtrl));
        EXPECT_EQ(list.SelCount(), 2);
        ASSERT_TRUE(tk::Type('C', tk::kCtrl));
        std::wstring rows;
        for (size_t row = 0; row < 2; ++row) {
            const LogEntry& entry = log->At(row);
            rows += std::wstring(row == 0 ? L"Info-T" : L"Error-T") + L"\t" + FormatLogTime(entry.time) + L"\t" +
                    entry.target + L"\tWiped-T\r\n";
        }
        EXPECT_EQ(ClipboardText(), rows);

        // The target column narrower than the long path: resting on it tips the whole path.
        SendMessageW(list.Handle(), LVM_SETCOLUMNWIDTH, 2, 60);
        RECT cell{};
        // For LVM_GETSUBITEMRECT, the subitem index goes in `top` and the rectangle kind in
        // `left`. The call then overwrites the rectangle with row 1's cell bounds.
        cell.top = 2;
        cell.left = LVIR_LABEL;
        SendMessageW(list.Handle(), LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
        // CutCellText gives the whole text only for a cell that is cut off; row 0's short path
        // fits, so it gives an empty string.
        EXPECT_EQ(list.CutCellText(0, 2), L"");
        EXPECT_EQ(list.CutCellText(1, 2), longTarget);
        // A mouse move 10 pixels into the label at mid-height rests over row 1's cut target, which
        // brings up its tip.
        SendMessageW(list.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 10, (cell.top + cell.bottom) / 2));
        EXPECT_EQ(list.TipText(), longTarget);
        EXPECT_TRUE(tk::Press(window.ButtonOK));
    });
    window.Execute();
    Application::Instance().SetMessageBoxHook(nullptr);
    // Had the window never shown, its queued action would still be pending.
    EXPECT_EQ(Application::Instance().PendingModalActions(), 0u) << "the window was not shown";
}

namespace {

struct NotElevated : Elevation {
    // Always answers not elevated, so the main window starts without elevation.
    bool IsElevated() override { return false; }
};

class MainWindowKeys : public WipeWindowTest {
protected:
    void SetUp() override
    {
        WipeWindowTest::SetUp();
        // COM is set up for the thread before the main window starts. TearDown undoes it last,
        // after the harness and the base fixture have stopped.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        harness.elevation = &notElevated;
        main = &harness.Start();
        Application::Instance().SetMainForm(main);
        main->Show();
        // These registrations let the main window's Wipe open this fixture's file window.
        Forms().Main = main;
        Forms().FileWipe = &fileWipe;
        AnswerReports(fileWipe);
    }
    void TearDown() override
    {
        harness.Stop();
        WipeWindowTest::TearDown();
        CoUninitialize();
    }
    NotElevated notElevated;
    MainWindowHarness harness;
    TFormMain* main = nullptr;
    TFormFileWipe fileWipe;
};

// Answers the next message dialog as a user at the keyboard does: the real
// dialog shows, and its Yes button's letter is typed into it (again while it
// stays; after five seconds it is given up and closed with No).
void TypeIntoNextDialog(wchar_t letter)
{
    // The timer and enumeration callbacks are captureless lambdas passed as plain function
    // pointers, so they can reach the letter and the tick count only through statics.
    static wchar_t typed;
    static int ticks;
    typed = letter;
    ticks = 0;
    Application::Instance().SetMessageDialogHook([](const tk::MessageDialogSetup& setup) {
        // Every 50 ms the timer looks for the thread's first visible standard dialog (class
        // "#32770") and posts the letter to its focused child, or else to the dialog itself. After
        // 100 ticks, about 5 seconds, it records a failure and ends the dialog with No.
        UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM) {
                wchar_t kind[16] = {};
                GetClassNameW(window, kind, 16);
                if (std::wstring(kind) != L"#32770" || !IsWindowVisible(window))
                    return TRUE;
                if (++ticks > 100) {
                    ADD_FAILURE() << "the dialog did not answer to its letter";
                    EndDialog(window, tk::mrNo);
                    return FALSE;
                }
                HWND focus = GetFocus();
                // An lParam of 1 is a repeat count of one keystroke.
                PostMessageW(focus != nullptr && IsChild(window, focus) ? focus : window, WM_CHAR, typed, 1);
                return FALSE;
            }, 0);
        });
        int answer = tk::RunMessageDialog(setup, nullptr);
        // The timer is killed once the dialog returns, so it cannot fire into later windows.
        KillTimer(nullptr, timer);
        return answer;
    });
}

}  // namespace

TEST_F(MainWindowKeys, PictureButtonsAndBarsTellAScreenReaderTheirNamesAndStates)
{
    // No selection yet: Wipe is unavailable, Options is not.
    EXPECT_FALSE(main->ButtonWipe.Enabled());
    Heard wipe = Hear(main->ButtonWipe.Handle());
    EXPECT_EQ(wipe.name, L"Wipe");
    // Wipe's disabled state reaches the reader as unavailable.
    EXPECT_TRUE(wipe.state & STATE_SYSTEM_UNAVAILABLE);
    for (tk::PictureButton* button : {&main->ButtonOptions, &main->ButtonLog, &main->ButtonExit}) {
        Heard heard = Hear(button->Handle());
        EXPECT_EQ(heard.name, button->Caption());
        EXPECT_FALSE(heard.state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_PRESSED)) << heard.state;
        // BM_SETSTATE TRUE gives the button its pushed look, which must read as pressed. It is
        // reset afterwards so the button is left unpressed.
        SendMessageW(button->Handle(), BM_SETSTATE, TRUE, 0);
        EXPECT_TRUE(Hear(button->Handle()).state & STATE_SYSTEM_PRESSED);
        SendMessageW(button->Handle(), BM_SETSTATE, FALSE, 0);
    }
    // The wipe window's bars are named by the labels before them.
    Application::Instance().QueueModalAction([&](tk::Form&) {
        for (tk::Control* bar : std::initializer_list<tk::Control*>{&fileWipe.PBFileProgress, &fileWipe.TBWipePasses}) {
            ASSERT_NE(bar->LabelledBy(), nullptr);
            // Each bar's name is its label's caption with the mnemonic marker removed.
            EXPECT_EQ(Hear(bar->Handle()).name, tk::WithoutMnemonic(bar->LabelledBy()->Caption()));
        }
        // Escape is typed only once the window is Ready, so it closes the window before any start.
        tk::PumpUntil([&] { return fileWipe.State() == WipeWindowState::Ready; }, 30000);
        tk::Type(VK_ESCAPE);
    });
    TempDir data;
    std::wstring kept = data.WriteFile(L"kept.txt", "kept");
    fileWipe.Selection = {kept};
    fileWipe.Execute(0, 1);
    EXPECT_TRUE(FileExists(kept)) << "Escape closes the window before Start";
}

TEST_F(MainWindowKeys, FilesAreWipedFromTheMainWindowWithTheKeyboardAlone)
{
    TempDir data;
    std::wstring a = data.WriteFile(L"a.txt", std::string(3000, 'a'));
    std::wstring b = data.WriteFile(L"b.bin", std::string(100, 'b'));
    // The second confirmation is wanted, so a dialog follows Delete; it is answered by typing Y.
    SetSecondConfirmationWanted(true);
    // The tree stands on the folder above, opened where the user left it;
    // the arrow keys go down to the folder, which is then listed.
    tk::TreeNode node = harness.NodeForPath(data.Path());
    ASSERT_NE(node, nullptr);
    // The parent is chosen first so that the Down presses walk the tree to `node`. The cap of 500
    // presses keeps an unexpected tree from looping forever.
    ASSERT_TRUE(tk::ChooseItem(main->TV, main->TV.ParentNode(node)));
    main->TV.SetFocus();
    for (int presses = 0; main->TV.Selected() != node && presses < 500; ++presses)
        ASSERT_TRUE(tk::Type(VK_DOWN));
    ASSERT_EQ(main->TV.Selected(), node);
    // The listing fills after the selection, so this waits for both files.
    ASSERT_TRUE(tk::PumpUntil([&] { return main->LV.Count() == 2; }));
    for (int presses = 0; GetFocus() != main->LV.Handle() && presses < 20; ++presses)
        ASSERT_TRUE(tk::Type(VK_TAB));
    ASSERT_EQ(GetFocus(), main->LV.Handle()) << "Tab does not reach the listing";
    ASSERT_TRUE(tk::Type('A', tk::kCtrl));
    EXPECT_EQ(main->LV.SelCount(), 2);
    // Pumps for 50 ms with a never-true condition, so messages from the selection are handled
    // before Delete.
    tk::PumpUntil([] { return false; }, 50);

    TypeIntoNextDialog(L'Y');
    bool listed = false, finished = false;
    // Runs once Delete shows the file window modally. The two actions queued inside it answer the
    // wipe list and then the done list, which show in turn after Start.
    Application::Instance().QueueModalAction([&](tk::Form&) {
        ASSERT_TRUE(tk::PumpUntil([&] { return fileWipe.State() == WipeWindowState::Ready; }, 30000));
        // The wipe list asks first (its focus on Cancel): Alt+W wipes; then the done list closes by Escape.
        Application::Instance().QueueModalAction([&](tk::Form&) {
            listed = wipeList.LV.Count() == 2;
            EXPECT_TRUE(tk::TypeMnemonic(tk::MnemonicIn(wipeList.ButtonOK.Caption())));
        });
        Application::Instance().QueueModalAction([&](tk::Form&) { EXPECT_TRUE(tk::Type(VK_ESCAPE)); });
        // Enter: Start, the default button.
        ASSERT_TRUE(tk::Type(VK_RETURN));
        finished = tk::PumpUntil([&] { return fileWipe.State() == WipeWindowState::Finished; }, 30000);
        // Escape closes the finished window, which ends the modal showing started by Delete.
        EXPECT_TRUE(tk::Type(VK_ESCAPE));
    });
    // Delete: Wipe for the selection.
    ASSERT_TRUE(tk::Type(VK_DELETE));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    EXPECT_FALSE(tk::Showing(fileWipe)) << "Escape closes the finished window";
}

TEST(ModalWindowKeys, EscapeClosesAModalWindowThatHasNoButtons)
{
    tk::Form viewer;
    viewer.SetClientSize(300, 200);
    tk::Edit text{&viewer};
    text.SetBounds(8, 8, 200, 21);
    Application::Instance().QueueModalAction([&](tk::Form& form) {
        text.SetFocus();
        EXPECT_TRUE(tk::Type(VK_ESCAPE));
        // Escape set some modal result; setting mrCancel explicitly then makes ShowModal return in
        // any case.
        EXPECT_NE(form.GetModalResult(), tk::mrNone);
        form.SetModalResult(tk::mrCancel);
    });
    viewer.ShowModal();
    EXPECT_EQ(Application::Instance().PendingModalActions(), 0u);
}
