// SPDX-License-Identifier: MIT
// The native controls as the page's own elements: a button, a text box, and the grid's table;
// and the timers.
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/web/web.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

using forms::web::Element;

// ---- Conversions shared by the backend ----

namespace forms::web {

String TakeString(char* text)
{
    String taken = text ? text : "";
    std::free(text);
    return taken;
}

// The windows keep the classic standard system colours on any page.
String ColorCss(TColor color)
{
    if (uint32_t(color) >> 24 == 0x80) {
        switch (color) {
        case clBtnFace: return "#c0c0c0";
        case clWindow: return "#ffffff";
        case clWindowText: return "#000000";
        case clBtnShadow: return "#808080";
        case clBtnHighlight: return "#ffffff";
        default: return "#000000";
        }
    }
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
    return css;
}

// Sizes are points at 96 pixels to the inch. The windows were laid out for Arial and MS Sans
// Serif; Liberation Sans has Arial's metrics. The page has no Symbol font: labels map its
// encoding to Unicode (drawing.cpp) and draw it in a face that has those characters.
String FontCss(const TFont& font)
{
    String css;
    if (font.Style() & fsItalic)
        css += "italic ";
    if (font.Style() & fsBold)
        css += "bold ";
    css += std::to_string(std::lround(font.Size() * 96.0 / 72.0)) + "px ";
    const String faces = "\"Liberation Sans\", Arimo, Arial, sans-serif";
    if (font.Name() == "Symbol" || font.Name() == "Arial" || font.Name() == "MS Sans Serif")
        css += faces;
    else
        css += "\"" + font.Name() + "\", " + faces;
    return css;
}

} // namespace forms::web

namespace {

EM_JS(int, NewNode, (int kind), { return page.newControl(kind); });
EM_JS(void, DestroyNode, (int id), { page.destroy(id); });
EM_JS(void, SetNodeParent, (int id, int client), { page.setParent(id, client); });
EM_JS(void, SetNodeBounds, (int id, int left, int top, int width, int height),
      { page.setBounds(id, left, top, width, height); });
EM_JS(void, SetNodeVisible, (int id, bool visible), { page.setVisible(id, visible); });
EM_JS(void, SetNodeEnabled, (int id, bool enabled), { page.setEnabled(id, enabled); });
EM_JS(void, SetNodeFont, (int id, const char* font, const char* colour),
      { page.setFont(id, UTF8ToString(font), UTF8ToString(colour)); });
EM_JS(void, SetNodeText, (int id, const char* text), { page.setText(id, UTF8ToString(text)); });
EM_JS(char*, NodeText, (int id), {
    const text = page.boxText(id);
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
EM_JS(int, NodeCaret, (int id), { return page.caret(id); });
EM_JS(void, KeepNodeText, (int id, const char* text, int caret), { page.keepText(id, UTF8ToString(text), caret); });
EM_JS(void, SetNodeTabOrder, (const int* ids, int count),
      { page.setTabOrder(Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + count))); });
EM_JS(void, FocusNode, (int id), { page.setFocus(id); });
EM_JS(void, SetNodeAccessible, (int id, bool name, const char* text), { page.setAccessible(id, name, UTF8ToString(text)); });
EM_JS(void, SetNodeGlyph, (int id, int image, int width, int height), { page.setGlyph(id, image, width, height); });
EM_JS(int, NodeAutoHeight, (int id), { return page.autoHeight(id); });
// A running timer: what it calls, and when.
struct Running {
    TTimer* timer;
    uint32_t interval;
    uint32_t due; // the page's clock (TickCount) at its next period
};

std::map<uintptr_t, Running>& Timers()
{
    static std::map<uintptr_t, Running> timers;
    return timers;
}

// The characters of the text a box may hold, composed (NFC).
std::u32string Kept(const String& text)
{
    std::u32string kept = forms::peer::Composed(forms::FromUtf8(text));
    std::erase_if(kept, [](char32_t c) { return !AnsiPrintable(c); });
    return kept;
}

int Utf16Length(const std::u32string& text)
{
    return int(text.size() + std::count_if(text.begin(), text.end(), [](char32_t c) { return c > 0xFFFF; }));
}

} // namespace

