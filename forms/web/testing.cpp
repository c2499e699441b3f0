// SPDX-License-Identifier: MIT
// The test driver in the page: the browser's own events dispatched on the page's elements,
// which go to the program through the page's queue as a player's do, and the elements read
// directly. What the screen shows is asked of the browser running the tests
// (tests/web/run.py) through a binding it gives the page.
#include "forms/driver.h"

#include "forms/codepage.h"

#include "forms/peer.h"
#include "forms/web/web.h"

#include <algorithm>
#include <cmath>

namespace forms::testing {

namespace {

// The element may be null, which ShownFont tests for. Id reads through the same handle, so it
// needs a control that has one.
web::Element* Node(const TControl* control) { return control->Handle(); }
int Id(const TControl* control) { return control->Handle()->id; }

// A dispatched event sets off none of the browser's own follow-ups: a press made this way yields
// no click and moves no focus. So the whole sequence is sent in the order a real press gives it,
// with the focus moved by hand between press and release. The point is the element's middle: left
// 100 and width 80 give clientX 140.
EM_JS(void, PointerClick, (int id), {
    const node = page.nodes[id];
    if (node.disabled) // a greyed control takes no click
        return;
    const r = node.getBoundingClientRect();
    const at = {bubbles: true, cancelable: true, composed: true, button: 0, clientX: r.left + r.width / 2,
                clientY: r.top + r.height / 2};
    node.dispatchEvent(new PointerEvent("pointerdown", Object.assign({pointerId: 1, isPrimary: true}, at)));
    node.dispatchEvent(new MouseEvent("mousedown", at));
    node.focus({preventScroll: true});
    node.dispatchEvent(new PointerEvent("pointerup", Object.assign({pointerId: 1, isPrimary: true}, at)));
    node.dispatchEvent(new MouseEvent("mouseup", at));
    node.dispatchEvent(new MouseEvent("click", at));
});

// What stands at the point of the client area: the last shown control there, or the area.
EM_JS(int, ControlAt, (int client, int x, int y), {
    const controls = Array.from(page.nodes[client].querySelectorAll(":scope > .control")).reverse();
    for (const node of controls) {
        // Places are read from the inline styles, where parseInt drops the "px". The far edges are
        // outside: a control at left 10 and 20 wide takes x from 10 to 29. The list was reversed,
        // so where two overlap the later sibling is found first.
        const left = parseInt(node.style.left), top = parseInt(node.style.top);
        if (node.style.display !== "none" && x >= left && y >= top && x < left + parseInt(node.style.width)
            && y < top + parseInt(node.style.height))
            return Number(node.dataset.id);
    }
    return 0;
});

// Takes F1 to F12, Enter, Tab, letters and digits, and throws for another code. F keys count from
// 0x6F, so 0x70 is "F1" and 0x7B is "F12". The events go to the focused element inside the node
// where there is one, so a key sent to a form reaches the control that has the focus.
EM_JS(void, KeyPress, (int id, int vk, bool alt), {
    let key, code;
    if (vk >= 0x70 && vk <= 0x7B)
        key = code = "F" + (vk - 0x6F);
    else if (vk === 0x0D)
        key = code = "Enter";
    else if (vk === 0x09)
        key = code = "Tab";
    else if (vk >= 0x41 && vk <= 0x5A) {
        // The key is the character typed without Shift, the code the place on the keyboard: 0x41
        // gives "a" and "KeyA".
        key = String.fromCharCode(vk).toLowerCase();
        code = "Key" + String.fromCharCode(vk);
    } else if (vk >= 0x30 && vk <= 0x39) {
        // 0x35 gives the key "5" and the code "Digit5".
        key = String.fromCharCode(vk);
        code = "Digit" + key;
    } else
        throw new Error("PressKey: no key for the code " + vk);
    const node = page.nodes[id];
    const target = node.contains(document.activeElement) ? document.activeElement : node;
    const init = {key, code, altKey: alt, bubbles: true, cancelable: true, composed: true};
    target.dispatchEvent(new KeyboardEvent("keydown", init));
    target.dispatchEvent(new KeyboardEvent("keyup", init));
});

// Puts the character where the selection is and leaves the caret after it. A change made by
// setRangeText fires no event, so the input event is sent by hand; without it no listener would
// hear of the typing. No key events are sent.
EM_JS(void, TypeCharacter, (int id, const char* character), {
    const node = page.nodes[id];
    const text = UTF8ToString(character);
    node.focus({preventScroll: true});
    node.setRangeText(text, node.selectionStart, node.selectionEnd, "end");
    node.dispatchEvent(new InputEvent("input", {inputType: "insertText", data: text, bubbles: true}));
});

// The browser inserts nothing for a paste event made by a script, so the text gets into the box
// only through a listener that reads clipboardData.
EM_JS(void, PasteText, (int id, const char* text), {
    const node = page.nodes[id];
    node.focus({preventScroll: true});
    const data = new DataTransfer();
    data.setData("text/plain", UTF8ToString(text));
    node.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
});

// Queues an event of the program directly, with no page event before it; callers follow with
// Deliver to have it handled.
EM_JS(void, PostEvent, (int kind, int a), { page.post(kind, a); });
// One crossing to the page for the many single numbers the readers below ask for, chosen by what;
// truths come back as 1 or 0. A number not listed gives 0, so a new case needs its number added
// here and at its caller.
EM_JS(int, NodeNumber, (int id, int what), {
    const node = page.nodes[id], s = node.style;
    switch (what) {
    // "12px" gives 12; a style not set parses to NaN, which becomes 0.
    case 0: return parseInt(s.left) || 0;
    case 1: return parseInt(s.top) || 0;
    case 2: return parseInt(s.width) || 0;
    case 3: return parseInt(s.height) || 0;
    // Takes the ancestors into account: a control in a hidden window is not visible here, while
    // case 5 looks at its own display style alone.
    case 4: return node.isConnected && node.checkVisibility() ? 1 : 0;
    case 5: return s.display !== "none" ? 1 : 0;
    // The number of the element it stands in, 0 when the parent has none or there is no parent;
    // StackedAbove and PlacedOn rely on the 0.
    case 6: return node.parentNode && node.parentNode.dataset.id ? Number(node.parentNode.dataset.id) : 0;
    // The place among the siblings, counted from 0, or -1 for an element out of the page.
    case 7: return node.parentNode ? Array.prototype.indexOf.call(node.parentNode.children, node) : -1;
    case 8: return node.disabled ? 0 : 1;
    case 9: return parseInt(getComputedStyle(node).fontSize);
    // Computed weights are numbers: 400 is normal and 700 is bold, so 600 parts the two.
    case 10: return Number(getComputedStyle(node).fontWeight) >= 600 ? 1 : 0;
    // A control counts as focused when the document's focus is on it or when its window remembers
    // it as the focused one, so a window that is not active still has an answer.
    case 11: {
        const frame = node.classList.contains("frame") ? node : node.closest(".frame");
        return frame && (document.activeElement === node || frame.focused === node) ? 1 : 0;
    }
    // framePlace gives the four numbers together; 12 to 15 pick the entries 0 to 3.
    case 12: case 13: case 14: case 15: return page.framePlace(id)[what - 12];
    }
    return 0;
});
// Packs the computed colour as 0xRRGGBB, the form RgbOf gives, so the two can be compared:
// "rgb(18, 52, 86)" becomes 0x123456. A colour with no numbers in it gives 0, black.
EM_JS(int, CssColour, (int id, bool background), {
    const node = page.nodes[id];
    const colour = getComputedStyle(node)[background ? "backgroundColor" : "color"];
    const m = colour.match(/[0-9]+/g) || [0, 0, 0]; // "rgb(r, g, b)"
    return Number(m[0]) << 16 | Number(m[1]) << 8 | Number(m[2]);
});
// A window's text is its title, a button's its label and an edit's its value; another element
// gives an empty text. The size is counted in UTF-8 bytes with one for the closing NUL, and the
// copy is made on the program's heap, to be handed to web::TakeString.
EM_JS(char*, DisplayedText, (int id), {
    const node = page.nodes[id];
    const text = node.classList.contains("frame") ? node.querySelector(".title").textContent
               : node.classList.contains("button") ? node.querySelector(".text").textContent
               : node.classList.contains("edit") ? node.value : "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// With an index below 0, the captions on the bar; otherwise the items of the menu that the bar's
// item of that index opens. They are joined by newlines, which Lines splits again, with a tab
// before a shortcut: "Exit\tAlt+F4". A missing bar, an index past the end or an item that opens
// nothing gives an empty text.
EM_JS(char*, MenuTexts, (int frame, int index), {
    const bar = page.nodes[frame].querySelector(":scope > .menubar");
    let texts = [];
    if (bar) {
        // The :scope selectors keep to direct children; without them the items of the opened menus
        // would be counted as items of the bar.
        const items = Array.from(bar.querySelectorAll(":scope > .slot > .item"));
        if (index < 0)
            texts = items.map(item => item.querySelector(".label").textContent);
        else if (index < items.length && items[index].nextElementSibling)
            texts = Array.from(items[index].nextElementSibling.querySelectorAll(":scope > .item")).map(item => {
                const shortcut = item.querySelector(".shortcut");
                return item.querySelector(".label").textContent + (shortcut ? "\t" + shortcut.textContent : "");
            });
    }
    const text = texts.join("\n");
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// Measured from the client area's corner, so a bar above it has a negative top: a bar at 30 over a
// client area at 50 gives -20. The client area is the node numbered one after its frame. A window
// without a bar gives 0 for each number.
EM_JS(int, MenuBarNumber, (int frame, int what), {
    const node = page.nodes[frame], bar = node.querySelector(":scope > .menubar"), client = page.nodes[frame + 1];
    if (!bar)
        return 0;
    const b = bar.getBoundingClientRect(), c = client.getBoundingClientRect();
    return [b.left - c.left, b.top - c.top, b.width, b.height][what];
});
// One bit for each answer: 1 is set whatever the window has, 2 minimise, 4 maximise, 8 close, and
// 16 repeats the minimise answer. A window with a close button alone gives 1 + 8 = 9.
// ShownTitleBar unpacks these, so the two change together.
EM_JS(int, TitleBarParts, (int frame), {
    const node = page.nodes[frame], has = name => node.querySelector(".caption ." + name) ? 1 : 0;
    return 1 | has("minimise") << 1 | has("maximise") << 2 | has("close") << 3 | has("minimise") << 4;
});
// The size asked for is the whole frame's, but the page sets the client area's, so the border and
// caption are measured first and taken off. With a frame of 310 by 240 around a client area of 300
// by 200, asking for 410 by 340 gives a client area of 400 by 300.
EM_JS(void, PlaceFrame, (int frame, int left, int top, int width, int height), {
    const node = page.nodes[frame], client = page.nodes[frame + 1];
    const decoration = [node.offsetWidth - client.offsetWidth, node.offsetHeight - client.offsetHeight];
    node.style.left = left + "px";
    node.style.top = top + "px";
    page.setClientSize(frame, width - decoration[0], height - decoration[1]);
    page.post(6);
});
EM_JS(bool, FrameResizable, (int frame), { return page.nodes[frame].classList.contains("sizeable"); });
// SetIcon passes a width of 0 for no icon and 16 for one, so the width tells them apart.
EM_JS(bool, FrameHasIcon, (int frame), { return page.nodes[frame].querySelector(".icon").width > 0; });
EM_JS(void, MaximiseFrame, (int frame, bool on), { page.maximise(page.nodes[frame], on); });
// Counts how often the hidden attribute appears on the frame. An old value of null means the
// attribute was absent before, so showing the window again, which takes it away, is not counted.
// The list starts with a null entry, so watch numbers begin at 1.
EM_JS(int, WatchHides, (int frame), {
    const node = page.nodes[frame];
    const watch = {hides: 0, observer: new MutationObserver(records => {
        for (const r of records)
            if (r.oldValue === null) // hidden now, shown before
                ++watch.hides;
    })};
    watch.observer.observe(node, {attributes: true, attributeFilter: ["hidden"], attributeOldValue: true});
    page.watches = page.watches || [null];
    page.watches.push(watch);
    return page.watches.length - 1;
});
// The observer's callback runs only once the running script has ended, so records may still be
// waiting. They are taken and counted here; a record taken no longer reaches the callback, so none
// counts twice.
EM_JS(int, Hides, (int watch), {
    const w = page.watches[watch];
    for (const r of w.observer.takeRecords())
        if (r.oldValue === null)
            ++w.hides;
    return w.hides;
});
// The slot is emptied rather than removed, so the numbers of the other watches still point at
// theirs.
EM_JS(void, Unwatch, (int watch), { page.watches[watch].observer.disconnect(); page.watches[watch] = null; });

// The screen's pixels in a rectangle of the page, as the browser running the tests captures
// them, 0xRRGGBB row by row into rgb.
EM_ASYNC_JS(int, CaptureScreen, (int left, int top, int width, int height, uint32_t* rgb), {
    return page.answer(async () => {
        const png = await new Promise(resolve => {
            const id = (page.shots = (page.shots || 0) + 1);
            (page.shotWaiting = page.shotWaiting || {})[id] = resolve;
            formsDriver(JSON.stringify({what: "screenshot", id, left, top, width, height}));
        });
        const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(png), c => c.charCodeAt(0))]));
        const canvas = new OffscreenCanvas(width, height);
        const c = canvas.getContext("2d");
        c.drawImage(bitmap, 0, 0);
        const data = c.getImageData(0, 0, width, height).data;
        for (let i = 0; i < width * height; ++i)
            HEAPU32[(rgb >> 2) + i] = data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2];
        return 1;
    }, 0);
});
// getBoundingClientRect measures from the visible part of the page; adding the scroll offset gives
// a place on the page itself, as CaptureScreen needs.
EM_JS(int, PageRect, (int id, int what), {
    const r = page.nodes[id].getBoundingClientRect();
    return Math.round([r.left + scrollX, r.top + scrollY][what]);
});

// The program's messages dispatched, as the system does after input.
void Deliver()
{
    // With no application object there is nothing to dispatch, and the call does nothing.
    if (Application)
        Application->ProcessMessages();
}

uint32_t RgbOf(TColor colour)
{
    // Relies on a colour written as one leading character and hexadecimal digits: "#102030" loses
    // its first character and is read as 0x102030. std::stoul throws where no digits follow.
    const String css = web::ColorCss(colour);
    return uint32_t(std::stoul(css.substr(1), nullptr, 16));
}

} // namespace

