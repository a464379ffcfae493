#pragma once
// What tests check on every form in every state (the window tour):
// - every text shows whole: each label, button, check box, radio button,
//   group box caption and picture button caption that shows is measured in
//   its own font against the room its control gives it, and the place the
//   text takes must lie inside its parent and clear of the controls beside it,
//   and each status bar panel is as wide as its text;
// - every control a user reaches by a caption answers to a mnemonic of its
//   own: each button, check box, radio button, captioned group box and each
//   label whose control takes the focus, no two showing ones the same.
#include "ui/toolkit/Control.h"
#include <string>
#include <vector>

namespace tk {

class Form;

struct Finding {
    const Control* control;
    std::wstring problem;
};

std::vector<Finding> FindCutTexts(const Form& form);
std::vector<Finding> FindMnemonicFaults(const Form& form);
// A control as a person finds it on the screen: its kind, its text and its place.
std::wstring DescribeControl(const Control& control);

}  // namespace tk
