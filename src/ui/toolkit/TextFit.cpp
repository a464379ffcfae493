/*
 * Finds text that a form shows but a user could not read in full, and names controls in the
 * resulting reports. FindCutTexts walks the form's shown controls depth first. For each control
 * that shows a non-empty caption, Check collects three kinds of report: the control's own overflow
 * report, text that reaches past the parent's client area, and overlap with a shown sibling.
 * DescribeControl turns a control into its kind, its caption and its position for those messages.
 */
#include "ui/toolkit/TextFit.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/FrameControls.h"
#include "ui/toolkit/InputControls.h"
#include "ui/toolkit/ListView.h"
#include "ui/toolkit/PictureButton.h"
#include "ui/toolkit/StdControls.h"
#include "ui/toolkit/TreeView.h"

namespace tk {

namespace {

bool Showing(const Control& control)
{
    // Goes by each control's own Visible flag up the parent chain, not by the window's state, and
    // then still needs a window to exist.
    for (const Control* shown = &control; shown != nullptr; shown = shown->Parent()) {
        if (!shown->Visible())
            return false;
    }
    return control.Handle() != nullptr;
}

// The controls whose text the form shows for a reader.
bool ShowsText(const Control& control)
{
    return dynamic_cast<const Label*>(&control) != nullptr || dynamic_cast<const Button*>(&control) != nullptr ||
           dynamic_cast<const CheckBox*>(&control) != nullptr ||
           dynamic_cast<const RadioButton*>(&control) != nullptr || dynamic_cast<const GroupBox*>(&control) != nullptr;
}

std::wstring Rect(const RECT& rect)
{
    // Position, then size: a rectangle from (10, 20) to (110, 50) reads "(10, 20) 100 x 30".
    return L"(" + std::to_wstring(rect.left) + L", " + std::to_wstring(rect.top) + L") " +
           std::to_wstring(rect.right - rect.left) + L" x " + std::to_wstring(rect.bottom - rect.top);
}

// Where a sibling lies: a label only where its text is.
RECT Footprint(const Control& control)
{
    if (dynamic_cast<const Label*>(&control) != nullptr)
        return control.TextBoundsPx();
    // The qualified call skips the overrides, so every other control counts by the base rectangle;
    // only a label counts by where its text lies.
    return control.Control::TextBoundsPx();
}

void Check(const Control& control, std::vector<CutText>& found)
{
    if (!ShowsText(control) || control.Caption().empty())
        return;
    std::wstring overflow = control.TextOverflow();
    if (!overflow.empty())
        found.push_back({&control, overflow});
    RECT text = control.TextBoundsPx();
    RECT parent{};
    // Both rectangles are compared as they stand; the client rectangle's corner is (0, 0).
    GetClientRect(GetParent(control.Handle()), &parent);
    if (text.left < parent.left || text.top < parent.top || text.right > parent.right || text.bottom > parent.bottom)
        found.push_back({&control, L"its text at " + Rect(text) + L" reaches past its parent's client area " + Rect(parent)});
    // Every shown sibling counts, whether it shows text or not. Two overlapping labels are
    // reported once from each side, because a label's footprint and text bounds are the same
    // rectangle.
    for (const Control* sibling : control.Parent()->Controls()) {
        if (sibling == &control || !Showing(*sibling))
            continue;
        RECT other = Footprint(*sibling), common{};
        if (IntersectRect(&common, &text, &other))
            found.push_back({&control, L"its text at " + Rect(text) + L" lies under " + DescribeControl(*sibling)});
    }
}

void Walk(const Container& container, std::vector<CutText>& found)
{
    for (const Control* control : container.Controls()) {
        // A hidden control is skipped together with everything inside it.
        if (!Showing(*control))
            continue;
        Check(*control, found);
        // A container is checked itself, since a group box has a caption, before its contents are.
        if (auto* inner = dynamic_cast<const Container*>(control))
            Walk(*inner, found);
    }
}

const wchar_t* Kind(const Control& control)
{
    // The first matching class wins, so a derived class must come before its base; Container comes
    // last among them because GroupBox and Panel derive from it.
    if (dynamic_cast<const PictureButton*>(&control)) return L"picture button";
    if (dynamic_cast<const Button*>(&control)) return L"button";
    if (dynamic_cast<const CheckBox*>(&control)) return L"check box";
    if (dynamic_cast<const RadioButton*>(&control)) return L"radio button";
    if (dynamic_cast<const GroupBox*>(&control)) return L"group box";
    if (dynamic_cast<const Label*>(&control)) return L"label";
    if (dynamic_cast<const Edit*>(&control)) return L"edit";
    if (dynamic_cast<const ComboBox*>(&control)) return L"drop-down list";
    if (dynamic_cast<const TrackBar*>(&control)) return L"track bar";
    if (dynamic_cast<const ProgressBar*>(&control)) return L"progress bar";
    if (dynamic_cast<const ListView*>(&control)) return L"list";
    if (dynamic_cast<const TreeView*>(&control)) return L"tree";
    if (dynamic_cast<const Image*>(&control)) return L"picture";
    if (dynamic_cast<const StatusBar*>(&control)) return L"status bar";
    if (dynamic_cast<const Container*>(&control)) return L"panel";
    return L"control";
}

}  // namespace

std::vector<CutText> FindCutTexts(const Form& form)
{
    std::vector<CutText> found;
    if (form.Handle() != nullptr)
        Walk(form, found);
    return found;
}

std::wstring DescribeControl(const Control& control)
{
    std::wstring text = control.Caption();
    // A caption over 60 characters keeps its first 57 and gains "...", 60 characters in all.
    if (text.size() > 60)
        text = text.substr(0, 57) + L"...";
    std::wstring description = Kind(control);
    // The caption is quoted only for the kinds that show one.
    if (!text.empty() && ShowsText(control))
        description += L" \"" + text + L"\"";
    return description + L" at " + Rect(control.Control::TextBoundsPx());
}

}  // namespace tk
