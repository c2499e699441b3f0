// SPDX-License-Identifier: MIT
// Windows as frames in the page, each with its caption bar and a client area whose canvas the
// graphic controls are drawn on; and their menus.
#include "forms/peer.h"
#include "forms/web/web.h"

using forms::web::Command;
using forms::web::Element;

// ---- Windows ----

namespace {

EM_JS(int, NewFrame, (bool sizeable), { return page.newForm(sizeable); });
EM_JS(int, ClientWidthOf, (int id), { return parseInt(page.nodes[id + 1].style.width) || 0; });
EM_JS(int, ClientHeightOf, (int id), { return parseInt(page.nodes[id + 1].style.height) || 0; });
EM_JS(void, SetFrameClientSize, (int id, int width, int height), { page.setClientSize(id, width, height); });
EM_JS(void, MoveFrame, (int id, int left, int top), { page.moveForm(id, left, top); });
EM_JS(void, SetFrameColour, (int id, const char* colour), { page.nodes[id + 1].style.background = UTF8ToString(colour); });
EM_JS(void, SetFrameIcon, (int id, int image, int width, int height), {
    page.showImage(page.nodes[id].querySelector(".icon"), image, width, height);
});
EM_JS(void, SetFrameMenu, (int id, int bar), { page.setMenu(id, bar); });
EM_JS(void, ShowFrame, (int id, bool visible), { page.showForm(id, visible); });
EM_JS(bool, FrameActive, (int id), { return page.active() === page.nodes[id]; });

} // namespace

namespace forms::peer {

Element* NewForm(TForm& form, TBorderStyle style, bool, Element*& client)
{
    const int id = NewFrame(style == bsSizeable);
    Element* frame = web::NewElement(Element::Form, id, &form);
    frame->client = web::NewElement(Element::Client, id + 1, &form);
    frame->client->client = frame;
    client = frame->client;
    return frame;
}

Size ClientSize(Element* form) { return {ClientWidthOf(form->id), ClientHeightOf(form->id)}; }

// The canvas is cleared when its size changes, and drawn anew.
void SetClientSize(Element* form, int width, int height)
{
    const Size old = ClientSize(form);
    if (old.width == width && old.height == height)
        return;
    SetFrameClientSize(form->id, width, height);
    InvalidateArea(form->client, {0, 0, width, height});
}

void MoveForm(Element* form, int left, int top) { MoveFrame(form->id, left, top); }

void SetColor(Element* form, TColor color)
{
    SetFrameColour(form->id, web::ColorCss(color).c_str());
    const Size size = ClientSize(form);
    InvalidateArea(form->client, {0, 0, size.width, size.height});
}

// The caption bar's icon, at 16 pixels: the picture scaled, from its twin on a screen with more
// pixels to the page's.
void SetIcon(Element* form, const TPicture* icon)
{
    SetFrameIcon(form->id, icon ? web::ImageOf(*icon) : 0, icon ? 16 : 0, icon ? 16 : 0);
}

void SetMenu(Element* form, Element* bar) { SetFrameMenu(form->id, bar ? bar->id : 0); }

// The page keeps a window above the one it stays with by showing it last; it is active.
void ShowForm(Element* form, bool visible, Element*) { ShowFrame(form->id, visible); }

bool Active(Element* form) { return FrameActive(form->id); }

} // namespace forms::peer

// ---- Menus ----

namespace {

EM_JS(int, NewPageMenu, (bool bar), { return page.newMenu(bar); });
EM_JS(int, NewPageCommand, (), { return page.newCommand(); });
EM_JS(void, AppendPageItem, (int menu, int command, int opens, const char* caption, const char* shortcut, int code), {
    page.appendItem(menu, command, opens, UTF8ToString(caption), UTF8ToString(shortcut), code);
});
EM_JS(void, ChangePageItem,
      (int menu, int position, int command, int opens, const char* caption, const char* shortcut, int code), {
    page.changeItem(menu, position, command, opens, UTF8ToString(caption), UTF8ToString(shortcut), code);
});
EM_JS(void, DestroyPageMenu, (int id), { page.destroy(id); });

// How a menu shows a shortcut ("Alt+F4"); empty for one a page cannot have.
String ShortCutText(uint16_t shortCut)
{
    const int vk = shortCut & 0xFF;
    String key;
    if (vk >= VK_F1 && vk <= VK_F1 + 11)
        key = "F" + std::to_string(vk - VK_F1 + 1);
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = String(1, char(vk));
    if (key.empty())
        return key;
    String text;
    if (shortCut & 0x4000)
        text += "Ctrl+";
    if (shortCut & 0x2000)
        text += "Shift+";
    if (shortCut & scAlt)
        text += "Alt+";
    return text + key;
}

} // namespace

namespace forms::peer {

Element* NewMenuBar() { return web::NewElement(Element::MenuBar, NewPageMenu(true), nullptr); }

Element* NewMenu() { return web::NewElement(Element::Menu, NewPageMenu(false), nullptr); }

void DestroyMenu(Element* menu, bool)
{
    DestroyPageMenu(menu->id);
    web::DeleteElement(menu);
}

Command* NewCommand(TMenuItem& item)
{
    auto* command = new Command{NewPageCommand(), item};
    web::RegisterCommand(command);
    return command;
}

void DestroyCommand(Command* command)
{
    web::UnregisterCommand(command);
    delete command;
}

void AppendItem(Element* menu, Command* command, Element* opens, const String& caption, uint16_t shortCut)
{
    const String shortcut = ShortCutText(shortCut);
    AppendPageItem(menu->id, command->id, opens ? opens->id : 0, caption.c_str(), shortcut.c_str(),
                   shortcut.empty() ? 0 : shortCut);
}

void ChangeItem(Element* menu, int position, Command* command, Element* opens, const String& caption, uint16_t shortCut)
{
    const String shortcut = ShortCutText(shortCut);
    ChangePageItem(menu->id, position, command->id, opens ? opens->id : 0, caption.c_str(), shortcut.c_str(),
                   shortcut.empty() ? 0 : shortCut);
}

} // namespace forms::peer
