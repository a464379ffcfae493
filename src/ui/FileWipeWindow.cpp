/*
 * Runs a file wipe dialog in stages. Execute creates the protecting filter and the list builder,
 * queues every selected path and shows the window modally. A timer polls the builder every 100 ms
 * and moves the state from Building to Ready, or straight to Finished when nothing was found.
 * Start passes the builder's list to the wipe list window for confirmation before the job runs on
 * that same list. Texts come from language keys built from the state's word. The job's callbacks
 * log each destroyed target, and the list is shown again when the job ends.
 */
#include "ui/FileWipeWindow.h"

#include "log/Log.h"
#include "settings/Unicodelanguage.h"
#include "ui/Forms.h"
#include "ui/Utils.h"
#include "ui/WipeListWindow.h"

namespace {

constexpr UINT kScanPollMilliseconds = 100;

// The word that stands in for a newer one in language files that lack it.
const wchar_t* OlderWord(const std::wstring& word)
{
    if (word == L"ReadyWithErrors")
        return L"Ready";
    if (word == L"CancelledWithErrors")
        return L"CompletedWithErrors";
    if (word == L"Cancelled")
        return L"Completed";
    if (word == L"CompletedWithWarnings")
        return L"Completed";
    if (word == L"CancelledWithWarnings")
        return L"Cancelled";
    return L"";
}

}  // namespace

TFormFileWipe::TFormFileWipe(WipeIo& io, JobSystem& jobSystem, ScanFileSystem* scanFileSystem)
    : TFormWipe(io, jobSystem), scanFileSystem(scanFileSystem)
{
    using namespace tk;
    SetClientSize(712, 195);
    LabelOverallProgressPrefix.SetBounds(8, 72, 0, 13);
    PBOverallProgress.SetBounds(129, 69, 575, 17);
    PBOverallProgress.SetAnchors(akLeft | akTop | akRight);
    PBOverallProgress.SetRange(0, 100);
    LabelWipeMethod.SetTop(94);
    CBWipeMethod.SetTop(92);
    LabelWipePasses.SetTop(127);
    LabelWipePassesCount.SetTop(127);
    TBWipePasses.SetTop(119);
    for (Button* button : {&ButtonStart, &ButtonPauseResume, &ButtonCancel, &ButtonClose, &ButtonSaveReport})
        button->SetTop(163);
    ButtonClose.SetLeft(628);
    ButtonSaveReport.SetLeft(502);
    ButtonStart.OnClick = [this] { ButtonStartClick(); };
    // The interval is set here, but the timer runs only while Execute shows the window.
    Timer1.SetInterval(kScanPollMilliseconds);
    Timer1.OnTimer = [this] { Timer1Timer(); };
}

TFormFileWipe::~TFormFileWipe()
{
    // The timer stops first, so no poll reaches a builder or job that is being torn down.
    Timer1.SetEnabled(false);
    // The job borrows the builder's list.
    DiscardJob();
}

// Null outside Execute, so every text and callback below has to handle a missing list.
FileList* TFormFileWipe::TargetList() const
{
    return fileListBuilder ? &fileListBuilder->GetFileList() : nullptr;
}

int32_t TFormFileWipe::ScanFailures() const
{
    return fileListBuilder ? fileListBuilder->ScanFailureCount() : 0;
}

void TFormFileWipe::Execute(int32_t method, int32_t rounds)
{
    // The scan starts at once.
    targetFilter = std::make_unique<ProtectedTargetFilter>(*Guards.volumes, Guards.ownFiles(), AppLog());
    // The filter is passed as a raw pointer; the builder's thread calls it until the builder is
    // destroyed.
    fileListBuilder = std::make_unique<FileListBuilder>(nullptr, scanFileSystem, targetFilter.get());
    for (const std::wstring& path : Selection)
        fileListBuilder->AddPath(path);
    PrepareJob(WipeWindowState::Building, method, rounds);
    UpdateHeader();
    UpdateProgress();
    Timer1.SetEnabled(true);
    ShowModal();
    Timer1.SetEnabled(false);
    // The job went with the window's closing; the builder ends its scan and frees the list.
    fileListBuilder.reset();
    // The filter goes after the builder, whose thread may still call LeaveOut until its destructor
    // has waited for it.
    targetFilter.reset();
}