namespace forms::web {

// As a desktop's timer messages, after what is queued and drawn: a call for each period that
// has come, in the order they came, however late the browser woke the page (it runs a hidden
// page's timers at most once a second, or a minute). Each period starts where the last one
// ended, so a count of the calls keeps the clock's time.
bool CallDueTimers()
{
    const uint32_t now = peer::TickCount();
    bool called = false;
    for (;;) {
        // Looked for anew after each call, which may stop or start timers.
        auto first = Timers().end();
        for (auto it = Timers().begin(); it != Timers().end(); ++it)
            if (int32_t(now - it->second.due) >= 0
                && (first == Timers().end() || int32_t(it->second.due - first->second.due) < 0))
                first = it;
        if (first == Timers().end())
            return called;
        first->second.due += first->second.interval;
        TTimer* timer = first->second.timer;
        Application->Dispatch([timer] {
            if (timer->OnTimer)
                timer->OnTimer(timer);
        });
        called = true;
    }
}

uint32_t UntilNextTimer()
{
    const uint32_t now = peer::TickCount();
    uint32_t until = UINT32_MAX;
    for (const auto& [id, running] : Timers())
        until = std::min(until, int32_t(running.due - now) > 0 ? running.due - now : 0u);
    return until;
}

// The box holds only what the program can store as it is shown: the text composed, of that the
// characters AnsiPrintable allows, and no more of them than its limit. The limit counts
// composed characters, a letter with its combining mark as one; what was just put in before
// the caret loses its end when the text is too long.
void KeepTyped(Element& box)
{
    const String text = TakeString(NodeText(box.id));
    std::u32string all = FromUtf8(text);
    // The caret, in the page's UTF-16 units, as a count of characters before it.
    const int caretUnits = NodeCaret(box.id);
    size_t before = 0;
    for (int units = 0; before < all.size() && units < caretUnits; ++before)
        units += all[before] > 0xFFFF ? 2 : 1;
    std::u32string kept = Kept(text);
    size_t caret = std::min(Kept(ToUtf8(all.substr(0, before))).size(), kept.size());
    const size_t limit = size_t(box.maxLength);
    if (limit && kept.size() > limit) {
        const size_t excess = kept.size() - limit;
        const size_t from = caret >= excess ? caret - excess : 0;
        kept.erase(from, excess);
        caret = from;
    }
    KeepNodeText(box.id, ToUtf8(kept).c_str(), Utf16Length(kept.substr(0, caret)));
}

} // namespace forms::web

// ---- Controls ----

namespace forms::peer {

Element* NewControl(TControl& control, Kind kind)
{
    const Element::Type type = kind == Kind::Button ? Element::Button : kind == Kind::Edit ? Element::Edit : Element::Grid;
    Element* element = web::NewElement(type, NewNode(int(kind)), &control);
    SetFont(element, *control.Font());
    return element;
}

void DestroyControl(Element* control)
{
    DestroyNode(control->id);
    if (control->type == Element::Form) {
        web::ForgetPending(control->client);
        web::DeleteElement(control->client);
    }
    web::DeleteElement(control);
}

void SetParent(Element* control, Element* window) { SetNodeParent(control->id, window ? window->id : 0); }

void SetBounds(Element* control, int left, int top, int width, int height)
{
    SetNodeBounds(control->id, left, top, width, height);
}

void SetVisible(Element* control, bool visible) { SetNodeVisible(control->id, visible); }

void SetEnabled(Element* control, bool enabled) { SetNodeEnabled(control->id, enabled); }

void SetFont(Element* control, const TFont& font)
{
    SetNodeFont(control->id, web::FontCss(font).c_str(), web::ColorCss(font.Color()).c_str());
}

// The page draws its elements anew itself; the grid shows its cells as they are now.
void Invalidate(Element* control)
{
    if (control->type == Element::Grid)
        CellChanged(control, -1, -1);
}

void SetText(Element* control, const String& text) { SetNodeText(control->id, text.c_str()); }

String BoxText(Element* edit) { return web::TakeString(NodeText(edit->id)); }

void SetTabOrder(const std::vector<Element*>& chain)
{
    std::vector<int> ids;
    for (Element* control : chain)
        ids.push_back(control->id);
    SetNodeTabOrder(ids.data(), int(ids.size()));
}

void SetFocus(Element* control) { FocusNode(control->id); }

void SetAccessibleText(Element* control, bool name, const String& text)
{
    SetNodeAccessible(control->id, name, text.c_str());
}

// ---- Buttons and boxes ----

void SetGlyph(Element* button, const TPicture& glyph)
{
    SetNodeGlyph(button->id, web::ImageOf(glyph), glyph.Width(), glyph.Height());
}

void SetMaxLength(Element* edit, int length) { edit->maxLength = length; }

int AutoHeight(Element* edit) { return NodeAutoHeight(edit->id); }

// ---- Timers ----

// The message loop calls it when its period has come (web::CallDueTimers).
uintptr_t StartTimer(TTimer& timer, uint32_t interval)
{
    static uintptr_t started = 0;
    const uintptr_t id = ++started;
    Timers()[id] = {&timer, interval, TickCount() + interval};
    return id;
}

void StopTimer(uintptr_t timer) { Timers().erase(timer); }

} // namespace forms::peer
