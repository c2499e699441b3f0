// SPDX-License-Identifier: MIT
// The main window as the program starts it: layout, menu, states, closing, error box.

#include "faults.h"
#include "game.h"

#include <doctest.h>

#include <algorithm>

namespace {
using driver::Bounds;

// The main window shown, as a player sees it.
void ShowMainWindow()
{
    Form1->Show();
    REQUIRE(driver::WaitFor([] { return driver::Showing(Form1); }));
}

// The smallest rectangle around the pixels that differ between two pictures of a button,
// inside its two-pixel frame (which some styles grey as well).
Bounds Changed(const driver::Pixels& a, const driver::Pixels& b)
{
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 2; y < a.height - 2; ++y)
        for (int x = 2; x < a.width - 2; ++x)
            if (a.rgb[size_t(y * a.width + x)] != b.rgb[size_t(y * a.width + x)]) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Bounds{0, 0, 0, 0} : Bounds{left, top, right - left + 1, bottom - top + 1};
}

// The part of a picture of the client area inside a rectangle.
driver::Pixels Crop(const driver::Pixels& whole, Bounds r)
{
    driver::Pixels part{r.width, r.height, {}};
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
            part.rgb.push_back(whole.rgb[size_t(y * whole.width + x)]);
    return part;
}

// The middle of a ball, all ball: its corners show what lies below it.
Bounds Middle(Bounds ball) { return {ball.left + 9, ball.top + 9, ball.width - 18, ball.height - 18}; }

// How the program is ended, each in a copy of its own: the program ends only once.
enum Exit { ByMenu, ByAltF4, ByCloseRequest };

// In a copy: the main window shown, the program's loop run and ended the given way.
int EndTheProgram(Exit how)
{
    GameWindows game;
    Form1->Show();
    if (!driver::WaitFor([] { return Form1->Active(); }))
        return 2;
    const int code = driver::RunMessageLoop(
        [how] {
            if (how == ByMenu)
                driver::Choose(Form1->N5);
            else if (how == ByAltF4)
                driver::PressKey(Form1, scAlt | VK_F4);
            else
                driver::RequestClose(Form1);
        },
        5000);
    if (code != 0)
        return 3; // the loop did not end, or not as the program ends it
    if (!Application->Terminated())
        return 4;
    return driver::Showing(Form1) ? 5 : 0;
}
} // namespace

TEST_CASE("another copy" * doctest::skip())
{
    PlayPart({{"exit", [](const std::vector<int>& n) { return EndTheProgram(Exit(n.at(0))); }}});
}

TEST_CASE_FIXTURE(GameWindows, "the main window")
{
    CHECK(Application->MainForm() == (TForm*)Form1);
    CHECK(Form1->Caption() == "Перекатень");
    CHECK(driver::ShownText(Form1) == "Перекатень");
    CHECK(Form1->Left() == 280);
    CHECK(Form1->Top() == 135);
    CHECK(Form1->ClientWidth() == 513);
    CHECK(Form1->ClientHeight() == 460);
    CHECK(Form1->Color() == 14926721);
    CHECK(Form1->Font()->Name() == "MS Sans Serif");
    CHECK(Form1->Font()->Size() == 8);
    CHECK(driver::HasIcon(Form1));
    CHECK(driver::HasIcon(Form2)); // the panel carries the icon too

    ShowMainWindow();
    const Bounds frame = driver::WindowPlace(Form1);
    CHECK((frame.left == 280 && frame.top == 135));
    CHECK(driver::ShownBackground(Form1) == 0x81C3E3);
    // Fixed size: the window cannot be dragged larger or smaller.
    CHECK(!driver::Resizable(Form1));
    // The client area begins right below the menu bar.
    const Bounds bar = driver::MenuBarPlace(Form1);
    CHECK(bar.height > 0);
    // Wine draws the bar there too, but reports it one pixel lower, over the client area's
    // first row.
    CHECK(bar.top + bar.height == (driver::UnderWine() ? 1 : 0));
}

// Maximised, the window grows and its components keep their places; restored, it has its own
// size again. X11 window managers offer no maximise for a window of fixed size, so on Linux
// the window keeps its size.
TEST_CASE_FIXTURE(GameWindows, "maximising the main window")
{
    ShowMainWindow();
    const driver::TitleBar title = driver::ShownTitleBar(Form1);
    CHECK(title.caption);
    CHECK(title.systemMenu);
    CHECK(title.minimiseButton);
    CHECK(title.maximiseButton);
    CHECK(title.closeButton);
    const Bounds frame = driver::WindowPlace(Form1);
    const Bounds button = driver::ShownBounds(Form1->BitBtn1), board = driver::ShownBounds(Form1->Image1);

    driver::Maximise(Form1, true);
    CHECK(driver::ShownBounds(Form1->BitBtn1) == button);
    CHECK(driver::ShownBounds(Form1->Image1) == board);
    if (driver::UnderWine()) {
        const Bounds maximised = driver::WindowPlace(Form1);
        CHECK(maximised.width > frame.width);
        CHECK(maximised.height > frame.height);
    }

    driver::Maximise(Form1, false);
    CHECK(driver::WindowPlace(Form1) == frame);
    CHECK(Form1->ClientWidth() == 513);
    CHECK(Form1->ClientHeight() == 460);
}

