// SPDX-License-Identifier: MIT
// Ownership and fonts: the same on every platform.

#include "forms/controls.h"

#include <vector>

// ---- TComponent ----

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent()
{
    // A TControl has already emptied the list in its own destructor; for other components the
    // owned ones go here.
    DestroyComponents();
    if (owner_)
        std::erase(owner_->owned_, this);
}

void TComponent::DestroyComponents()
{
    // The list is read afresh each round, since a destructor may delete a sibling, which then
    // erases itself from it.
    while (!owned_.empty()) {
        TComponent* last = owned_.back();
        owned_.pop_back();
        // With no owner, its destructor skips the erase from this list.
        last->owner_ = nullptr;
        delete last;
    }
}

// ---- TFont ----

void TFont::SetName(const String& value) { name_ = value; Changed(); }
void TFont::SetSize(int value) { size_ = value; Changed(); }
void TFont::SetColor(TColor value) { color_ = value; Changed(); }
void TFont::SetStyle(TFontStyles value) { style_ = value; Changed(); }

void TFont::Assign(const TFont& source)
{
    // Fields are set directly so that OnChange, which is not copied, runs once rather than four
    // times.
    name_ = source.name_;
    size_ = source.size_;
    color_ = source.color_;
    style_ = source.style_;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}