// ---- Acting ----

void Click(TControl* control)
{
    // The page's listeners have run when this returns; Deliver then lets the program handle what
    // they queued, so a test can check the outcome at once.
    PointerClick(Id(control));
    Deliver();
}

void ClickAt(TForm* form, int x, int y)
{
    const int client = form->ClientHandle()->id;
    const int target = ControlAt(client, x, y);
    // ControlAt gives 0 where no shown control covers the point, and the click then goes to the
    // client area.
    PointerClick(target ? target : client);
    Deliver();
}

// As the menu does when an item is chosen.
void Choose(TMenuItem* item)
{
    // No menu is opened and no element clicked: the queued event carries the number of the item's
    // command, so the page need not be showing the item.
    PostEvent(web::Chosen, item->Action()->id);
    Deliver();
}

void PressKey(TControl* target, uint16_t key)
{
    // The low byte is the key and scAlt the one modifier passed on: 'F' | scAlt sends "f" with the
    // code "KeyF" and altKey set.
    KeyPress(Id(target), key & 0xFF, key & scAlt);
    Deliver();
}

// One character after another, each taken by the box before the next comes.
void Type(TEdit* edit, const String& text)
{
    // Split by code point and not by byte, so a letter of two UTF-8 bytes is typed once, whole.
    for (char32_t c : FromUtf8(text)) {
        TypeCharacter(Id(edit), ToUtf8(std::u32string(1, c)).c_str());
        Deliver();
    }
}