void TFormFileWipe::Timer1Timer()
{
    // Completion matters only while Building. An empty result goes straight to Finished, so Start
    // never becomes usable for it, and the timer stops once the scan has ended.
    if (fileListBuilder && state == WipeWindowState::Building && fileListBuilder->IsComplete()) {
        state = fileListBuilder->GetFileList().Count() > 0 ? WipeWindowState::Ready : WipeWindowState::Finished;
        Timer1.SetEnabled(false);
    }
    UpdateHeader();
    UpdateProgress();
    UpdateButtons();
}

void TFormFileWipe::ButtonStartClick()
{
    TFormWipeList* wipeList = Forms().WipeList;
    // Clicks outside Ready, without a chosen method or without the list window are ignored. A
    // declined confirmation leaves the window in Ready.
    if (state != WipeWindowState::Ready || SelectedMethod() < 0 || !fileListBuilder || !wipeList)
        return;
    FileList& list = fileListBuilder->GetFileList();
    if (!wipeList->Execute(list, SelectedMethod(), true, ListNotes(true)))
        return;
    StartJob(TargetFiles, list);
}

void TFormFileWipe::UpdateTexts()
{
    TFormWipe::UpdateTexts();
    LabelOverallProgressPrefix.SetCaption(WindowText(L"OverallProgressPrefix"));
}

TextVariables TFormFileWipe::MakeVariables() const
{
    TextVariables variables;
    const FileList* list = TargetList();
    variables[L"WipeMethod"] = std::to_wstring(SelectedMethod());
    // Without a list all counts are zero.
    variables[L"FileCount"] = std::to_wstring(list ? list->Files.size() : 0);
    variables[L"DirCount"] = std::to_wstring(list ? list->Directories.size() : 0);
    variables[L"FileSize"] = std::to_wstring(list ? list->TotalSize : 0);
    variables[L"FileSizeK"] = FormatSizeKB(list ? static_cast<int64_t>(list->TotalSize) : 0);
    variables[L"ScanFailureCount"] = std::to_wstring(ScanFailures());
    bool jobState = state == WipeWindowState::Running || state == WipeWindowState::Suspended ||
                    state == WipeWindowState::Finished;
    // Job variables appear only once a job exists and the list is not empty. TargetName is set
    // only when At finds the current index.
    if (jobState && list && list->Count() > 0) {
        AddStateVariables(variables, stateData);
        if (const FileInfo* target = list->At(stateData.TargetIndex))
            variables[L"TargetName"] = target->Path;
    }
    return variables;
}

std::wstring TFormFileWipe::StateKey(const std::wstring& part) const
{
    const FileList* list = TargetList();
    bool empty = !list || list->Count() == 0;
    std::wstring word;
    switch (state) {
    case WipeWindowState::Building:
        word = empty ? L"BuildingNoTargets" : L"Building";
        break;
    case WipeWindowState::Ready:
        // Selected items the scan could not read are not in the list.
        word = ScanFailures() > 0 ? L"ReadyWithErrors" : L"Ready";
        break;
    case WipeWindowState::Running:
        word = stateData.State == StateDeleting ? L"Deleting" : L"Wiping";
        break;
    case WipeWindowState::Suspended:
        word = L"Suspended";
        break;
    case WipeWindowState::Finished: {
        // Scan failures count as errors, and errors take precedence over warnings. E.g. a
        // cancelled job with two warnings and no errors gives "HeaderCancelledWithWarnings", with
        // "HeaderCancelled" as the fallback.
        bool errors = JobHadErrors() || ScanFailures() > 0;
        // Warnings: destroyed, but what the file system may keep elsewhere is in the log.
        const wchar_t* ending = errors ? L"WithErrors" : stateData.WarningCount > 0 ? L"WithWarnings" : L"";
        if (empty)
            word = L"CompletedNoTargets";
        else
            word = (stateData.State == StateCancelled ? L"Cancelled" : L"Completed") + std::wstring(ending);
        break;
    }
    }
    return WindowKey(part + word, part + OlderWord(word));
}

