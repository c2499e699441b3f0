// SPDX-License-Identifier: MIT
// What every test driver reads alike: where a graphic control stands, whether it shows and
// what it says, from what the layer draws (TForm::PaintClient); the drivers answer for the
// native controls (forms/driver.h).

#include "forms/driver.h"

#include <algorithm>

namespace forms::testing {

const TGraphicControl* Graphic(const TControl* control) { return dynamic_cast<const TGraphicControl*>(control); }

Bounds ShownBounds(const TControl* control)
{
    if (Graphic(control))
        return {control->Left(), control->Top(), control->Width(), control->Height()};
    return native::ShownBounds(control);
}

bool Showing(const TControl* control)
{
    if (Graphic(control))
        return control->Visible() && control->Parent() && Showing(control->Parent());
    return native::Showing(control);
}

bool ShowsWithWindow(const TControl* control)
{
    return Graphic(control) ? control->Visible() : native::ShowsWithWindow(control);
}

bool PlacedOn(const TControl* control, const TForm* form)
{
    if (const TGraphicControl* graphic = Graphic(control)) {
        const std::vector<TGraphicControl*> drawn = form->Graphics();
        return std::find(drawn.begin(), drawn.end(), graphic) != drawn.end();
    }
    return native::PlacedOn(control, form);
}

String ShownText(const TControl* control)
{
    if (auto* label = dynamic_cast<const TLabel*>(control))
        return label->DisplayedText();
    return native::ShownText(control);
}

// Graphic controls are drawn in the order they were made, below every native control.
bool DrawnAbove(const TControl* upper, const TControl* lower)
{
    if (upper->Parent() != lower->Parent())
        return false;
    const TGraphicControl *graphicUp = Graphic(upper), *graphicDown = Graphic(lower);
    if (graphicUp && graphicDown)
        return graphicDown->MadeBefore(*graphicUp);
    if (graphicUp || graphicDown)
        return graphicDown;
    return native::StackedAbove(upper, lower);
}

} // namespace forms::testing
