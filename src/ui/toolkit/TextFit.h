#pragma once
// Whether a form shows every text whole: each label, button, check box,
// radio button, group box caption and picture button caption that shows is
// measured in its own font against the room its control gives it, and the
// place the text takes must lie inside its parent and clear of the controls
// beside it. Tests walk every window through its states with this.
#include "ui/toolkit/Control.h"
#include <string>
#include <vector>

namespace tk {

class Form;

struct CutText {
    const Control* control;
    std::wstring problem;   // what does not fit, in pixels
};

std::vector<CutText> FindCutTexts(const Form& form);
// A control as a person finds it on the screen: its kind, its text and its place.
std::wstring DescribeControl(const Control& control);

}  // namespace tk
