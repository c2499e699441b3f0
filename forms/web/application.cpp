// SPDX-License-Identifier: MIT
// The message loop: the page's queue of events, taken one by one and nested as the layer asks.
// The program runs on one stack the browser can set aside (asyncify): a wait hands the page
// back to the browser, which draws it and queues what the player does, until an event comes.
#include "forms/peer.h"
#include "forms/web/web.h"

#include <algorithm>
#include <map>

namespace {

std::map<int, forms::web::Element*>& Elements()
{
    static std::map<int, forms::web::Element*> elements;
    return elements;
}

std::map<int, forms::web::Command*>& Commands()
{
    static std::map<int, forms::web::Command*> commands;
    return commands;
}

EM_JS(int, NextEvent, (int* number), {
    const event = page.next();
    if (!event)
        return 0;
    HEAP32[number >> 2] = event[1];
    return event[0];
});

EM_ASYNC_JS(void, SleepUntilEvent, (uint32_t ms), { await page.answer(() => page.sleep(ms)); });

int answer = 0; // the last message box's button

void Deliver(int kind, int a)
{
    using namespace forms::web;
    switch (kind) {
    case Click:
        if (Element* button = ElementOf(a))
            Application->Dispatch([button] { static_cast<TButton*>(button->control)->Click(); });
        break;
    case Chosen:
        if (Command* command = CommandOf(a))
            Application->Dispatch([command] { command->item.Click(); });
        break;
    case Closing:
        if (Element* form = ElementOf(a))
            Application->Dispatch([form] { static_cast<TForm*>(form->control)->Close(); });
        break;
    case Typed:
        if (Element* box = ElementOf(a))
            forms::web::KeepTyped(*box);
        break;
    case Repaint:
        for (const auto& [id, element] : Elements())
            if (element->type == Element::Client)
                forms::peer::InvalidateArea(element, {0, 0, 1 << 15, 1 << 15});
        break;
    case Answer: answer = a; break;
    }
}

EM_JS(void, PostQuit, (), { page.post(8); });

// What is queued, then what is to be drawn: false once the program was asked to end.
bool DrainQueue()
{
    int number = 0;
    while (int kind = NextEvent(&number)) {
        if (kind == forms::web::Quitting)
            return false;
        Deliver(kind, number);
    }
    forms::web::PaintPending();
    return true;
}

// What is pending, as a desktop takes its messages: the queue and the drawing, then the timers
// for each of their periods that has come, then what they queued and drew.
bool Drain() { return DrainQueue() && (!forms::web::CallDueTimers() || DrainQueue()); }

// Until an event comes, ms pass or a timer's period comes.
void Sleep(uint32_t ms) { SleepUntilEvent(std::min(ms, forms::web::UntilNextTimer())); }

} // namespace

namespace forms::web {

Element* ElementOf(int id)
{
    const auto found = Elements().find(id);
    return found == Elements().end() ? nullptr : found->second;
}

Command* CommandOf(int id)
{
    const auto found = Commands().find(id);
    return found == Commands().end() ? nullptr : found->second;
}

Element* NewElement(Element::Type type, int id, TControl* control)
{
    auto* element = new Element{};
    element->type = type;
    element->id = id;
    element->control = control;
    Elements()[id] = element;
    return element;
}

void DeleteElement(Element* element)
{
    Elements().erase(element->id);
    delete element;
}

void RegisterCommand(Command* command) { Commands()[command->id] = command; }
void UnregisterCommand(Command* command) { Commands().erase(command->id); }

// A box's own loop: on the program's end it leaves the request for the loops below.
int WaitForAnswer()
{
    answer = 0;
    while (!answer) {
        Sleep(1000);
        if (!Drain()) {
            PostQuit();
            return 0;
        }
    }
    const int given = answer;
    answer = 0;
    return given;
}

} // namespace forms::web

namespace forms::peer {

// The page is the application: nothing to make.
void* NewApplication(int&, char**) { return nullptr; }
void DestroyApplication(void*) {}

EM_JS(void, StartPage, (), { page.start(); });

void Initialize() { StartPage(); }

bool RunMessageLoop(const bool& terminated)
{
    while (!terminated) {
        if (!Drain())
            return false;
        if (!terminated)
            Sleep(1 << 30);
    }
    return true;
}

bool ProcessMessages() { return Drain(); }

bool WaitForMessages(uint32_t ms)
{
    if (!Drain())
        return false;
    Sleep(ms);
    return Drain();
}

void Quit() { PostQuit(); }

} // namespace forms::peer
