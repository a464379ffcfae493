/*
 * Builds and shows the summary of a file wipe, in a confirmation mode and a done mode. Execute
 * collects the caller's targets as pointers into `rows` and sets every text from keys built from
 * the mode and SelectionWord. It lays out the header around the branding picture and then shows
 * the window modally. The list holds no items of its own: for each visible cell it calls
 * LVGetData, which serves the left-out lines first and then the targets through RowTarget. `rows`
 * and `leftOutRows` are emptied before Execute returns, because the pointers are only good while
 * the caller's list lives.
 */
#include "ui/WipeListWindow.h"
#include "settings/Unicodelanguage.h"
#include "ui/SessionState.h"
#include "ui/Utils.h"
#include "ui/toolkit/Gdi.h"
#include "ui/toolkit/Scopes.h"

#include <algorithm>


namespace {

// The top panel and the picture area without a branding picture, in pixels.
constexpr int kNoPictureSize = 84;
// Space around the picture and the header, in pixels.
constexpr int kPictureMargin = 4;

}  // namespace

// Only zero tests decide: files 0 and dirs 3 give DirsSelected, files 2 and dirs 0 give
// FilesSelected, and both zero give NoTargetsSelected.
const wchar_t* SelectionWord(int64_t files, int64_t dirs)
{
    if (files == 0)
        return dirs == 0 ? L"NoTargetsSelected" : L"DirsSelected";
    return dirs == 0 ? L"FilesSelected" : L"DirsAndFilesSelected";
}

// Bounds are the design's, in pixels. Image is docked to the left of PanelTop, and LabelHeader
// fills the rest of it once LayOutHeader has run.
TFormWipeList::TFormWipeList()
{
    using namespace tk;
    SetBorderStyle(BorderStyle::Dialog);
    SetBorderIcons(0);
    SetPosition(Position::MainFormCenter);
    SetClientSize(602, 414);
    // Panels as wide as the window from the start: their children's anchors
    // keep the distances they have in this design.
    PanelTop.SetBounds(0, 0, 602, 41);
    PanelTop.SetAlign(Align::Top);
    Image.SetBounds(0, 0, 57, 41);
    Image.SetAlign(Align::Left);
    Image.SetCenter(true);
    Image.SetTransparent(true);
    LabelHeader.SetWordWrap(true);
    LabelHeader.SetAutoSize(false);
    LabelHeader.SetAnchors(akLeft | akTop | akRight);
    PanelBottom.SetBounds(0, 324, 602, 90);
    PanelBottom.SetAlign(Align::Bottom);
    LabelFooterPrefix.SetBounds(10, 6, 0, 13);
    // Above the buttons, not behind them: a label here is a window of its own.
    LabelFooter.SetBounds(168, 6, 427, 50);
    LabelFooter.SetAnchors(akAll);
    LabelFooter.SetAutoSize(false);
    LabelFooter.SetWordWrap(true);
    ButtonOK.SetBounds(439, 59, 75, 25);
    ButtonOK.SetAnchors(akRight | akBottom);
    ButtonOK.OnClick = [this] { ButtonOKClick(); };
    ButtonCancel.SetBounds(520, 59, 75, 25);
    ButtonCancel.SetAnchors(akRight | akBottom);
    ButtonCancel.SetModalResult(mrCancel);
    ButtonCancel.SetCancel(true);
    PanelAdvice.SetBounds(0, 41, 602, 40);
    PanelAdvice.SetAlign(Align::Top);
    PanelAdvice.SetVisible(false);
    LabelAdvice.SetBounds(10, 4, 585, 13);
    LabelAdvice.SetAnchors(akLeft | akTop | akRight);
    LabelAdvice.SetWordWrap(true);
    LabelAdvice.SetAutoSize(true);
    LV.SetAlign(Align::Client);
    LV.SetReadOnly(true);
    LV.SetRowSelect(true);
    // An owner-data list asks OnData for each cell it draws, so its item count is the only thing
    // Execute has to set.
    LV.SetOwnerData(true);
    // Program texts, not translated.
    LV.AddColumn(L"Name", 300);
    LV.AddColumn(L"Modified", 120);
    LV.AddColumn(L"Type", 80);
    LV.AddColumn(L"Size", 60);
    LV.OnData = [this](int row, int column, std::wstring& text, int& imageIndex) {
        LVGetData(row, column, text, imageIndex);
    };
}