void Paste(TEdit* edit, const String& text)
{
    // The whole text goes in one event, so the program sees one change and not one for each
    // character as with Type.
    PasteText(Id(edit), text.c_str());
    Deliver();
}

void RequestClose(TForm* form)
{
    // Asks as the window's close button would, through the queue; the form may still be there
    // afterwards if the program declines.
    PostEvent(web::Closing, Id(form));
    Deliver();
}

// The first call comes from a timer, inside the loop, as the program's own first event does.
int RunMessageLoop(const std::function<void()>& first, int limitMs)
{
    // The timer has no owner and lives on this stack frame, as do the references its handler
    // holds; it goes when the loop returns.
    TTimer start(nullptr);
    start.SetInterval(1);
    start.OnTimer = [&](TObject*) {
        // Stopped before first runs: first may pump messages itself, and a timer still running
        // would then call it again from within.
        start.SetEnabled(false);
        first();
    };
    start.SetEnabled(true);
    // The clock wraps at 2^32, so the times are compared by their signed difference. From
    // 0xFFFFFFF0 with a limit of 100 the end is 0x54, and the difference starts at -100 as it
    // should; a plain comparison would find the time already up.
    const uint32_t end = peer::TickCount() + uint32_t(limitMs);
    while (!Application->Terminated()) {
        // Looked at between messages only, so a long handler can overrun the limit. -1 tells a
        // loop out of time from one the program ended, which gives 0.
        if (int32_t(peer::TickCount() - end) >= 0)
            return -1;
        Application->HandleMessage(10);
    }
    return 0;
}

