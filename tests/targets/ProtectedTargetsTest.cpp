// What no job may destroy: file targets left out and volumes refused, found
// by volume and resolved path however they are reached (another letter, a
// subst letter, a mounted folder, a junction), and a scan that leaves them
// out with a record each.
#include <gtest/gtest.h>

#include <map>

#include "log/Log.h"
#include "settings/Unicodelanguage.h"
#include "support/FakeVolumeQueries.h"
#include "support/TempDir.h"
#include "targets/ProtectedTargets.h"

namespace {

// Builds a distinct volume GUID path for each letter.
std::wstring Guid(wchar_t letter)
{
    return std::wstring(L"\\\\?\\Volume{0000000") + letter + L"-0000-0000-0000-000000000001}\\";
}

// C: holds Windows; S: is subst for C:\, R: for H:\Data; T: is a second letter of C:'s volume;
// D:\Mnt\Sys mounts it too; a junction in C:\Users leads into the Windows folder.
class Protected : public ::testing::Test {
protected:
    Protected()
    {
        for (wchar_t letter : std::wstring(L"DELNPQH"))
            system.AddDrive(std::wstring(1, letter) + L":\\", Guid(letter));
        // T: gets C:'s own GUID path, so it is a second letter of the system volume rather than a
        // volume of its own.
        system.AddDrive(L"T:\\", system.VolumeGuidPath(L"C:\\"));
        // U: has no GUID path, the case the refusal test expects to see reported as an unknown
        // volume.
        system.AddDrive(L"U:\\", L"");
        system.Redirect(L"S:\\", L"C:\\");
        system.Redirect(L"R:\\", L"H:\\Data");
        system.Mount(L"D:\\Mnt\\Sys", L"C:\\");
        // This is a junction, not a letter: the fake's VolumePathName ignores it and only
        // FinalPath follows it into C:\Windows.
        system.Redirect(L"C:\\Users\\me\\Link", L"C:\\Windows");
        system.pageFiles = {L"P:\\pagefile.sys"};
        // Stored in upper case because the fake's FileExists upper-cases only the question.
        system.files = {L"Q:\\SWAPFILE.SYS", L"H:\\HIBERFIL.SYS"};
    }
    FakeVolumeQueries system;
    // The program folder, log file and settings file each lie on a drive of their own, so every
    // refusal cause can be told apart.
    OwnFiles own{L"D:\\Tools\\Varnox", L"L:\\Varnox.log", L"N:\\Varnox\\Varnox.ini"};
};

TEST_F(Protected, FileTargetsInWindowsOrOfVarnoxAreLeftOutHoweverTheyAreReached)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* selected;
        Protection expected;
        bool needsResolving;  // only the file system knows where a junction leads
    };
    // Among the expectations: the contents of C:\Windows\Temp may go but the Temp folder itself
    // may not. C:\Windows2 only shares a prefix with C:\Windows. T: reaches Windows in upper case
    // through another letter. The junction is unprotected itself, while what lies through it is
    // protected.
    const Case cases[] = {
        {L"C:\\Windows\\System32\\kernel32.dll", L"C:\\Windows\\System32", Protection::WindowsFolder, false},
        {L"C:\\Windows", L"C:\\Windows", Protection::WindowsFolder, false},
        {L"C:\\Windows\\Temp\\old.tmp", L"C:\\Windows\\Temp", Protection::None, false},
        {L"C:\\Windows\\Temp\\sub\\x.tmp", L"C:\\Windows\\Temp\\sub", Protection::None, false},
        {L"C:\\Windows\\Temp", L"C:\\Windows\\Temp", Protection::WindowsFolder, false},
        {L"C:\\Windows2\\a.txt", L"C:\\Windows2", Protection::None, false},
        {L"S:\\Windows\\notepad.exe", L"S:\\Windows", Protection::WindowsFolder, false},
        {L"T:\\WINDOWS\\win.ini", L"T:\\", Protection::WindowsFolder, false},
        {L"D:\\Mnt\\Sys\\Windows\\win.ini", L"D:\\Mnt\\Sys\\Windows\\win.ini", Protection::WindowsFolder, false},
        {L"C:\\Users\\me\\Link\\System32\\x.dll", L"C:\\Users\\me\\Link\\System32", Protection::WindowsFolder, true},
        {L"C:\\Users\\me\\Link", L"C:\\Users\\me\\Link", Protection::None, false},
        {L"D:\\Tools\\Varnox\\Varnox.exe", L"D:\\Tools", Protection::ProgramFolder, false},
        {L"D:\\Tools\\Varnox", L"D:\\Tools\\Varnox\\", Protection::ProgramFolder, false},
        {L"D:\\Tools\\other.txt", L"D:\\Tools", Protection::None, false},
        {L"L:\\Varnox.log", L"L:\\Varnox.log", Protection::LogFile, false},
        {L"L:\\Varnox.log.old", L"L:\\", Protection::None, false},
        {L"N:\\Varnox\\Varnox.ini", L"N:\\Varnox", Protection::SettingsFile, false},
        {L"E:\\Windows\\x", L"E:\\Windows", Protection::None, false},
    };
    // Each case runs once with and once without FinalPath answers, and ProtectedTargets is built
    // after the switch is set.
    for (bool resolves : {true, false}) {
        system.resolvesPaths = resolves;
        ProtectedTargets targets(system, own);
        for (const Case& c : cases) {
            // Without FinalPath nothing shows that the link leads into Windows, so that case has
            // no expectation then.
            if (c.needsResolving && !resolves)
                continue;
            // Narrows the ASCII path character by character for gtest's trace.
            SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + wcslen(c.path)) << " resolving " << resolves);
            EXPECT_EQ(targets.Check(c.path, c.selected), c.expected);
        }
    }
}