// Counts and sizes come from the listed rows only, so in done mode the texts describe what was
// destroyed and not what was selected.
bool TFormWipeList::Execute(FileList& list, int32_t method, bool confirmation, const WipeListNotes& notes)
{
    UnicodeLanguage& language = Language();
    // The layout below is in pixels of the window as it exists.
    CreateHandle();
    SetFont(ToFontSpec(language.GetFont(L"Font")));

    // What is listed: everything in confirmation mode, what was destroyed when done.
    rows.clear();
    int64_t files = 0, dirs = 0;
    uint64_t size = 0;
    for (int32_t index = 0; index < list.Count(); ++index) {
        const FileInfo* target = list.At(index);
        // Done mode skips a target whose Success is zero, so it shows neither in the list nor in
        // the counts.
        if (!confirmation && !target->Success)
            continue;
        rows.push_back(target);
        if (target->IsFile) {
            ++files;
            // Only files add bytes. A folder raises `dirs` and leaves `size` unchanged.
            size += target->Size;
        } else {
            ++dirs;
        }
    }
    TextVariables variables;
    variables[L"WipeMethod"] = std::to_wstring(method);
    variables[L"FileSizeK"] = FormatSizeKB(static_cast<int64_t>(size));
    variables[L"FileSize"] = std::to_wstring(size);
    variables[L"FileCount"] = std::to_wstring(files);
    variables[L"DirCount"] = std::to_wstring(dirs);
    // A done job that failed on its one file and destroyed one folder gives files 0 and dirs 1, so
    // the word is DirsSelected.
    const std::wstring word = SelectionWord(files, dirs);
    const std::wstring mode = confirmation ? L"Confirm" : L"Done";
    // Keys are assembled as, for example, "WipeListWindow.ConfirmHeaderFilesSelected".
    LabelHeader.SetCaption(language.GetText(L"WipeListWindow." + mode + L"Header" + word, variables));
    LabelFooterPrefix.SetCaption(language.GetText(L"WipeListWindow." + mode + L"FooterPrefix"));
    LabelFooter.SetCaption(language.GetText(L"WipeListWindow." + mode + L"Footer" + word, variables));
    SetCaption(language.GetText(L"WipeListWindow." + mode + L"Title"));
    ButtonOK.SetCaption(language.GetText(L"WipeListWindow.ConfirmOK"));
    // In done mode OK is hidden and Cancel, captioned with DoneOK, is the only way out.
    ButtonOK.SetVisible(confirmation);
    ButtonCancel.SetCaption(language.GetText(confirmation ? L"WipeListWindow.ConfirmCancel" : L"WipeListWindow.DoneOK"));
    // This must follow the header's caption, because the layout measures that text.
    LayOutHeader();
    LabelAdvice.SetCaption(notes.advice);
    PanelAdvice.SetVisible(!notes.advice.empty());
    // The panel holds the advice's lines, however many the width makes of it.
    PanelAdvice.SetDockedSizePx(LabelAdvice.BoundsPx().bottom + LabelAdvice.BoundsPx().top * 2);
    // Done mode lists no left-out items.
    leftOutRows = confirmation ? notes.leftOut : std::vector<std::wstring>();
    leftOutType = language.GetText(L"WipeListWindow.LeftOutType");

    {
        tk::UpdateScope<tk::ListView> drawing(LV);
        LV.SetSmallImages(IconCache().ImageList());
        LV.SetItemCount(0);
        // Left-out lines come first: 2 left out and 5 targets give 7 rows, rows 0–1 left out and
        // 2–6 targets.
        LV.SetItemCount(static_cast<int>(leftOutRows.size() + rows.size()));
        if (!rows.empty() || !leftOutRows.empty())
            LV.MakeVisible(0);
    }

    // Only ButtonOKClick sets mrOK, so Escape or Cancel gives false.
    bool confirmed = ShowModal() == tk::mrOK;
    // The caller's list may go once this returns.
    LV.SetItemCount(0);
    rows.clear();
    leftOutRows.clear();
    // Done mode returns false whatever the button.
    return confirmation && confirmed;
}

