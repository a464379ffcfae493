/*
 * Reports what is wrong with a form for a reader: cut or covered texts, and captions without their
 * own mnemonic. FindCutTexts walks the showing controls depth-first and checks each for
 * overflowing text, text reaching past its parent's client area, and text lying under a showing
 * sibling. FindMnemonicFaults gathers the caption-reached controls in the same tree order and
 * compares their letters. Both describe the controls they report through DescribeControl.
 */
#include "ui/toolkit/FormCheck.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/FrameControls.h"
#include "ui/toolkit/InputControls.h"
#include "ui/toolkit/ListView.h"
#include "ui/toolkit/PictureButton.h"
#include "ui/toolkit/StdControls.h"
#include "ui/toolkit/TreeView.h"

namespace tk {

namespace {

// A control counts as showing only when it and every ancestor are visible and it has a window, so
// hiding a panel hides everything inside it.
bool Showing(const Control& control)
{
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

// Gives the origin, then the size: left 10, top 20, right 110, bottom 40 reads "(10, 20) 100 x
// 20".
std::wstring Rect(const RECT& rect)
{
    return L"(" + std::to_wstring(rect.left) + L", " + std::to_wstring(rect.top) + L") " +
           std::to_wstring(rect.right - rect.left) + L" x " + std::to_wstring(rect.bottom - rect.top);
}

// Where a sibling lies: a label only where its text is.
RECT Footprint(const Control& control)
{
    // The qualified call skips any override, so non-labels take the Control base's TextBoundsPx.
    if (dynamic_cast<const Label*>(&control) != nullptr)
        return control.TextBoundsPx();
    return control.Control::TextBoundsPx();
}

void Check(const Control& control, std::vector<Finding>& found)
{
    // A status bar is not among the text kinds, so it is tested here for overflow alone, with no
    // bounds or sibling tests.
    if (dynamic_cast<const StatusBar*>(&control) != nullptr) {
        if (std::wstring overflow = control.TextOverflow(); !overflow.empty())
            found.push_back({&control, overflow});
        return;
    }
    if (!ShowsText(control) || control.Caption().empty())
        return;
    std::wstring overflow = control.TextOverflow();
    if (!overflow.empty())
        found.push_back({&control, overflow});
    RECT text = control.TextBoundsPx();
    RECT parent{};
    GetClientRect(GetParent(control.Handle()), &parent);
    if (text.left < parent.left || text.top < parent.top || text.right > parent.right || text.bottom > parent.bottom)
        found.push_back({&control, L"its text at " + Rect(text) + L" reaches past its parent's client area " + Rect(parent)});
    // One finding for each overlapping sibling; two overlapping captioned labels each report the
    // other.
    for (const Control* sibling : control.Parent()->Controls()) {
        if (sibling == &control || !Showing(*sibling))
            continue;
        RECT other = Footprint(*sibling), common{};
        if (IntersectRect(&common, &text, &other))
            found.push_back({&control, L"its text at " + Rect(text) + L" lies under " + DescribeControl(*sibling)});
    }
}

void Walk(const Container& container, std::vector<Finding>& found)
{
    // Depth-first: a container is checked before its children, and a hidden container's subtree is
    // skipped.
    for (const Control* control : container.Controls()) {
        if (!Showing(*control))
            continue;
        Check(*control, found);
        if (auto* inner = dynamic_cast<const Container*>(control))
            Walk(*inner, found);
    }
}

// Whether a user reaches the control by its caption: then it needs a mnemonic.
bool ReachedByCaption(const Control& control)
{
    // A label counts, whatever its caption, only when its focus control exists and is a tab stop;
    // the other kinds need a non-empty caption.
    if (auto* label = dynamic_cast<const Label*>(&control)) {
        const Control* target = label->FocusControl();
        return target != nullptr && target->TabStop();
    }
    return !control.Caption().empty() &&
           (dynamic_cast<const Button*>(&control) != nullptr || dynamic_cast<const CheckBox*>(&control) != nullptr ||
            dynamic_cast<const RadioButton*>(&control) != nullptr ||
            dynamic_cast<const GroupBox*>(&control) != nullptr);
}

void CollectMnemonics(const Container& container, std::vector<const Control*>& controls)
{
    for (const Control* control : container.Controls()) {
        if (!Showing(*control))
            continue;
        if (ReachedByCaption(*control))
            controls.push_back(control);
        if (auto* inner = dynamic_cast<const Container*>(control))
            CollectMnemonics(*inner, controls);
    }
}

const wchar_t* Kind(const Control& control)
{
    // PictureButton is tested before Button so that a picture button which is also a Button still
    // gets its own name; Container comes last.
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

std::vector<Finding> FindCutTexts(const Form& form)
{
    std::vector<Finding> found;
    // A form without a window gives no findings.
    if (form.Handle() != nullptr)
        Walk(form, found);
    return found;
}

std::vector<Finding> FindMnemonicFaults(const Form& form)
{
    std::vector<Finding> found;
    std::vector<const Control*> controls;
    // Showing requires a window, so a form without one yields nothing here either.
    CollectMnemonics(form, controls);
    for (size_t index = 0; index < controls.size(); ++index) {
        const Control& control = *controls[index];
        wchar_t letter = control.Mnemonic();
        // Zero means the caption names no letter; the control gets this finding and is kept out of
        // the duplicate comparison.
        if (letter == 0) {
            found.push_back({&control, L"it answers to no mnemonic"});
            continue;
        }
        // Each pair is compared once and reported on the earlier control: three controls sharing a
        // letter give the pairs (0,1), (0,2) and (1,2).
        for (size_t other = index + 1; other < controls.size(); ++other) {
            if (controls[other]->Mnemonic() == letter)
                found.push_back({&control, std::wstring(L"its mnemonic ") + letter + L" is also that of " +
                                               DescribeControl(*controls[other])});
        }
    }
    return found;
}

std::wstring DescribeControl(const Control& control)
{
    std::wstring text = control.Caption();
    // Caps the text at 60 characters: 57 kept plus three dots.
    if (text.size() > 60)
        text = text.substr(0, 57) + L"...";
    std::wstring description = Kind(control);
    // The caption is quoted only for kinds that show their text, so an edit's contents never
    // appear.
    if (!text.empty() && ShowsText(control))
        description += L" \"" + text + L"\"";
    // The place comes from the base Control::TextBoundsPx, the same rectangle Footprint uses for
    // non-labels.
    return description + L" at " + Rect(control.Control::TextBoundsPx());
}

}  // namespace tk
