// SPDX-License-Identifier: MIT
// What the controls keep and pass on, the same on every backend; each backend shows it
// (ApplyBounds, Refresh, FontChanged, Update).
#include "forms/controls.h"

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TControl::SetLeft(int value) { left_ = value; ApplyBounds(); }

void TControl::SetTop(int value) { top_ = value; ApplyBounds(); }

void TControl::SetWidth(int value) { width_ = value; ApplyBounds(); }

void TControl::SetHeight(int value) { height_ = value; ApplyBounds(); }

void TControl::SetAccessibleName(const String& value)
{
    accessibleName_ = value;
    AccessibleTextChanged(true);
}

void TControl::SetAccessibleDescription(const String& value)
{
    accessibleDescription_ = value;
    AccessibleTextChanged(false);
}

void TPicture::Assign(const TPicture* source)
{
    data_ = source ? source->data_ : nullptr;
    if (OnChange)
        OnChange();
}

void TLabel::SetCaption(const String& value)
{
    caption_ = value;
    Refresh();
    NameFocusControl();
}

void TLabel::SetFocusControl(TControl* value)
{
    focusControl_ = value;
    NameFocusControl();
}

// Only a new name: a screen reader hears of every one.
void TLabel::NameFocusControl()
{
    if (focusControl_ && focusControl_->AccessibleName() != DisplayedText())
        focusControl_->SetAccessibleName(DisplayedText());
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    Refresh();
}

void TLabel::SetWordWrap(bool value)
{
    wordWrap_ = value;
    Refresh();
}

void TLabel::FontChanged()
{
    TControl::FontChanged();
    Refresh();
    NameFocusControl(); // the Symbol font changes what the text says
}

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TEdit::SetAutoSize(bool value)
{
    autoSize_ = value;
    FontChanged();
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    Update();
}
