/*
 * Answers a window's WM_GETOBJECT for its client area with a COM object that wraps the system's
 * standard accessible object. AnswerAccessibilityRequest first asks the control to describe
 * itself, then creates the standard object, wraps it in ControlAccessible and hands the wrapper to
 * the system through LresultFromObject. For the window itself (CHILDID_SELF), the wrapper returns
 * the name, description, role, state, default action and Alt shortcut that the control supplies.
 * For children, or where the control gives nothing, it forwards the call to the standard object.
 * The wrapper holds one reference to the standard object and deletes itself when its own count
 * reaches zero.
 */
#include "ui/toolkit/Accessible.h"
#include "ui/toolkit/Control.h"

#include <oleacc.h>

namespace tk {

namespace {

// A child VARIANT names the window itself only as a VT_I4 holding CHILDID_SELF; any other id or
// type is answered by the system's object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The new BSTR belongs to the caller; E_OUTOFMEMORY when the allocation fails.
HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The system's object for the window, with what the control says of itself
// put in front. The control is looked up at every call: a screen reader may
// keep the object longer than the control lives, and then hears the system's answers.
class ControlAccessible final : public IAccessible {
public:
    // Takes over the reference that CreateStdAccessibleObject handed out, and the destructor
    // releases it, so the standard object lives exactly as long as the wrapper.
    ControlAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
    ~ControlAccessible() { standard_->Release(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // Only IUnknown, IDispatch and IAccessible are answered, all by the same pointer; any
        // other interface the standard object offers is not exposed through the wrapper.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count changes atomically, so AddRef and Release called from different threads cannot
    // lose an update.
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The local count is returned, never a member, because the object may already be deleted
        // when the last reference goes.
        LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: the system's object answers.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override
    {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }

    // IAccessible: the control's facts where it has them.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // The control's name is used only when the call is about the window itself, the control
        // still exists and describes itself, and the name is non-empty; otherwise the system's
        // name stands.
        AccessibleFacts facts;
        if (IsSelf(child) && Describe(facts) && !facts.name.empty())
            return ReturnText(facts.name, name);
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        AccessibleFacts facts;
        if (IsSelf(child) && Describe(facts) && !facts.description.empty())
            return ReturnText(facts.description, description);
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        AccessibleFacts facts;
        // A role of 0 means the control sets none, so the system's role stands.
        if (IsSelf(child) && Describe(facts) && facts.role != 0) {
            // The out pointer is checked only on this path; on the forwarded path the system's
            // object does its own checking.
            if (role == nullptr)
                return E_POINTER;
            role->vt = VT_I4;
            role->lVal = facts.role;
            return S_OK;
        }
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        AccessibleFacts facts;
        // The control's state is used only when ownState is set, because 0 is itself a valid state
        // value and cannot mean "none".
        if (IsSelf(child) && Describe(facts) && facts.ownState) {
            if (state == nullptr)
                return E_POINTER;
            state->vt = VT_I4;
            state->lVal = facts.state;
            return S_OK;
        }
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        Control* control = Control::FromHandle(window_);
        // The letter comes from Control::Mnemonic and not from the described facts, so a control
        // whose mnemonic is S reports "Alt+S" even when it describes nothing else at this call.
        wchar_t letter = control != nullptr && IsSelf(child) ? control->Mnemonic() : 0;
        if (letter != 0)
            return ReturnText(std::wstring(L"Alt+") + letter, shortcut);
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        AccessibleFacts facts;
        if (IsSelf(child) && Describe(facts) && !facts.defaultAction.empty())
            return ReturnText(facts.defaultAction, action);
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        AccessibleFacts facts;
        Control* control = Control::FromHandle(window_);
        // The action runs only when the control still exists and names a default action, which
        // matches what get_accDefaultAction reported; S_OK is returned without any result from
        // DoDefaultAction.
        if (IsSelf(child) && control != nullptr && Describe(facts) && !facts.defaultAction.empty()) {
            control->DoDefaultAction();
            return S_OK;
        }
        return standard_->accDoDefaultAction(child);
    }

    // Tree navigation, location, focus, selection, value, help, hit testing and the setters are
    // the system's answers unchanged.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        return standard_->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    // The control is looked up by handle at each call; once the control is destroyed FromHandle
    // finds nothing, and every query falls back to the system's object.
    bool Describe(AccessibleFacts& facts) const
    {
        Control* control = Control::FromHandle(window_);
        return control != nullptr && control->DescribeForAccessibility(facts);
    }

    // The creator's reference; AnswerAccessibilityRequest releases it once LresultFromObject has
    // taken its own.
    LONG references_ = 1;
    HWND window_;
    IAccessible* standard_;
};

}  // namespace

LRESULT AnswerAccessibilityRequest(Control& control, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    AccessibleFacts facts;
    // Only the client object is replaced; other object ids, a control without a window, or one
    // with nothing to say get the window's own handling. lParam is cast to LONG because the object
    // ids are negative 32-bit values carried in a wider LPARAM.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || control.Handle() == nullptr ||
        !control.DescribeForAccessibility(facts))
        return 0;
    IAccessible* standard = nullptr;
    // If the standard object cannot be made, nothing is wrapped and the window answers by itself.
    if (FAILED(CreateStdAccessibleObject(control.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) ||
        standard == nullptr)
        return 0;
    auto* object = new ControlAccessible(control.Handle(), standard);
    // LresultFromObject takes the client's reference. Releasing the creator's reference next
    // leaves the object alive exactly as long as the client holds it, or frees it at once if the
    // marshalling failed.
    LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    // A negative answer is an error: the window then answers as it would.
    handled = result > 0;
    return handled ? result : 0;
}

}  // namespace tk
