// Every window in every state the screenshots show (the window tour of
// tools/shots), at 96 and 144 DPI, in English and German, with the shipped
// language files and brand: every text shows whole, and every control a
// user reaches by its caption answers to a mnemonic no other one shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTour.h"
#include "platform/ExecutablePath.h"
#include "support/TempDir.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/FormCheck.h"
#include "ui/toolkit/Gdi.h"
#include "ui/toolkit/WebBrowser.h"

namespace {

struct TourFindings {
    std::vector<std::wstring> cut;
    std::vector<std::wstring> mnemonics;
    int failures = 0;
    int stops = 0;
};

std::wstring WriteDefaultBrand(TempDir& dir)
{
    HRSRC resource = FindResourceW(nullptr, L"DEFAULTBRAND", MAKEINTRESOURCEW(10));  // RT_RCDATA
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    return dir.WriteFile(L"KESTO.OEM", std::string(bytes, SizeofResource(nullptr, resource)));
}

// What scripts/shots lists in the main window: two folders, then four files.
std::wstring MakeSampleFolder(TempDir& dir)
{
    std::wstring folder = dir.MakeDir(L"Annual report");
    dir.MakeDir(L"Annual report\\Drafts");
    dir.MakeDir(L"Annual report\\Figures");
    for (const wchar_t* name : {L"Budget 2026.xlsx", L"Notes.txt", L"Presentation.pptx", L"Summary.pdf"})
        dir.WriteFile(std::wstring(L"Annual report\\") + name, std::string(4096, 'v'));
    return folder;
}

void Note(std::vector<std::wstring>& into, const std::wstring& where, const std::vector<tk::Finding>& findings)
{
    for (const tk::Finding& finding : findings)
        into.push_back(where + tk::DescribeControl(*finding.control) + L": " + finding.problem);
}

// The tour once per DPI and language; findings are kept for the tests below.
TourFindings RunTours()
{
    TourFindings findings;
    TempDir dir;
    TourSetup setup;
    setup.programFolder = ExecutableFolder();
    setup.brandingFile = WriteDefaultBrand(dir);
    setup.sampleFolder = MakeSampleFolder(dir);
    setup.scratchFolder = dir.MakeDir(L"scratch");
    setup.scanDelayMs = 20;
    setup.fileWriteDelayMs = 5;
    setup.runBeforeCancelMs = 0;
    // The help pages are not beside the tests; the browser is not asked to open them.
    tk::WebBrowser::SetNavigateHook([](tk::WebBrowser&, const std::wstring&) { return true; });
    tk::Application& application = tk::Application::Instance();
    for (int dpi : {96, 144}) {
        for (LANGID language : {LANGID(0x0409), LANGID(0x0007)}) {
            tk::SetDpiOverride(dpi);
            // The main form the tour's dialogs are shown over.
            tk::Form anchor;
            application.SetMainForm(&anchor);
            anchor.CreateHandle();
            setup.language = language;
            std::wstring run = std::wstring(language == 0x0007 ? L"German" : L"English") + L", " +
                               std::to_wstring(dpi) + L" DPI, ";
            TourStop check = [&](HWND, tk::Form* form, const std::wstring& name, bool) {
                if (form == nullptr)
                    return true;
                ++findings.stops;
                std::wstring where = name + L" \"" + form->Caption() + L"\", " + run;
                Note(findings.cut, where, tk::FindCutTexts(*form));
                if (dpi == 96)
                    Note(findings.mnemonics, where, tk::FindMnemonicFaults(*form));
                return true;
            };
            findings.failures += TourMainWindow(setup, check);
            findings.failures += TourAuxiliaryWindows(setup, check);
            findings.failures += TourWipeWindows(setup, check);
            application.SetMainForm(nullptr);
            anchor.DestroyHandle();
        }
    }
    tk::SetDpiOverride(0);
    tk::WebBrowser::SetNavigateHook(nullptr);
    return findings;
}

class WindowTour : public ::testing::Test {
protected:
    static void SetUpTestSuite() { findings = std::make_unique<TourFindings>(RunTours()); }
    static void TearDownTestSuite() { findings.reset(); }
    static std::unique_ptr<TourFindings> findings;
};

std::unique_ptr<TourFindings> WindowTour::findings;

std::string Lines(const std::vector<std::wstring>& lines)
{
    std::wstring all;
    for (const std::wstring& line : lines)
        all += line + L"\n";
    int length = static_cast<int>(all.size());
    std::string bytes(WideCharToMultiByte(CP_UTF8, 0, all.c_str(), length, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, all.c_str(), length, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

}  // namespace

TEST_F(WindowTour, EveryTextFitsInEveryWindowStateLanguageAndDpi)
{
    EXPECT_EQ(findings->failures, 0) << "stops of the tour were not reached";
    // Main window, 15 options, log, about, help, 6 wipe lists, 8 file wipe and 2 x 6 volume wipe states, four times.
    EXPECT_GE(findings->stops, 4 * 45);
    EXPECT_TRUE(findings->cut.empty()) << Lines(findings->cut);
}

TEST_F(WindowTour, MnemonicsAreUniquePerWindowAndLanguage)
{
    EXPECT_TRUE(findings->mnemonics.empty()) << Lines(findings->mnemonics);
}
