#include "ui/VolumeWipeWindow.h"

#include "log/Log.h"
#include "settings/Unicodelanguage.h"
#include "targets/Fileinfo.h"

namespace {

// Where the drive's lines begin, below the bar, and the room they have in
// the design (the window shrinks to what they take).
constexpr int kDriveInfoTop = 70;
constexpr int kDriveInfoRoom = 96;
constexpr int kLineGap = 6;
constexpr int kDesignHeight = 185;

}  // namespace

TFormVolumeWipe::TFormVolumeWipe(uint8_t targetType, const wchar_t* logKey, WipeIo& io, JobSystem& jobSystem)
    : TFormWipe(io, jobSystem), targetType(targetType), logKey(logKey)
{
    ButtonStart.OnClick = [this] { ButtonStartClick(); };
    using namespace tk;
    SetClientSize(712, kDesignHeight + kDriveInfoRoom);
    // Below the bar, everything moves down by the room of the drive's lines.
    for (Control* control : std::initializer_list<Control*>{&LabelWipeMethod, &CBWipeMethod, &LabelWipePasses,
                                                             &TBWipePasses, &LabelWipePassesCount, &ButtonStart,
                                                             &ButtonPauseResume, &ButtonCancel, &ButtonSaveReport,
                                                             &ButtonClose})
        control->SetTop(control->Top() + kDriveInfoRoom);
    for (Label* label : {&LabelDriveInfo, &LabelAdvice}) {
        label->SetBounds(8, kDriveInfoTop, 696, 13);
        label->SetAnchors(akLeft | akTop | akRight);
        label->SetWordWrap(true);
        label->SetAutoSize(true);
    }
}

TFormVolumeWipe::~TFormVolumeWipe()
{
    // The job borrows the target list.
    DiscardJob();
}

void TFormVolumeWipe::Execute(const std::wstring& root, int32_t method, int32_t rounds)
{
    RootPath = root;
    PrepareJob(WipeWindowState::Ready, method, rounds);
    ShowDriveFacts();
    UpdateHeader();
    UpdateProgress();
    targetList.reset();
    ShowModal();
    // The job went with the window's closing; its list goes now.
    targetList.reset();
}

void TFormVolumeWipe::ButtonStartClick()
{
    if (state != WipeWindowState::Ready || SelectedMethod() < 0 || Refuses(RootPath))
        return;
    std::wstring question = WindowText(L"Confirmation", MakeVariables());
    if (Language().MessageDialog(question, MessageDialogType::Warning, DialogButton::Yes | DialogButton::No,
                                 Color()) != ModalResult::Yes)
        return;
    targetList = std::make_unique<FileList>();
    targetList->AddCopy(FileInfo(RootPath));
    StartJob(targetType, *targetList);
}

void TFormVolumeWipe::ShowDriveFacts()
{
    drive = ReadDriveFacts(*Guards.volumes, RootPath);
    std::wstring advice = drive.solidState ? SolidStateAdvice({RootPath}) : std::wstring();
    // The labels measure their lines in the window's font.
    CreateHandle();
    LabelDriveInfo.SetCaption(DriveInfoText(drive));
    LabelAdvice.SetCaption(advice);
    LabelAdvice.SetVisible(!advice.empty());
    int bottom = kDriveInfoTop + LabelDriveInfo.Height();
    if (!advice.empty()) {
        LabelAdvice.SetTop(bottom + kLineGap);
        bottom = LabelAdvice.Top() + LabelAdvice.Height();
    }
    // The controls below keep their distance to the window's bottom edge.
    SetClientSize(712, kDesignHeight + bottom + kLineGap - kDriveInfoTop);
}

bool TFormVolumeWipe::Refuses(const std::wstring& root)
{
    // A free-space job never touches a file, so it may run on any volume.
    if (targetType != TargetVolume)
        return false;
    ProtectedTargets targets(*Guards.volumes, Guards.ownFiles());
    std::wstring cause;
    VolumeRefusal refusal = targets.RefuseVolume(root, cause);
    if (refusal == VolumeRefusal::None)
        return false;
    TextVariables variables = MakeVariables();
    variables[L"RootPath"] = root;
    variables[L"Cause"] = cause;
    const std::wstring key = WindowKey(VolumeRefusalSuffix(refusal));
    AppLog().Add(LogCategory::Error, root, key, variables);
    Language().MessageDialog(Language().GetText(key, variables), MessageDialogType::Error, DialogButton::OK, Color());
    return true;
}

TextVariables TFormVolumeWipe::MakeVariables() const
{
    TextVariables variables;
    variables[L"WipeMethod"] = std::to_wstring(SelectedMethod());
    variables[L"RootPath"] = RootPath;
    if (state == WipeWindowState::Running || state == WipeWindowState::Suspended ||
        state == WipeWindowState::Finished)
        AddStateVariables(variables, stateData);
    return variables;
}

std::wstring TFormVolumeWipe::StateSuffix() const
{
    switch (state) {
    case WipeWindowState::Running:
        return L"Wiping";
    case WipeWindowState::Suspended:
        return L"Suspended";
    case WipeWindowState::Finished: {
        // Never "completed" for a volume the engine did not report wiped.
        const FileInfo* target = targetList ? targetList->At(0) : nullptr;
        bool cancelled = stateData.State == StateCancelled;
        bool errors = JobHadErrors() || (!cancelled && (!target || !target->Success));
        if (cancelled)
            return errors ? L"CancelledWithErrors" : L"Cancelled";
        return errors ? L"CompletedWithErrors" : L"Completed";
    }
    default:
        return L"Ready";
    }
}

int TFormVolumeWipe::BarPosition() const
{
    const int64_t current = stateData.TargetWrite.Current + stateData.TargetRead.Current;
    const int64_t total = stateData.TargetWrite.Total + stateData.TargetRead.Total;
    switch (state) {
    case WipeWindowState::Running:
    case WipeWindowState::Suspended:
        return BarPercent(current, total, false);
    case WipeWindowState::Finished: {
        // Free space: what was overwritten of what was free, never full for
        // nothing written.
        if (targetType == TargetFreeSpace)
            return stateData.FailedCount > 0 ? 0 : CoveragePercent(stateData.Coverage);
        // Full only for a volume the engine reported wiped; otherwise what was written.
        const FileInfo* target = targetList ? targetList->At(0) : nullptr;
        return BarPercent(current, total, JobComplete() && target && target->Success);
    }
    default:
        return 0;
    }
}

void TFormVolumeWipe::UpdateHeader()
{
    LabelHeader.SetCaption(WindowText(L"Header" + StateSuffix(), MakeVariables()));
    PBFileProgress.SetPosition(BarPosition());
}

void TFormVolumeWipe::UpdateProgress()
{
    LabelProgress.SetCaption(WindowText(L"Progress" + StateSuffix(), MakeVariables()));
}

void TFormVolumeWipe::OnTargetDeleted(int32_t index)
{
    // Only a volume the engine left marked as wiped is logged as wiped.
    const FileInfo* target = targetList ? targetList->At(index) : nullptr;
    if (!target || !target->Success)
        return;
    RecordJobEvent(LogCategory::Info, target->Path, logKey,
                   {{L"WipeMethod", std::to_wstring(JobMethod())}, {L"RoundCount", std::to_wstring(JobRounds())}});
}