TEST_CASE_FIXTURE(GameWindows, "the components")
{
    struct Row {
        const char* name;
        TControl* control;
        Bounds bounds;
    };
    const Row rows[] = {
        {"board", Form1->Image1, {8, 76, 497, 329}},
        {"logo", Form1->Image2, {264, 16, 209, 57}},
        {"pattern frame", Form1->Bevel1, {8, 8, 121, 74}},
        {"pattern", Form1->Image7, {12, 10, 112, 70}},
        {"left clockwise", Form1->BitBtn3, {128, 408, 40, 40}},
        {"left anticlockwise", Form1->BitBtn4, {176, 408, 40, 40}},
        {"right clockwise", Form1->BitBtn2, {312, 408, 40, 40}},
        {"right anticlockwise", Form1->BitBtn1, {360, 408, 40, 40}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        TControl* c = row.control;
        CHECK(Bounds{c->Left(), c->Top(), c->Width(), c->Height()} == row.bounds);
        CHECK(driver::ShownBounds(c) == row.bounds);
        CHECK(driver::PlacedOn(c, Form1));
        CHECK(driver::ShowsWithWindow(c));
    }
}

TEST_CASE_FIXTURE(GameWindows, "the pictures")
{
    CHECK(Form1->Image1->Picture()->Width() == 497);
    CHECK(Form1->Image1->Picture()->Height() == 329);
    CHECK(Form1->Image1->Stretch());
    CHECK(Form1->Image2->Picture()->IsMetafile());
    CHECK(Form1->Image2->Stretch());
    CHECK(Form1->Image7->Picture()->Width() == 112);
    CHECK(Form1->Image7->Picture()->Height() == 70);
    CHECK(!Form1->Image7->Stretch());
    CHECK(Form1->Bevel1->Shape() == bsFrame);
    CHECK(Form2->ProgramIcon->Picture()->IsMetafile());
    // A picture is decoded once while it is held: both clockwise buttons show one glyph.
    CHECK(Form1->BitBtn3->Glyph()->data() == Form1->BitBtn2->Glyph()->data());
    CHECK(Form1->BitBtn3->Glyph()->data() != Form1->BitBtn4->Glyph()->data());
    // Balls lie above the board picture.
    CHECK(driver::DrawnAbove(Balls(37), Form1->Image1));
    CHECK(driver::DrawnAbove(Balls(0), Form1->Image1));
    CHECK(!driver::DrawnAbove(Form1->Image1, Balls(0)));
}

// Pictures, bevels and labels have no window of their own: the window draws them, each above
// the ones made before it, and draws anew wherever one was and goes.
TEST_CASE_FIXTURE(GameWindows, "a ball is drawn above the board, and drawn anew where it was and where it goes")
{
    ShowMainWindow();
    TImage* ball = Balls(0);
    const Bounds from{ball->Left(), ball->Top(), ball->Width(), ball->Height()};
    const Bounds to{147, 224, from.width, from.height}; // inside the left ring, where only the board is
    const driver::Pixels before = driver::ShownPixels(Form1);
    ball->Hide();
    const driver::Pixels board = driver::ShownPixels(Form1);
    CHECK(Crop(board, from) != Crop(before, from)); // the ball was drawn above the board
    ball->Show();
    CHECK(driver::ShownPixels(Form1) == before);

    ball->SetLeft(to.left);
    ball->SetTop(to.top);
    const driver::Pixels moved = driver::ShownPixels(Form1);
    CHECK(Crop(moved, from) == Crop(board, from)); // where it was, the board shows again
    CHECK(Crop(moved, Middle(to)) == Crop(before, Middle(from))); // and the ball where it went
    CHECK(Crop(moved, Middle(to)) != Crop(board, Middle(to)));
}

TEST_CASE_FIXTURE(GameWindows, "a picture over a button leaves the button its clicks")
{
    ShowMainWindow();
    OneMoveFromSolved(5);
    TButton* button = Form1->BitBtn3;
    Form1->Image7->SetBounds(button->Left() - 10, button->Top() - 10, button->Width() + 20, button->Height() + 20);
    CHECK(driver::DrawnAbove(button, Form1->Image7));
    driver::ClickAt(Form1, button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
    CHECK(driver::WaitFor([] { return Form2->Visible() && NameEdit->Visible(); })); // the turn solved the game
}

TEST_CASE_FIXTURE(GameWindows, "the ring buttons start disabled and greyed")
{
    ShowMainWindow();
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4}) {
        CHECK(!button->Enabled());
        CHECK(!driver::ShownEnabled(button));
        CHECK(driver::ShownText(button).empty());
        // The glyph, drawn at its own 32 by 32 pixels in the middle, is greyed.
        const driver::Pixels greyed = driver::ShownPixels(button);
        button->SetEnabled(true);
        const driver::Pixels normal = driver::ShownPixels(button);
        button->SetEnabled(false);
        CHECK(normal != greyed);
        const Bounds glyph = Changed(normal, greyed);
        CHECK(glyph.width > 16);
        CHECK(glyph.height > 16);
        CHECK(glyph.left >= 4);
        CHECK(glyph.top >= 4);
        CHECK(glyph.left + glyph.width <= 37);
        CHECK(glyph.top + glyph.height <= 37);
        CHECK(driver::ShownPixels(button) == greyed);
    }
    // A click on a disabled button does nothing.
    driver::Click(Form1->BitBtn3);
    CHECK(Form1->Proverka());
    CHECK(Balls(0)->Left() == 206);

    CHECK(Form1->BitBtn3->TabOrder() == 0);
    CHECK(Form1->BitBtn1->TabOrder() == 3);
    // Tab goes from the left ring's clockwise button to its anticlockwise one.
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
        button->SetEnabled(true);
    REQUIRE(driver::WaitFor([] { return Form1->Active(); }));
    for (int i = 0; i < 5 && !driver::Focused(Form1->BitBtn3); ++i)
        driver::PressKey(Form1, driver::KeyTab);
    REQUIRE(driver::Focused(Form1->BitBtn3));
    driver::PressKey(Form1, driver::KeyTab);
    CHECK(driver::Focused(Form1->BitBtn4));
}

