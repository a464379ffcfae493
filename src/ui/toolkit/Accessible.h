#pragma once
// Screen readers ask a window for its accessible object (WM_GETOBJECT). A
// control that knows more than the system can tell of its window (a picture
// button the toolkit draws, a bar named by the label before it) answers with
// the system's standard object for the window, in which the name, role,
// state, description and default action the control gives replace the
// system's.
#include <windows.h>

namespace tk {

class Control;

// Answers WM_GETOBJECT for `control`'s client area when the control
// describes itself (Control::DescribeForAccessibility); `handled` stays
// false otherwise, and the window answers as it would.
LRESULT AnswerAccessibilityRequest(Control& control, WPARAM wParam, LPARAM lParam, bool& handled);

}  // namespace tk