bool WaitFor(const std::function<bool()>& condition, int limitMs)
{
    const uint32_t end = peer::TickCount() + uint32_t(limitMs);
    // Tested before the clock, so a condition that already holds gives true even with a limit of
    // 0.
    while (!condition()) {
        if (int32_t(peer::TickCount() - end) >= 0)
            return false;
        peer::WaitForMessages(10);
    }
    return true;
}

bool UnderWine() { return false; }

// ---- Reading ----

bool ShownEnabled(const TControl* control) { return NodeNumber(Id(control), 8); }

bool Focused(const TControl* control) { return NodeNumber(Id(control), 11); }

namespace native {

// Read from the inline styles, so the place is relative to the client area the control stands in,
// not to the page.
Bounds ShownBounds(const TControl* control)
{
    const int id = Id(control);
    return {NodeNumber(id, 0), NodeNumber(id, 1), NodeNumber(id, 2), NodeNumber(id, 3)};
}

bool Showing(const TControl* control) { return NodeNumber(Id(control), 4); }

bool ShowsWithWindow(const TControl* control)
{
    // A frame is hidden by its hidden attribute, the one WatchHides observes, so its display style
    // would not tell; the form's own property answers.
    if (dynamic_cast<const TForm*>(control))
        return control->Visible();
    return NodeNumber(Id(control), 5);
}

bool PlacedOn(const TControl* control, const TForm* form)
{
    const int client = form->ClientHandle()->id; // first: asking for it makes the window
    return NodeNumber(Id(control), 6) == client;
}

String ShownText(const TControl* control) { return web::TakeString(DisplayedText(Id(control))); }

// Siblings are stacked in the order they stand in their client area: a later one lies above.
bool StackedAbove(const TControl* upper, const TControl* lower)
{
    const int parent = NodeNumber(Id(upper), 6);
    // Both must stand in the same parent, and 0, no parent, is never a match. Of siblings at 2 and
    // 5, the one at 5 lies above.
    return parent && parent == NodeNumber(Id(lower), 6) && NodeNumber(Id(upper), 7) > NodeNumber(Id(lower), 7);
}

} // namespace native

