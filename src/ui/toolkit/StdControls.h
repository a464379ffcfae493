#pragma once
// The plain controls: panel, label, button, edit, radio button, group box, image.
#include "ui/toolkit/Control.h"
#include "ui/toolkit/Gdi.h"
#include <functional>
#include <optional>

namespace tk {

// A container without a frame ("no bevel"), painted in its colour.
class Panel : public Container {
public:
    explicit Panel(Container* parent) : Container(parent) {}

protected:
    CreateParams GetCreateParams() const override;
};

// Static text drawn by the toolkit: left, centred or right aligned, one line
// or word-wrapped, sized to its text while AutoSize holds (a word-wrapped
// one keeps its width and takes the height its lines need). A label that
// names a control (its FocusControl) shows the mnemonic its caption marks
// with an ampersand, and that mnemonic moves the focus there; every other
// label shows ampersands as they are (paths and messages).
class Label : public Control {
public:
    explicit Label(Container* parent) : Control(parent) {}
    void SetAutoSize(bool autoSize);
    bool AutoSize() const { return autoSize_; }
    void SetWordWrap(bool wordWrap);
    bool WordWrap() const { return wordWrap_; }
    void SetAlignment(TextAlignment alignment);
    TextAlignment Alignment() const { return alignment_; }
    void SetCaption(const std::wstring& caption) override;
    // The control this label names. Unless set, a label names the control
    // declared right after it when that one has no caption of its own (a
    // list, a drop-down list, an edit, a bar), as labels in dialogs do.
    void SetFocusControl(Control* control) { focusControl_ = control; }
    Control* FocusControl() const;
    // Word-wrapped and auto-sized, never lower than laid out: when its
    // height changes, the controls below it in its parent move with its
    // bottom edge, and a label on a form grows or shrinks the form with it.
    void SetPushesBelow(bool pushesBelow) { pushesBelow_ = pushesBelow; }
    // The label keeps the height it reached until ResetHeight: a line that
    // changes with every item would make its window jump otherwise.
    void SetGrowOnly(bool growOnly) { growOnly_ = growOnly; }
    void ResetHeight();

    wchar_t Mnemonic() const override;
    void MnemonicPressed() override;
    std::wstring TextOverflow() const override;
    RECT TextBoundsPx() const override;

protected:
    CreateParams GetCreateParams() const override;
    void AfterCreate() override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AdjustSize() override;
    void DpiChanged(int oldDpi, int newDpi) override;

private:
    UINT DrawFlags() const;
    SIZE TextSize() const;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool pushesBelow_ = false;
    bool growOnly_ = false;
    std::optional<int> designHeight_;   // pixels, the height laid out at creation
    Control* focusControl_ = nullptr;
    TextAlignment alignment_ = TextAlignment::Left;
};

// A push button. Clicking it sets the form's modal result (when it has one)
// and then runs OnClick; Enter presses the default button, Escape the cancel one.
class Button : public Control {
public:
    explicit Button(Container* parent);
    void SetDefault(bool isDefault);
    bool Default() const { return default_; }
    void SetCancel(bool isCancel) { cancel_ = isCancel; }
    bool Cancel() const { return cancel_; }
    void SetModalResult(int result) { modalResult_ = result; }
    int ModalResult() const { return modalResult_; }
    // Presses the button as the user would: modal result, then OnClick.
    virtual void Click();
    wchar_t Mnemonic() const override { return MnemonicIn(Caption()); }
    void MnemonicPressed() override;
    std::wstring TextOverflow() const override;
    void DoDefaultAction() override;

    std::function<void()> OnClick;

protected:
    CreateParams GetCreateParams() const override;
    void OnCommand(WORD code) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = mrNone;
};

// A one-line edit; read-only ones take the parent's colour.
class Edit : public Control {
public:
    explicit Edit(Container* parent);
    bool TakesLabel() const override { return true; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    void SetParentColor(bool parentColor) { parentColor_ = parentColor; }

    std::function<void()> OnChange;

protected:
    CreateParams GetCreateParams() const override;
    void OnCommand(WORD code) override;
    HBRUSH OnCtlColor(HDC dc) override;

private:
    bool readOnly_ = false;
    bool parentColor_ = false;
};

class RadioButton : public Control {
public:
    explicit RadioButton(Container* parent);
    void SetChecked(bool checked);
    bool Checked() const;
    wchar_t Mnemonic() const override { return MnemonicIn(Caption()); }
    void MnemonicPressed() override;
    std::wstring TextOverflow() const override;
    std::function<void()> OnClick;

protected:
    CreateParams GetCreateParams() const override;
    void AfterCreate() override;
    void OnCommand(WORD code) override;

private:
    bool checked_ = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(Container* parent);
    void SetChecked(bool checked);
    bool Checked() const;
    wchar_t Mnemonic() const override { return MnemonicIn(Caption()); }
    void MnemonicPressed() override;
    std::wstring TextOverflow() const override;
    std::function<void()> OnClick;

protected:
    CreateParams GetCreateParams() const override;
    void AfterCreate() override;
    void OnCommand(WORD code) override;

private:
    bool checked_ = false;
};

// A captioned frame holding controls; their coordinates are relative to the frame's corner.
class GroupBox : public Container {
public:
    explicit GroupBox(Container* parent) : Container(parent) {}
    void SetCaption(const std::wstring& caption) override;
    std::wstring Caption() const override { return caption_; }
    void CreateHandle() override;
    // The mnemonic of the caption moves the focus to the first control inside.
    wchar_t Mnemonic() const override { return MnemonicIn(caption_); }
    void MnemonicPressed() override;
    std::wstring TextOverflow() const override;

protected:
    CreateParams GetCreateParams() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FontChanged() override;

private:
    HWND frame_ = nullptr;
};

// A bitmap, optionally centred, optionally with its bottom-left pixel's colour transparent.
class Image : public Control {
public:
    explicit Image(Container* parent) : Control(parent) {}
    // Takes ownership of the bitmap.
    void SetBitmap(HBITMAP bitmap);
    HBITMAP Bitmap() const { return bitmap_.Get(); }
    SIZE BitmapSize() const;
    void SetCenter(bool center);
    void SetTransparent(bool transparent);
    void Paint(HDC dc);

protected:
    CreateParams GetCreateParams() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    GdiObject<HBITMAP> bitmap_;
    bool center_ = false;
    bool transparent_ = false;
};

}  // namespace tk
