// SPDX-License-Identifier: MIT
// What a screen reader reads of the game's windows through Active Accessibility, asked for
// the way a client asks (AccessibleObjectFromWindow, AccessibleObjectFromEvent, event hooks):
// the names and descriptions the controls were given, the name box named by its label, the
// records table's cells under their headers, and each panel screen announced as it appears.

#include "forms/win32/win32.h"

#include "tests/disk.h"
#include "tests/game.h"

#include <oleacc.h>

#include <doctest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// An object a client holds, released when it goes.
struct Object : forms::Com<IAccessible> {
    VARIANT child{}; // the element of it an event named
    Object() { VariantInit(&child); }
};

// The object of a window, as a screen reader asks its window for it.
void Get(HWND window, Object& object)
{
    REQUIRE(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object.p))
            == S_OK);
    REQUIRE(object.p);
}

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A text the object gives; empty when it has none.
String Said(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long child)
{
    BSTR text = nullptr;
    const HRESULT result = (object->*get)(Child(child), &text);
    const String said = result == S_OK && text ? forms::Narrow(text, int(SysStringLen(text))) : String();
    SysFreeString(text);
    return said;
}

String Name(IAccessible* object, long child = CHILDID_SELF) { return Said(object, &IAccessible::get_accName, child); }
String Description(IAccessible* object, long child = CHILDID_SELF)
{
    return Said(object, &IAccessible::get_accDescription, child);
}

// The child of an object with the name, as a screen reader goes through them; 0 when none has it.
long ChildNamed(IAccessible* object, const String& name)
{
    long count = 0;
    object->get_accChildCount(&count);
    for (long child = 1; child <= count; ++child)
        if (Name(object, child) == name)
            return child;
    return 0;
}

long Role(IAccessible* object, long child = CHILDID_SELF)
{
    VARIANT role;
    VariantInit(&role);
    return object->get_accRole(Child(child), &role) == S_OK && role.vt == VT_I4 ? role.lVal : -1;
}

RECT Location(IAccessible* object, long child)
{
    long left = 0, top = 0, width = 0, height = 0;
    object->accLocation(&left, &top, &width, &height, Child(child));
    return RECT{left, top, left + width, top + height};
}

// The events a screen reader hooks, as the system sends them to this process's loop.
struct Heard {
    DWORD event;
    HWND window;
    LONG object, child;
};
std::vector<Heard> heard;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    heard.push_back({event, window, object, child});
}

class Listening {
public:
    Listening() : hook_(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Hear, 0, 0, WINEVENT_OUTOFCONTEXT))
    {
        REQUIRE(hook_);
        heard.clear();
    }
    ~Listening() { UnhookWinEvent(hook_); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    HWINEVENTHOOK hook_;
};

// The windows, a fresh folder, and a tick count that moves on 10 ms at each look.
struct Windows {
    Windows()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
        Form1->Show();
    }
    ScratchDirectory dir;
    GameWindows game;
};

void Win(int seconds)
{
    OneMoveFromSolved(seconds);
    driver::Click(Form1->BitBtn3);
    REQUIRE((Form2->Visible() && NameEdit->Visible()));
}

} // namespace

TEST_CASE_FIXTURE(Windows, "the names and descriptions the controls were given")
{
    Object button, window;
    Get(Form1->BitBtn3->Handle(), button);
    CHECK(Name(button.p) == "Левое кольцо по часовой стрелке");
    CHECK(Description(button.p) == "Повернуть левое кольцо на одну позицию по часовой стрелке");
    // The board has no window: it is a part of the main window's client area, after the
    // controls' windows, where it stands.
    Get(Form1->Handle(), window);
    const long board = ChildNamed(window.p, "Игровое поле");
    REQUIRE(board > 0);
    CHECK(Role(window.p, board) == ROLE_SYSTEM_GRAPHIC);
    const RECT r = Location(window.p, board);
    POINT corner{Form1->Image1->Left(), Form1->Image1->Top()};
    ClientToScreen(Form1->Handle(), &corner);
    CHECK(r.left == corner.x);
    CHECK(r.top == corner.y);
    CHECK(r.right - r.left == Form1->Image1->Width());
    // A new description is read anew, from the same object, and announced for that part.
    OneMoveFromSolved(5);
    Listening listening;
    driver::Click(Form1->BitBtn3);
    CHECK(Description(window.p, board) == "На своих местах: зелёных 9 из 9, красных 10 из 10, жёлтых 9 из 9, синих 10 из 10");
    CHECK(driver::WaitFor([board] {
        return std::any_of(heard.begin(), heard.end(), [board](const Heard& h) {
            return h.event == EVENT_OBJECT_DESCRIPTIONCHANGE && h.window == Form1->Handle() && h.child == board;
        });
    }));
    // A point on the board, where no control's window stands, is the board's.
    VARIANT hit;
    VariantInit(&hit);
    REQUIRE(window->accHitTest(corner.x + 5, corner.y + 5, &hit) == S_OK);
    CHECK(hit.vt == VT_I4);
    CHECK(hit.lVal == board);
}