void TFormFileWipe::UpdateHeader()
{
    const FileList* list = TargetList();
    int fileBar = 0, overallBar = 0;
    const int64_t overallCurrent = stateData.TotalWrite.Current + stateData.TotalRead.Current;
    const int64_t overallTotal = stateData.TotalWrite.Total + stateData.TotalRead.Total;
    // Both bars count read and written bytes together; in Building and Ready both stay at zero.
    if (state == WipeWindowState::Running || state == WipeWindowState::Suspended) {
        fileBar = BarPercent(stateData.TargetWrite.Current + stateData.TargetRead.Current,
                             stateData.TargetWrite.Total + stateData.TargetRead.Total, false);
        overallBar = BarPercent(overallCurrent, overallTotal, false);
    } else if (state == WipeWindowState::Finished && list && list->Count() > 0) {
        // Full when every target was destroyed; otherwise what was written
        // (a cancelled job shows how far it got, one that wrote nothing is empty).
        overallBar = BarPercent(overallCurrent, overallTotal, JobComplete());
    }
    PBFileProgress.SetPosition(fileBar);
    PBOverallProgress.SetPosition(overallBar);
    LabelHeader.SetCaption(Language().GetText(StateKey(L"Header"), MakeVariables()));
}

void TFormFileWipe::UpdateProgress()
{
    LabelProgress.SetCaption(Language().GetText(StateKey(L"Progress"), MakeVariables()));
}

void TFormFileWipe::OnFinished(const WipeStateData& data)
{
    TFormWipe::OnFinished(data);
    FileList* list = TargetList();
    // Skipped while the window is discarding its job, i.e. during closing, or when there is no
    // list to show.
    if (Discarding() || !list || !Forms().WipeList)
        return;
    // Shown from within the job's report, so this window shows the final texts behind it.
    Forms().WipeList->Execute(*list, JobMethod(), false, ListNotes(false));
}

void TFormFileWipe::OnTargetDeleted(int32_t index)
{
    const FileList* list = TargetList();
    const FileInfo* target = list ? list->At(index) : nullptr;
    // Never a record of a target the job does not count as destroyed.
    if (!target || !target->Success)
        return;
    // Files are logged with the method and round count used; folders only as deleted.
    if (target->IsFile)
        RecordJobEvent(LogCategory::Info, target->Path, L"Log.FileWiped",
                       {{L"WipeMethod", std::to_wstring(JobMethod())}, {L"RoundCount", std::to_wstring(JobRounds())}});
    else
        RecordJobEvent(LogCategory::Info, target->Path, L"Log.DirDeleted");
}

std::vector<LeftOutTarget> TFormFileWipe::LeftOutItems() const
{
    return targetFilter ? targetFilter->LeftOut() : std::vector<LeftOutTarget>();
}

WipeListNotes TFormFileWipe::ListNotes(bool withLeftOut) const
{
    WipeListNotes notes;
    if (!targetFilter)
        return notes;
    std::vector<std::wstring> solidState;
    for (const ProtectedTargets::Volume& volume : targetFilter->SelectionVolumes()) {
        StorageFacts storage;
        // The GUID path is preferred for the storage query, but the advice names the volume by its
        // mount point.
        const std::wstring& device = volume.guidPath.empty() ? volume.mountPoint : volume.guidPath;
        if (Guards.volumes->Storage(device, storage) && IsSolidState(storage))
            solidState.push_back(volume.mountPoint);
    }
    notes.advice = SolidStateAdvice(solidState);
    if (withLeftOut) {
        // The reason's log key is reused as a language key for the reason's text.
        for (const LeftOutTarget& item : targetFilter->LeftOut())
            notes.leftOut.push_back(Language().GetText(
                L"WipeListWindow.LeftOut",
                {{L"Path", item.path}, {L"Reason", Language().GetText(LeftOutLogKey(item.reason))}}));
    }
    return notes;
}
