#pragma once
// The system's on-screen keyboard as a text field sees it while it is open: the text it holds, its
// selection and its state. The desktop has none (a field's handle is null there); a phone host, or a
// test, hands one to the field it opens for.

#include <string>

namespace velmo::platform::ui2d {

enum class SoftKeyboardStatus { Visible, Done, Canceled, LostFocus };

class ISoftKeyboard {
public:
    virtual ~ISoftKeyboard() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool CanGetSelection() const = 0;
    virtual bool CanSetSelection() const = 0;
    // Start and length, in characters.
    virtual int SelectionStart() const = 0;
    virtual int SelectionLength() const = 0;
    virtual void SetSelection(int start, int length) = 0;
    virtual SoftKeyboardStatus Status() const = 0;
};

}  // namespace velmo::platform::ui2d