TEST_F(Protected, DriveJobsAreRefusedOnTheVolumesTheSystemAndVarnoxNeed)
{
    struct Case {
        const wchar_t* root;
        VolumeRefusal expected;
        const wchar_t* cause;
    };
    // The cause names where the protected item really lies: R:, a subst letter for H:\Data, is
    // refused for H:\hiberfil.sys. U: and E: report their own root.
    const Case cases[] = {
        {L"C:\\", VolumeRefusal::Windows, L"C:\\Windows"},
        {L"S:\\", VolumeRefusal::Windows, L"C:\\Windows"},
        {L"T:\\", VolumeRefusal::Windows, L"C:\\Windows"},
        {L"P:\\", VolumeRefusal::PageFile, L"P:\\pagefile.sys"},
        {L"Q:\\", VolumeRefusal::PageFile, L"Q:\\swapfile.sys"},
        {L"H:\\", VolumeRefusal::Hibernation, L"H:\\hiberfil.sys"},
        {L"R:\\", VolumeRefusal::Hibernation, L"H:\\hiberfil.sys"},
        {L"D:\\", VolumeRefusal::Program, L"D:\\Tools\\Varnox"},
        {L"L:\\", VolumeRefusal::LogFile, L"L:\\Varnox.log"},
        {L"N:\\", VolumeRefusal::SettingsFile, L"N:\\Varnox\\Varnox.ini"},
        {L"U:\\", VolumeRefusal::UnknownVolume, L"U:\\"},
        {L"E:\\", VolumeRefusal::None, L"E:\\"},
    };
    for (bool resolves : {true, false}) {
        system.resolvesPaths = resolves;
        ProtectedTargets targets(system, own);
        for (const Case& c : cases) {
            // The first three characters are the root, for example "P:\".
            SCOPED_TRACE(testing::Message() << std::string(c.root, c.root + 3) << " resolving " << resolves);
            std::wstring cause;
            EXPECT_EQ(targets.RefuseVolume(c.root, cause), c.expected);
            EXPECT_EQ(cause, c.cause);
        }
    }
}

TEST(ProtectedScan, AScanLeavesOutVarnoxsFilesAndKeepsTheFoldersHoldingThem)
{
    TempDir dir, noLanguage;
    std::wstring keep = dir.WriteFile(L"tools\\keep.txt", "k");
    dir.WriteFile(L"tools\\Varnox\\Varnox.exe", "exe");
    std::wstring logFile = dir.WriteFile(L"tools\\Varnox.log", "log");
    UnicodeLanguage language{noLanguage.Path(), L"Varnox"};  // every text is its key
    Logger log{language};
    // The system's own answers, as Wine gives them, on the test's files.
    ProtectedTargetFilter filter(SystemVolumeQueries(), {dir / L"tools\\Varnox", logFile, L""}, log);
    // The scan completes on its own. The loop polls IsComplete every 10 ms for at most 1000 tries,
    // about 10 s.
    FileListBuilder builder(&log, nullptr, &filter);
    builder.AddPath(dir / L"tools");
    for (int i = 0; i < 1000 && !builder.IsComplete(); ++i)
        Sleep(10);
    FileList& list = builder.GetFileList();
    // Only keep.txt is listed: the program folder and log file are left out, and tools is kept
    // because it holds them.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Files[0]->Path, keep);
    std::map<std::wstring, Protection> leftOut;
    for (const LeftOutTarget& item : filter.LeftOut())
        leftOut[item.path] = item.reason;
    const std::map<std::wstring, Protection> expected = {{dir / L"tools\\Varnox", Protection::ProgramFolder},
                                                         {logFile, Protection::LogFile},
                                                         {dir / L"tools", Protection::HoldsProtected}};
    EXPECT_EQ(leftOut, expected);
    // One log record for each of the three left-out items.
    EXPECT_EQ(log.Count(), 3u);
}

}  // namespace