// The panel's height is the picture's height plus the margin, or 84 without a picture. The header
// then takes what is left to the right of the picture.
void TFormWipeList::LayOutHeader()
{
    OwnedBitmap picture = LoadBrandingGraphic("Graphics/Exclamation");
    int height = kNoPictureSize;
    if (picture) {
        BITMAP info{};
        GetObjectW(picture.get(), sizeof(info), &info);
        // A 48×48 picture gives a panel 52 high and a picture column 52 wide.
        height = info.bmHeight + kPictureMargin;
        Image.SetDockedSizePx(info.bmWidth + kPictureMargin);
        // After release the OwnedBitmap no longer holds the handle; it is passed to Image.
        Image.SetBitmap(picture.release());
    } else {
        Image.SetDockedSizePx(kNoPictureSize);
        Image.SetBitmap(nullptr);
    }
    PanelTop.SetDockedSizePx(height);
    // Realign applies the new docked sizes, so that the bounds read next are current.
    Realign();
    RECT image{Image.BoundsPx()};
    RECT panel{};
    GetClientRect(PanelTop.Handle(), &panel);
    RECT header;
    header.left = image.right + kPictureMargin;
    header.top = kPictureMargin;
    // On a panel narrower than the picture, the width is held at zero rather than made negative.
    header.right = std::max<LONG>(header.left, panel.right - kPictureMargin);
    // The panel is as high as the picture, or as the header's lines where they need more.
    std::wstring text = LabelHeader.Caption();
    SIZE lines = tk::MeasureText(LabelHeader.FontHandle(), text, header.right - header.left, DT_WORDBREAK | DT_NOPREFIX);
    // With a panel 52 high and a header measuring 60, 60 + 8 = 68 exceeds 52, so the panel grows
    // to 68 and its client rectangle is read again.
    if (lines.cy + 2 * kPictureMargin > height) {
        PanelTop.SetDockedSizePx(lines.cy + 2 * kPictureMargin);
        Realign();
        GetClientRect(PanelTop.Handle(), &panel);
    }
    header.bottom = std::max<LONG>(header.top, panel.bottom - kPictureMargin);
    LabelHeader.SetBoundsPx(header);
}

// Without a second confirmation OK closes with mrOK. With one, Yes gives mrOK and any other answer
// mrCancel, so the window closes either way.
void TFormWipeList::ButtonOKClick()
{
    if (!SecondConfirmationWanted()) {
        SetModalResult(tk::mrOK);
        return;
    }
    int answer = Language().MessageDialog(Language().GetText(L"WipeListWindow.SecondConfirmation"),
                                          MessageDialogType::Warning, DialogButton::Yes | DialogButton::No, Color());
    SetModalResult(answer == ModalResult::Yes ? tk::mrOK : tk::mrCancel);
}

void TFormWipeList::DoShow()
{
    tk::Form::DoShow();
    // Enter and a stray click on the default control must not start a wipe.
    ButtonCancel.SetFocus();
}

// With 2 left-out lines, row 1 gives null, row 3 gives rows[1], and row 7 with five targets gives
// null.
const FileInfo* TFormWipeList::RowTarget(int row) const
{
    if (row < 0 || static_cast<size_t>(row) < leftOutRows.size())
        return nullptr;
    size_t index = static_cast<size_t>(row) - leftOutRows.size();
    return index < rows.size() ? rows[index] : nullptr;
}

// A left-out line fills only the Name and Type columns; its Modified and Size columns stay empty.
void TFormWipeList::LVGetData(int row, int column, std::wstring& text, int& imageIndex) const
{
    if (row >= 0 && static_cast<size_t>(row) < leftOutRows.size()) {
        if (column == 0)
            text = leftOutRows[static_cast<size_t>(row)];
        else if (column == 2)
            text = leftOutType;
        return;
    }
    const FileInfo* target = RowTarget(row);
    if (!target)
        return;
    switch (column) {
    case 0:
        text = target->Path;
        imageIndex = target->IconIndex;
        break;
    case 1: {
        const FILETIME& time = target->LastWriteTime;
        // A zero FILETIME is shown as an empty cell rather than as a date.
        if (time.dwLowDateTime != 0 || time.dwHighDateTime != 0)
            text = FormatFileTime(time);
        break;
    }
    case 2:
        text = target->TypeName;
        break;
    case 3:
        // A size of zero is left blank.
        if (target->Size != 0)
            text = FormatSizeKB(static_cast<int64_t>(target->Size));
        break;
    }
}