TEST_CASE_FIXTURE(GameWindows, "the state at start")
{
    CHECK(!Form1->Timer1->Enabled());
    CHECK(Form1->Timer1->Interval() == 1000u);
    CHECK(Form1->Timer1->Tag() == 0);
    CHECK(Form1->Image1->Tag() == 0);
    CHECK(!Form2->Visible());
    CHECK(!driver::Showing(Form2));
    CHECK(Form2->Left() == 278);
    CHECK(Form2->Top() == 177);
    const Bounds frame = driver::WindowPlace(Form2);
    CHECK((frame.left == 278 && frame.top == 177));
    CHECK(Form2->Caption() == "Form2");
    CHECK(driver::ShownText(Form2) == "Form2");
    CHECK(Form2->Color() == clBtnFace);
    // The panel's title bar has its caption and no buttons; the user may resize it.
    const driver::TitleBar bar = driver::ShownTitleBar(Form2);
    CHECK(bar.caption);
    CHECK(!bar.systemMenu);
    CHECK(!bar.closeButton);
    CHECK(!bar.minimiseButton);
    CHECK(!bar.maximiseButton);
    CHECK(driver::Resizable(Form2));
}

TEST_CASE_FIXTURE(GameWindows, "the menu")
{
    CHECK(driver::ShownMenuBar(Form1) == std::vector<String>{"Игра", "?"});
    CHECK(driver::ShownMenu(Form1, 0) == std::vector<String>{"Новая\tF2", "Рекорды", "Выход\tAlt+F4"});
    CHECK(driver::ShownMenu(Form1, 1) == std::vector<String>{"Помощь\tF1", "Tolvirex", "О программе"});
    CHECK(Form1->N3->ShortCut() == uint16_t(113));
    CHECK(Form1->N6->ShortCut() == uint16_t(112));
    CHECK(Form1->N5->ShortCut() == uint16_t(32883));
}

TEST_CASE("exit closes the program")
{
    const std::pair<const char*, Exit> ways[] = {
        {"menu", ByMenu}, {"Alt+F4", ByAltF4}, {"close request", ByCloseRequest}};
    for (const auto& [name, how] : ways)
        SUBCASE(name)
        {
            driver::Copy copy(CopyArguments(), "exit " + std::to_string(int(how)));
            CHECK(copy.Wait() == 0);
        }
}

// An exception that escapes a handler, of whatever kind, is shown in the standard error box;
// the program goes on. A command and a button reach their handlers each its own way.
TEST_CASE_FIXTURE(GameWindows, "an exception from a handler is shown in the error box")
{
    struct Raised {
        const char* name;
        std::function<void()> raise;
        String text;
    };
    const Raised raised[] = {
        {"the program's", [] { throw EFOpenError("Cannot open file vurma.rek"); }, "Cannot open file vurma.rek"},
        {"the library's", [] { throw std::length_error("vector"); }, "vector"},
        {"no exception class", [] { throw 42; }, "Unknown error"},
    };
    Form1->BitBtn1->SetEnabled(true);
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"command", [&] { driver::Choose(Form1->N4); }},
        {"button", [&] { driver::Click(Form1->BitBtn1); }},
    };
    for (const Raised& r : raised)
        for (const auto& [route, act] : routes)
            SUBCASE((String(r.name) + ", " + route).c_str())
            {
                Form1->N4->OnClick = [&r](TObject*) { r.raise(); };
                Form1->BitBtn1->OnClick = [&r](TObject*) { r.raise(); };
                act();
                REQUIRE(driver::WaitFor([&] { return !boxes.empty(); }));
                REQUIRE(boxes.size() == size_t(1));
                CHECK(boxes[0].text == r.text);
                CHECK(boxes[0].caption == "Перекатень");
                CHECK(boxes[0].flags == (MB_OK | MB_ICONSTOP));
                act();
                CHECK(driver::WaitFor([&] { return boxes.size() == size_t(2); }));
            }
}
