// SPDX-License-Identifier: MIT
// What a screen reader reads of a window's client area: the page's own elements for the
// native controls, and for its graphic controls (TForm::AccessibleParts), which the canvas
// draws, an element each over the place it takes, with the name and description it gives.
#include "forms/peer.h"
#include "forms/web/web.h"

namespace {
EM_JS(void, SetPageParts, (int client, const char* parts), {
    page.setParts(client, UTF8ToString(parts).split(String.fromCharCode(30)).filter(p => p).map(p => {
        const f = p.split(String.fromCharCode(31));
        return f.slice(0, 4).map(Number).concat(f.slice(4));
    }));
});

// Each part as "left top width height role name description".
String Parts(const TForm& form)
{
    String parts;
    for (const TGraphicControl* graphic : form.AccessibleParts()) {
        for (int n : {graphic->Left(), graphic->Top(), graphic->Width(), graphic->Height()})
            parts += std::to_string(n) + '\x1f';
        parts += dynamic_cast<const TImage*>(graphic) ? "img" : dynamic_cast<const TLabel*>(graphic) ? "text" : "group";
        parts += '\x1f' + graphic->SpokenName() + '\x1f' + graphic->AccessibleDescription() + '\x1e';
    }
    return parts;
}
} // namespace

// Told to the page when they changed: after every drawing, which follows every move, and
// after every change of a name or a description.
void forms::web::UpdateParts(Element& client)
{
    String parts = Parts(*static_cast<const TForm*>(client.control));
    if (parts == client.parts)
        return;
    client.parts = std::move(parts);
    SetPageParts(client.id, client.parts.c_str());
}

void forms::peer::GraphicTextChanged(web::Element* client, const TGraphicControl&, bool)
{
    web::UpdateParts(*client);
}