TEST_CASE_FIXTURE(Windows, "the panel's texts are read as parts of its window")
{
    driver::Choose(Form1->N7); // "О программе"
    Object panel;
    Get(Form2->Handle(), panel);
    long count = 0;
    panel->get_accChildCount(&count);
    int texts = 0;
    for (long child = 1; child <= count; ++child)
        if (Role(panel.p, child) == ROLE_SYSTEM_STATICTEXT) {
            ++texts;
            CHECK(!Name(panel.p, child).empty());
        }
    CHECK(texts >= 2);
    CHECK(ChildNamed(panel.p, "Перекатень") > 0);
    CHECK(ChildNamed(panel.p, "Головоломка для досуга") > 0);
}

TEST_CASE_FIXTURE(Windows, "the name box is named by the label beside it")
{
    Win(75);
    Object box;
    Get(NameEdit->Handle(), box);
    CHECK(Role(box.p) == ROLE_SYSTEM_TEXT);
    CHECK(Name(box.p) == "Введите своё имя");
    // The system's own object still answers for the rest: the box's text.
    TypeName("Ёж");
    CHECK(Said(box.p, &IAccessible::get_accValue, CHILDID_SELF) == "Ёж");
}

TEST_CASE_FIXTURE(Windows, "the records table reads as a table of cells under their headers")
{
    Win(75);
    TypeName("Ёж");
    driver::Click(PanelButton);
    REQUIRE(Form2->Caption() == "Таблица рекордов");
    Object table;
    Get(RecordGrid->Handle(), table);
    CHECK(Role(table.p) == ROLE_SYSTEM_TABLE);
    HWND window = nullptr;
    CHECK(WindowFromAccessibleObject(table.p, &window) == S_OK);
    CHECK(window == RecordGrid->Handle());
    long count = 0;
    CHECK(table->get_accChildCount(&count) == S_OK);
    CHECK(count == 33);

    // Row by row, from 1: the header, then the entries; an empty cell has no name.
    const std::vector<std::pair<String, long>> cells = {
        {"Место", ROLE_SYSTEM_COLUMNHEADER}, {"Имя", ROLE_SYSTEM_COLUMNHEADER}, {"Время", ROLE_SYSTEM_COLUMNHEADER},
        {"  1", ROLE_SYSTEM_CELL},           {"Ёж", ROLE_SYSTEM_CELL},          {" 1 мин. 15 с.", ROLE_SYSTEM_CELL},
        {"", ROLE_SYSTEM_CELL}};
    for (long id = 1; id <= long(cells.size()); ++id) {
        CAPTURE(id);
        CHECK(Name(table.p, id) == cells[size_t(id - 1)].first);
        CHECK(Role(table.p, id) == cells[size_t(id - 1)].second);
        IDispatch* element = reinterpret_cast<IDispatch*>(1);
        CHECK(table->get_accChild(Child(id), &element) == S_FALSE); // a simple element
        CHECK(element == nullptr);
    }
    CHECK(Role(table.p, 34) == -1);

    // Each cell lies where it is drawn, cut off at the grid's edge, and is found there.
    RECT grid;
    GetWindowRect(RecordGrid->Handle(), &grid);
    for (long id = 1; id <= count; ++id) {
        CAPTURE(id);
        const RECT cell = Location(table.p, id);
        RECT inside;
        CHECK((cell.right > cell.left && cell.bottom > cell.top));
        CHECK((IntersectRect(&inside, &cell, &grid) && EqualRect(&inside, &cell)));
        VARIANT found;
        VariantInit(&found);
        CHECK(table->accHitTest((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, &found) == S_OK);
        CHECK((found.vt == VT_I4 && found.lVal == id));
    }

    // From the table into it, and from a cell to its neighbours.
    const auto navigate = [&](long direction, long from) {
        VARIANT to;
        VariantInit(&to);
        const HRESULT result = table->accNavigate(direction, Child(from), &to);
        return result == S_OK && to.vt == VT_I4 ? to.lVal : 0;
    };
    CHECK(navigate(NAVDIR_FIRSTCHILD, CHILDID_SELF) == 1);
    CHECK(navigate(NAVDIR_LASTCHILD, CHILDID_SELF) == 33);
    CHECK(navigate(NAVDIR_DOWN, 2) == 5);
    CHECK(navigate(NAVDIR_UP, 5) == 2);
    CHECK(navigate(NAVDIR_RIGHT, 5) == 6);
    CHECK(navigate(NAVDIR_RIGHT, 6) == 0);
    CHECK(navigate(NAVDIR_LEFT, 4) == 0);
    CHECK(navigate(NAVDIR_NEXT, 6) == 7);
    CHECK(navigate(NAVDIR_UP, 2) == 0);
    CHECK(navigate(NAVDIR_DOWN, 32) == 0);

    // Another table shown: the cells that changed are announced, and read anew through the
    // object the event names.
    WriteFile(Bytes(MakeRecord("Олег", 50)) + Bytes(MakeRecord("Ёж", 75)));
    Listening listening;
    driver::Choose(Form1->N4);
    std::vector<long> changed;
    driver::WaitFor([&] {
        changed.clear();
        for (const Heard& h : heard)
            if (h.event == EVENT_OBJECT_NAMECHANGE && h.window == RecordGrid->Handle())
                changed.push_back(h.child);
        return changed.size() >= 5;
    });
    CHECK(changed == std::vector<long>{5, 6, 7, 8, 9});
    Object cell;
    REQUIRE(AccessibleObjectFromEvent(RecordGrid->Handle(), DWORD(OBJID_CLIENT), 5, &cell.p, &cell.child) == S_OK);
    BSTR name = nullptr;
    CHECK(cell->get_accName(cell.child, &name) == S_OK);
    CHECK(forms::Narrow(name, int(SysStringLen(name))) == "Олег");
    SysFreeString(name);
}

// A screen reader announces the window the focus comes to with its title. Windows says that
// the panel comes to the foreground and that the focus moves into it; Wine 8 says only the
// latter, and of a window shown or retitled nothing (not checked here: the note on an open
// panel, which only retitles it).
TEST_CASE_FIXTURE(Windows, "each panel screen is announced with its title as it appears")
{
    WriteFile(Bytes(MakeRecord("Ёж", 75)));
    struct Screen {
        const char* title;
        std::function<void()> open;
        bool afterTheLast = false; // opened from the screen before; the others, on a closed panel
    };
    const Screen screens[] = {
        {"Помощь", [] { driver::Choose(Form1->N6); }},
        {"Tolvirex", [] { driver::Choose(Form1->Tolvirex1); }},
        {"О программе", [] { driver::Choose(Form1->N7); }},
        {"Таблица рекордов", [] { driver::Choose(Form1->N4); }},
        {"Браво!", [] { Win(75); }},
        {"Таблица рекордов",
         [] {
             TypeName("Ёж");
             driver::Click(PanelButton);
         },
         true},
    };
    for (const Screen& screen : screens) {
        CAPTURE(screen.title);
        if (!screen.afterTheLast) {
            Form2->Close();
            Form1->SetFocus();
        }
        Listening listening;
        screen.open();
        REQUIRE(Form2->Caption() == screen.title);
        const auto intoPanel = [] {
            return std::any_of(heard.begin(), heard.end(), [](const Heard& h) {
                return (h.event == EVENT_SYSTEM_FOREGROUND || h.event == EVENT_OBJECT_FOCUS)
                       && GetAncestor(h.window, GA_ROOT) == Form2->Handle();
            });
        };
        CHECK(driver::WaitFor(intoPanel, 2000));
        Object panel;
        Get(Form2->Handle(), panel);
        CHECK(Name(panel.p) == screen.title);
    }
}