FontLook ShownFont(const TControl* control)
{
    // A graphic control is drawn on the canvas, so no style of the page holds its font, and the
    // program's own font is used instead. Its size goes from points to pixels at 96 to the inch: 9
    // points give 12, and 10 give 13.33, rounded to 13.
    if (Graphic(control) || !Node(control))
        return {int(std::lround(control->Font()->Size() * 96.0 / 72.0)), bool(control->Font()->Style() & fsBold)};
    return {NodeNumber(Id(control), 9), NodeNumber(Id(control), 10) != 0};
}

int TextHeight(const TLabel* label)
{
    // Measured at the label's present width and wrapping, so a caption broken over three lines
    // gives the height of all three.
    return peer::MeasureText(label->DisplayedText(), *label->Font(), label->Width(), label->WordWrap()).height;
}

// With no width and no wrapping the text stays on one line; "Ay" has both a tall letter and one
// reaching below the baseline.
int LineHeight(const TLabel* label) { return peer::MeasureText("Ay", *label->Font(), 0, false).height; }

uint32_t Rgb(TColor colour) { return RgbOf(colour); }

uint32_t ShownTextColour(const TControl* control)
{
    if (Graphic(control))
        return RgbOf(control->Font()->Color());
    return uint32_t(CssColour(Id(control), false));
}

// The colour is set on the client area and not on the frame around it, so it is read there.
uint32_t ShownBackground(const TForm* form) { return uint32_t(CssColour(form->ClientHandle()->id, true)); }

// What the screen shows there once the program has drawn what it was due to draw.
Pixels ShownPixels(const TControl* control)
{
    // Done before anything is measured, as the messages may still move or resize the control.
    Deliver();
    const auto* form = dynamic_cast<const TForm*>(control);
    int left, top, width, height;
    if (form) {
        // A form's pixels are those of its client area, without the caption bar and border.
        const int client = form->ClientHandle()->id;
        left = PageRect(client, 0);
        top = PageRect(client, 1);
        width = form->ClientWidth();
        height = form->ClientHeight();
    } else {
        const int client = control->Parent()->ClientHandle()->id;
        const Bounds b = ShownBounds(control);
        // The control's place is relative to its client area, so the area's own place on the page
        // is added: 200 and 15 make 215.
        left = PageRect(client, 0) + b.left;
        top = PageRect(client, 1) + b.top;
        width = b.width;
        height = b.height;
    }
    // The buffer is made in full first, since the page writes width * height numbers straight into
    // it. For 20 by 10 that is 200, and the pixel at x 3, y 2 is number 2 * 20 + 3 = 43. The sizes
    // are widened before they are multiplied.
    Pixels pixels{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    if (width > 0 && height > 0)
        CaptureScreen(left, top, width, height, pixels.rgb.data());
    return pixels;
}

// ---- Windows ----

Bounds WindowPlace(const TForm* form)
{
    const int id = Id(form);
    return {NodeNumber(id, 12), NodeNumber(id, 13), NodeNumber(id, 14), NodeNumber(id, 15)};
}

void PlaceWindow(TForm* form, const Bounds& frame)
{
    // The queued event is handled by the Deliver after it, so the form knows its new size on
    // return.
    PlaceFrame(Id(form), frame.left, frame.top, frame.width, frame.height);
    Deliver();
}

void Maximise(TForm* form, bool maximised)
{
    MaximiseFrame(Id(form), maximised);
    Deliver();
}

bool Resizable(const TForm* form) { return FrameResizable(Id(form)); }

bool HasIcon(const TForm* form) { return FrameHasIcon(Id(form)); }

// A fixed window's icon opens its system menu.
TitleBar ShownTitleBar(const TForm* form)
{
    const int parts = TitleBarParts(Id(form));
    return {bool(parts & 1), bool(parts & 16), bool(parts & 8), bool(parts & 2), bool(parts & 4)};
}

Bounds MenuBarPlace(const TForm* form)
{
    const int id = Id(form);
    return {MenuBarNumber(id, 0), MenuBarNumber(id, 1), MenuBarNumber(id, 2), MenuBarNumber(id, 3)};
}

namespace {
std::vector<String> Lines(const String& text)
{
    std::vector<String> lines;
    size_t start = 0;
    // An empty text gives no lines, not one empty line, so a window without a menu has an empty
    // list. Start may equal the size, which keeps the empty line after a last newline: "a\n" gives
    // "a" and "".
    while (!text.empty() && start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
        if (end == String::npos)
            break;
        start = end + 1;
    }
    return lines;
}
} // namespace

std::vector<String> ShownMenuBar(const TForm* form) { return Lines(web::TakeString(MenuTexts(Id(form), -1))); }

std::vector<String> ShownMenu(const TForm* form, int index)
{
    // MenuTexts takes a negative index to mean the bar itself, so one is turned away here first.
    return index < 0 ? std::vector<String>{} : Lines(web::TakeString(MenuTexts(Id(form), index)));
}

struct HideCounter::Watch {
    int id;
};

// Counting starts here; what the window did before is not included.
HideCounter::HideCounter(const TForm* form) : watch_(std::make_unique<Watch>(Watch{WatchHides(Id(form))})) {}

HideCounter::~HideCounter() { Unwatch(watch_->id); }

// Named in full because the plain name would find this member and not the function that asks the
// page.
int HideCounter::Hides() const { return ::forms::testing::Hides(watch_->id); }

uintptr_t RunningTimer(const TTimer* timer) { return timer->Handle(); }

// ---- Another copy of the test program ----
// A second tab of the browser running the tests (tests/web/run.py), which shares the first's
// storage and locks as two processes share a disk. Each tab works on its files in memory and
// the storage holds them: the working folder goes to the storage before the copy may look at
// it, and comes back from it whenever the copy was heard from.

namespace {

EM_JS(void, StartCopy, (int id, const char* arguments, const char* task), {
    if (!page.copies) {
        // Made once for the page and shared by its copies; the runner reports through the two
        // callbacks, which find the copy by its number. Each stores what came before it wakes the
        // waiter, so the waiter finds it there. A code of null means the copy is still running.
        page.copies = {};
        page.copyOutput = (id, c) => { const copy = page.copies[id]; copy.output.push(c); copy.wake(); };
        page.copyEnded = (id, code) => { const copy = page.copies[id]; copy.code = code; copy.wake(); };
    }
    page.copies[id] = {output: [], code: null, wake: () => {}};
    formsDriver(JSON.stringify({what: "copy", id, args: JSON.parse(UTF8ToString(arguments)), task: UTF8ToString(task),
                                folder: FS.cwd()}));
});
// The copy's next byte of output, or -1 once it has ended with none left.
EM_ASYNC_JS(int, ReadCopy, (int id), {
    return page.answer(async () => {
        const copy = page.copies[id];
        while (!copy.output.length && copy.code === null)
            await new Promise(resolve => { copy.wake = resolve; });
        return copy.output.length ? copy.output.shift() : -1;
    }, -1);
});
// Its exit code, -1 when it crashed; null (-2) when it had not ended within ms.
EM_ASYNC_JS(int, WaitCopy, (int id, int ms), {
    return page.answer(async () => {
        const copy = page.copies[id];
        const end = performance.now() + ms;
        while (copy.code === null && performance.now() < end)
            await new Promise(resolve => { copy.wake = resolve; setTimeout(resolve, end - performance.now()); });
        return copy.code === null ? -2 : copy.code;
    }, -1);
});
EM_JS(void, SendCopy, (int id, int c), { formsDriver(JSON.stringify({what: "send", id, c})); });
// Only asks for the end; it is known to have come when copyEnded sets the code, so callers wait
// after it.
EM_JS(void, KillCopy, (int id), { formsDriver(JSON.stringify({what: "kill", id})); });
EM_JS(char*, TaskGiven, (), {
    const task = new URLSearchParams(location.search).get("task") || "";
    const size = lengthBytesUTF8(task) + 1;
    const copy = _malloc(size);
    stringToUTF8(task, copy, size);
    return copy;
});
// Asked of the runner without blocking the page: tabs of one site may share one thread, and a
// tab blocked in a synchronous request would keep the others from going on.
EM_ASYNC_JS(int, ReadStarter, (), {
    return page.answer(async () => {
        const copy = new URLSearchParams(location.search).get("copy");
        const text = await (await fetch("/stdin?copy=" + copy)).text();
        return text === "" ? -1 : Number(text);
    }, -1);
});
// The working folder's files that this tab changed since it last shared it stored as it has
// them, or this tab's from the storage: a file another tab changed meanwhile stays theirs.
EM_ASYNC_JS(void, ShareFolder, (bool out), {
    return page.answer(async () => {
        const folder = FS.cwd();
        const shared = page.sharedFiles || (page.sharedFiles = new Map()); // path -> bytes, as last shared
        const bytesAt = path => FS.analyzePath(path).exists ? FS.readFile(path) : null;
        const same = (a, b) => a === b || (a && b && a.length === b.length && a.every((x, i) => x === b[i]));
        const names = new Set(await storage.names(folder));
        for (const name of FS.readdir(folder))
            if (FS.isFile(FS.stat(folder + "/" + name).mode))
                names.add(name);
        for (const path of shared.keys())
            if (PATH.dirname(path) === folder)
                names.add(PATH.basename(path));
        for (const name of names) {
            const path = PATH.join2(folder, name);
            // Null stands for a file that is not there, so a file deleted here differs from its
            // last shared bytes and is removed from the storage, while one absent both times is
            // skipped.
            const bytes = bytesAt(path);
            if (!out)
                await storage.refresh(path);
            else if (same(bytes, shared.get(path) || null))
                continue;
            else if (bytes)
                await storage.persist(path);
            else
                await storage.remove(path);
            // Read again, since refresh may have replaced or removed the file. Recording what is
            // there now keeps a file fetched from another tab from being stored back as a change
            // of this one.
            shared.set(path, bytesAt(path));
        }
    });
});
// As a killed process ends: nothing more runs here, and nothing not yet stored is kept.
EM_JS(void, CrashTab, (), {
    formsDriver(JSON.stringify({what: "crash"}));
    const request = new XMLHttpRequest();
    request.open("GET", "/crash", false);
    request.send();
});

// Counted up before use, so copies are numbered from 1 and a number is not used twice in this
// page.
int copies = 0;

} // namespace

struct Copy::Process {
    int id;
    // Cleared by Wait, and tells the destructor whether there is still a copy to end.
    bool running = true;
};

Copy::Copy(const std::vector<String>& arguments, const String& task) : process_(std::make_unique<Process>())
{
    process_->id = ++copies;
    // The arguments go to the page as a JSON array written by hand, so a quote or backslash gets a
    // backslash before it: a"b is written "a\"b". A list longer than its opening bracket already
    // has an entry, and the next one starts with a comma.
    String list = "[";
    for (const String& argument : arguments) {
        list += list.size() > 1 ? ",\"" : "\"";
        for (char c : argument) {
            if (c == '"' || c == '\\')
                list += '\\';
            list += c;
        }
        list += '"';
    }
    ShareFolder(true);
    StartCopy(process_->id, (list + "]").c_str(), task.c_str());
}

Copy::~Copy()
{
    if (process_->running) {
        KillCopy(process_->id);
        // Waits for the end and not just asks for it, and so also fetches the files the copy left
        // behind.
        Wait();
    }
}

int Copy::Wait(int limitMs)
{
    int code = WaitCopy(process_->id, limitMs);
    // Out of time: the copy is killed, and the second wait lets its end be reported before the
    // folder is fetched. The result is -1, as for a crash, whatever that wait gave.
    if (code == -2) {
        KillCopy(process_->id); // ended as one killed
        WaitCopy(process_->id, 60000);
        code = -1;
    }
    process_->running = false;
    ShareFolder(false);
    return code;
}

void Copy::Send(char c)
{
    ShareFolder(true);
    // Sent as 0 to 255: where char is signed, the byte 0xC3 would otherwise go as -61 and not 195.
    SendCopy(process_->id, uint8_t(c));
}

bool Copy::Receive(char& c)
{
    const int got = ReadCopy(process_->id);
    // Done at the copy's end too, before the result is looked at, since it may have changed files
    // just before it stopped.
    ShareFolder(false);
    // At the end of the output c is left as it was.
    if (got < 0)
        return false;
    c = char(got);
    return true;
}

String CopyTask() { return web::TakeString(TaskGiven()); }

int HearStarter() { return ReadStarter(); }

void Crash()
{
    CrashTab();
    // The caller must not go on after a crash, so this never returns; waiting rather than spinning
    // leaves the browser free to close the tab.
    for (;;)
        peer::WaitForMessages(1000); // until the tab is gone
}

} // namespace forms::testing
