// SPDX-License-Identifier: MIT
// The panel window's information screens: help, the project note and the about screen.

#include "disk.h"
#include "faults.h"
#include "game.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {
using driver::Bounds;

// The values index Screens, Layouts and the menu items in Choose, so all three keep this order.
// The layout test also loops from Help to About and uses -1 for no screen before.
enum Screen { Help, Note, About };

// Opens a screen through the main window's menu item for it, so the tests take the menu's path to
// the panel.
void Choose(Screen screen)
{
    TMenuItem* items[] = {Form1->N6, Form1->Tolvirex1, Form1->N7};
    driver::Choose(items[screen]);
}

// What the panel window itself must show. The name only labels subcases and failure messages; the
// size is that of the client area, without the window's frame.
struct PanelScreen {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight;
    TColor colour;
};
const PanelScreen Screens[] = {
    {"help", "Помощь", 295, 320, clWhite},
    {"note", "Tolvirex", 330, 190, clBtnFace},
    {"about", "О программе", 296, 170, clBtnFace},
};

// Compared character by character, so the runs of spaces and the hyphens inside words belong to
// the expected text. It has a single line break, before the last sentence; the other lines come
// from the label's word wrap.
const char* const HelpText =
    "   Цель игры - расставить в кольцах шарики одинакового  цвета  рядом  друг  с  другом. На рисунке-образце  "
    "в левом  верхнем углу показано  где должны располагаться шари- ки соответствующего цвета.  Перестановка "
    "шариков осуществляется поворотами всей цепочки шариков, расставленных по окруж- ности.  Поворот  делается "
    "нажатием кнопки. Под  каждым  кольцом  по  две кнопки,  на которых  указано  направление   вращения "
    "шариков в соответствующем кольце.\n   Удачного досуга!";
// Its three line breaks make the four lines that the fitting test counts. The leading and trailing
// spaces are compared too.
const char* const NoteText = "        Проект Tolvirex - это набор логических игр\n"
                             "и головоломок,  как  известных,  так  и  не  очень,\n"
                             "реализованных  в виде  компьютерных программ.\n"
                             "Данная программа - одна из них.              ";

// Makes CheckScreen skip the colour, which depends on the screens shown before. The test of what
// help carries over checks the actual values.
constexpr TColor CarriedOver = -1; // the colour the last screen that set it left

// A control as a screen leaves it. Hidden ones only need to be hidden.
struct Shown {
    // A key of the map in Control.
    const char* control;
    bool visible;
    Bounds bounds = {};
    // Null means the text is not checked.
    const char* text = nullptr;
    // Null skips the size, style and colour as well, so those fields count only in a row that
    // names a font.
    const char* font = nullptr;
    int size = 0;
    // Compared as a whole: 0 demands a plain font, not just any style.
    TFontStyles style = 0;
    TColor colour = clWindowText;
};

// Indexed by Screen. Each list names all ten controls, the hidden ones too, so that a control left
// over from the screen before is noticed. A control added to the panel needs a row in all three
// lists and an entry in Control.
const std::vector<Shown> Layouts[] = {
    // Help
    {
        {"PanelImage", true, {16, 10, 80, 50}},
        {"TitleLabel", true, {105, 25, 180, 30}, "Перекатень", "MS Sans Serif", 14, 0, CarriedOver},
        {"PanelButton", true, {88, 278, 120, 25}, "Закрыть"}, // its font carries over
        {"TextLabel", true, {12, 68, 270, 200}, HelpText, "Arial", 10},
        {"ProgramIcon", false},
        {"SymbolLabel", false},
        {"LineLabel", false},
        {"PanelBevel", false},
        {"RecordGrid", false},
        {"NameEdit", false},
    },
    // Project note
    {
        {"PanelImage", true, {85, 0, 160, 50}},
        {"TextLabel", true, {12, 62, 310, 75}, NoteText, "Arial", 10},
        {"PanelBevel", true, {5, 52, 320, 95}},
        {"PanelButton", true, {127, 155, 75, 25}, "OK", "MS Sans Serif", 8},
        {"TitleLabel", false},
        {"SymbolLabel", false},
        {"LineLabel", false},
        {"RecordGrid", false},
        {"NameEdit", false},
        {"ProgramIcon", false},
    },
    // About
    {
        {"PanelButton", true, {110, 135, 75, 25}, "OK", "MS Sans Serif", 10},
        {"PanelBevel", true, {8, 8, 280, 120}},
        {"ProgramIcon", true, {15, 16, 65, 57}},
        {"TextLabel", true, {88, 52, 200, 25}, "Головоломка для досуга", "Arial", 12},
        {"TitleLabel", true, {85, 20, 200, 30}, "Перекатень", "MS Sans Serif", 14, fsBold, clMaroon},
        {"SymbolLabel", true, {25, 80, 20, 40}, "г", "Symbol", 14, fsBold},
        {"LineLabel", true, {63, 84, 220, 40}, "Кравцов А.В.     г.Томск", "MS Sans Serif", 10, fsBold},
        {"PanelImage", false},
        {"RecordGrid", false},
        {"NameEdit", false},
    },
};

// The map is built on each call because every test case and subcase constructs its own windows; a
// static map would keep the pointers of the first ones.
TControl* Control(const String& name)
{
    const std::map<String, TControl*> controls = {
        {"PanelImage", PanelImage},   {"PanelButton", PanelButton}, {"PanelBevel", PanelBevel},
        {"TextLabel", TextLabel},     {"TitleLabel", TitleLabel},   {"SymbolLabel", SymbolLabel},
        {"LineLabel", LineLabel},     {"RecordGrid", RecordGrid},   {"NameEdit", NameEdit},
        {"ProgramIcon", Form2->ProgramIcon}};
    // A misspelt name throws here and fails the test, where operator[] could only have given a
    // null pointer.
    return controls.at(name);
}

String CaptionOf(TControl* control)
{
    if (auto* label = dynamic_cast<TLabel*>(control))
        return label->Caption();
    // The cast is unchecked: whatever is not a label is taken for a button. Only rows for labels
    // and buttons may therefore carry a text.
    return static_cast<TButton*>(control)->Caption();
}

// Converts points, 72 to the inch, to pixels at 96 to the inch, rounded to the nearest: 8 points
// give 10.67 and so 11 pixels, 14 give 18.67 and so 19.
int PixelHeight(int points) { return int(std::lround(points * 96.0 / 72.0)); }

// The colour most of the pixels show.
uint32_t Ground(const driver::Pixels& pixels)
{
    std::map<uint32_t, int> seen;
    for (uint32_t c : pixels.rgb)
        ++seen[c];
    // Compares the counts, not the colours. On a tie the smallest colour value wins, as the map is
    // ordered and max_element keeps the first of equals.
    const auto most = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return most == seen.end() ? 0 : most->first;
}

// Checks the screen twice over: the properties the controls hold, and what the driver reports as
// really shown. A property that never reached the window fails the second kind only.
void CheckScreen(Screen screen)
{
    const PanelScreen& expected = Screens[screen];
    INFO("screen: ", expected.name);
    // A hidden panel ends the test here, as the checks below would only add failures with the same
    // cause.
    REQUIRE(Form2->Visible());
    REQUIRE(driver::Showing(Form2));
    CHECK(Form2->Caption() == expected.caption);
    CHECK(driver::ShownText(Form2) == expected.caption);
    CHECK(Form2->ClientWidth() == expected.clientWidth);
    CHECK(Form2->ClientHeight() == expected.clientHeight);
    CHECK(Form2->Color() == expected.colour);
    CHECK(driver::ShownBackground(Form2) == driver::Rgb(expected.colour));

    for (const Shown& row : Layouts[screen]) {
        INFO("control: ", row.control);
        TControl* control = Control(row.control);
        if (!row.visible) {
            CHECK(!control->Visible());
            CHECK(!driver::Showing(control));
            // The remaining fields of a hidden row are just defaults and must not be compared.
            continue;
        }
        CHECK(control->Parent() == (TForm*)Form2);
        CHECK(driver::PlacedOn(control, Form2));
        // The inner parentheses make one bool of the condition, since doctest cannot take a bare
        // && apart.
        CHECK((control->Visible() && driver::Showing(control)));
        CHECK(Bounds{control->Left(), control->Top(), control->Width(), control->Height()} == row.bounds);
        CHECK(driver::ShownBounds(control) == row.bounds);
        if (row.text) {
            CHECK(CaptionOf(control) == row.text);
            if (control != SymbolLabel) // it shows its text in the Symbol font's characters
                CHECK(driver::ShownText(control) == row.text);
        }
        if (row.font) {
            CHECK(control->Font()->Name() == row.font);
            CHECK(control->Font()->Size() == row.size);
            CHECK(control->Font()->Style() == row.style);
            // Of the style only bold is compared here; the check above covers the whole of it.
            CHECK(driver::ShownFont(control) == driver::FontLook{PixelHeight(row.size), bool(row.style & fsBold)});
            if (row.colour != CarriedOver) {
                CHECK(control->Font()->Color() == row.colour);
                CHECK(driver::ShownTextColour(control) == driver::Rgb(row.colour));
            }
        }
    }
}

// A fresh folder and the windows.
struct Panel {
    // Declared before the windows, so the folder is made before them and outlives them.
    ScratchDirectory dir;
    GameWindows game;
};
} // namespace

// Every pair of screens in a row, and each screen on a fresh panel. Between the two the user
// has moved and resized the panel: the second screen restores its own size only.
TEST_CASE_FIXTURE(Panel, "the screens' layout")
{
    // Three screens, each after nothing or after one of the three, make twelve subcases. A screen
    // following itself is among them.
    for (int screen = Help; screen <= About; ++screen)
        for (int before = -1; before <= About; ++before) {
            // The subcases share one source line, so doctest can tell them apart only by distinct
            // names.
            const String name = before < 0 ? String(Screens[screen].name)
                                           : String(Screens[before].name) + " then " + Screens[screen].name;
            SUBCASE(name.c_str())
            {
                Bounds place = driver::WindowPlace(Form2);
                if (before >= 0) {
                    Choose(Screen(before));
                    // This size belongs to none of the screens, so CheckScreen passes only if the
                    // second screen sets its own.
                    driver::PlaceWindow(Form2, {300, 200, 500, 400});
                    place = driver::WindowPlace(Form2);
                    REQUIRE((place.left == 300 && place.top == 200));
                }
                Choose(Screen(screen));
                CheckScreen(Screen(screen));
                const Bounds now = driver::WindowPlace(Form2);
                // Only the corner must stay; the size has changed with the screen.
                CHECK((now.left == place.left && now.top == place.top));
                if (screen != About) // the about screen leaves the focus alone
                    CHECK(driver::WaitFor([] { return Form2->Active(); }));
            }
        }
}

TEST_CASE_FIXTURE(Panel, "the screens' pictures")
{
    Choose(Help);
    CHECK(PanelImage->Picture()->data() == Form1->Image7->Picture()->data());
    // The picture is 112 wide and the image on the help screen only 80, so it has to be scaled.
    CHECK(PanelImage->Stretch());
    Choose(Note);
    CHECK(PanelImage->Picture()->data() == Form1->Image2->Picture()->data());
    Choose(About);
    CHECK(Form2->ProgramIcon->Picture()->IsMetafile());
    CHECK(Form2->ProgramIcon->Stretch());
    // The main window's pictures stay as they were.
    CHECK(Form1->Image7->Picture()->Width() == 112);
    CHECK(Form1->Image2->Picture()->IsMetafile());
}

TEST_CASE_FIXTURE(Panel, "the texts fit their labels")
{
    Choose(Help);
    CHECK(TextLabel->WordWrap());
    // Wrapped within its width onto many lines, the help text needs no more than the label's
    // height.
    CHECK(driver::TextHeight(TextLabel) > 5 * driver::LineHeight(TextLabel));
    // 200 is the label's height in the help rows of Layouts; the two change together.
    CHECK(driver::TextHeight(TextLabel) <= 200);
    // Transparent on the white panel: the label shows the panel's white around its text.
    CHECK(TextLabel->Transparent());
    CHECK(Ground(driver::ShownPixels(TextLabel)) == driver::Rgb(clWhite));

    Choose(Note);
    // Each of the four lines fits the label's width, so none wraps.
    CHECK(driver::TextHeight(TextLabel) == 4 * driver::LineHeight(TextLabel));

    Choose(About);
    // The caption itself is the letter in the about rows of Layouts; the Symbol font turns it into
    // this sign.
    CHECK(SymbolLabel->DisplayedText() == "©");
    CHECK(driver::ShownText(SymbolLabel) == "©");
    CHECK(driver::TextHeight(LineLabel) == driver::LineHeight(LineLabel));
    CHECK(driver::ShownText(PanelButton) == "OK");
}

// What help does not set itself comes from the screens before it.
TEST_CASE_FIXTURE(Panel, "help carries over the title's colour and the button's size")
{
    struct Case {
        // Comma-separated without spaces. A step other than "prompt" and "about" chooses the note.
        const char* before; // screens chosen first, and the name prompt
        TColor titleColour;
        int buttonSize;
    };
    // The title's colour comes from the last about screen or prompt, the button's size from the
    // last about or note. After "about,note" the title is still maroon but the size is back to 8;
    // after "about,prompt" the title is black and the size stays 10.
    const Case cases[] = {
        {"", clWindowText, 8},
        {"about", clMaroon, 10},
        {"note", clWindowText, 8},
        {"prompt", clBlack, 8},
        {"about,note", clMaroon, 8},
        {"note,about", clMaroon, 10},
        {"about,prompt", clBlack, 10},
        {"prompt,about", clMaroon, 10},
    };
    for (const Case& c : cases)
        SUBCASE(*c.before ? c.before : "first screen")
        {
            std::istringstream steps(c.before);
            // An empty list yields no step at all, so help is then the first screen.
            for (String step; std::getline(steps, step, ',');) {
                if (step == "prompt")
                    Form1->VvImya();
                else
                    Choose(step == "about" ? About : Note);
            }
            Choose(Help);
            CHECK(TitleLabel->Font()->Color() == c.titleColour);
            CHECK(driver::ShownTextColour(TitleLabel) == driver::Rgb(c.titleColour));
            CHECK(PanelButton->Font()->Size() == c.buttonSize);
            CHECK(driver::ShownFont(PanelButton).pixels == PixelHeight(c.buttonSize));
            CHECK(PanelButton->Font()->Name() == "MS Sans Serif");
            // Unlike the colour, the style is set by help: the about screen's bold does not carry
            // over.
            CHECK(TitleLabel->Font()->Style() == 0u);
        }
}

TEST_CASE_FIXTURE(Panel, "the note relays an open panel in place")
{
    Form1->Show();
    Choose(Help);
    REQUIRE(driver::WaitFor([] { return Form2->Active(); }));
    // Takes the activation away from the panel, so that the wait after the note proves that the
    // note brings it back.
    Form1->SetFocus();
    REQUIRE(driver::WaitFor([] { return Form1->Active(); }));
    driver::HideCounter counter(Form2);
    Choose(Note);
    CHECK(counter.Hides() == 0);
    CheckScreen(Note);
    CHECK(driver::WaitFor([] { return Form2->Active(); }));
    // Help and about take the panel down first.
    Choose(About);
    // The count runs on from the counter's creation: one hide for about, then a second for help.
    CHECK(counter.Hides() == 1);
    Choose(Help);
    CHECK(counter.Hides() == 2);
}

// A screen chosen while the name prompt is open drops the name entry: the button only closes.
TEST_CASE_FIXTURE(Panel, "the panel's button closes the panel")
{
    for (Screen screen : {Help, Note, About})
        SUBCASE(Screens[screen].name)
        {
            // Puts the name field on the panel as if the prompt were open, without playing a game
            // to its end.
            NameEdit->SetParent(Form2);
            NameEdit->Show();
            Choose(screen);
            CHECK(driver::Showing(Form2));
            driver::Click(PanelButton);
            CHECK(!Form2->Visible());
            CHECK(!driver::Showing(Form2));
            CHECK(game.boxes.empty());
            // No records file appears, so the click did not store a name.
            CHECK(!FileExists(RecordsFileName));
            // The controls keep their settings: the same screen comes back unchanged.
            Choose(screen);
            CheckScreen(screen);
        }
}

TEST_CASE_FIXTURE(Panel, "the main window works while the panel is open")
{
    Form1->Show();
    REQUIRE(driver::WaitFor([] { return driver::Showing(Form1); }));
    Choose(Help);
    REQUIRE(driver::WaitFor([] { return Form2->Active(); }));
    // The key press is meant for the main window, which must be active again first.
    Form1->SetFocus();
    REQUIRE(driver::WaitFor([] { return Form1->Active(); }));
    driver::PressKey(Form1, VK_F2);
    CHECK(Form1->Image1->Tag() == 1);
    CHECK(Form1->Timer1->Enabled());
    CHECK(Form1->BitBtn3->Enabled());
    std::vector<int> leftRing;
    for (int k = 0; k < 20; ++k)
        leftRing.push_back(Slots(LeftSlots + k)->Tag());
    driver::Click(Form1->BitBtn3); // turns the left ring
    // A clockwise turn moves each ball one slot on, so the ball of slot 0 is now in slot 1.
    CHECK(Slots(LeftSlots + 1)->Tag() == leftRing[0]);
    CHECK(driver::Showing(Form2));
    CheckScreen(Help);
}

// A close request from the window manager does what the panel's button does. On the name
// prompt it stores the entry, or keeps the prompt when the file cannot be written; on the
// records table and the information screens it only hides the panel.
TEST_CASE_FIXTURE(Panel, "a close request does what the button does")
{
    WriteFile(Times({50}));
    // Each look at the clock moves it on 10 ms, so the waits inside the turn need no real time.
    seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    OneMoveFromSolved(95);
    driver::Click(Form1->BitBtn3);
    REQUIRE(Form2->Caption() == "Браво!");
    TypeName("Ира");
    {
        // Holds the lock until the end of this block: the first close request cannot write the
        // file, the one after the block can.
        LockHolder other;
        REQUIRE(other.Holding());
        driver::RequestClose(Form2);
        REQUIRE(game.boxes.size() == size_t(1));
        CHECK(game.boxes[0].caption == "Перекатень");
        CHECK((Form2->Visible() && driver::Showing(Form2)));
        CHECK(Form2->Caption() == "Браво!");
        CHECK(NameEdit->Visible());
        CHECK(NameEdit->Text() == "Ира");
    }
    CHECK(ReadFile() == Times({50}));

    // With the lock released the same request stores the entry. The panel stays open and changes
    // to the records table, so hiding it takes one more request.
    driver::RequestClose(Form2);
    const std::string stored = Times({50}) + Table({{"Ира", 95}});
    CHECK(ReadFile() == stored);
    CHECK((Form2->Visible() && driver::Showing(Form2)));
    CHECK(Form2->Caption() == "Таблица рекордов");
    CHECK((!NameEdit->Visible() && RecordGrid->Visible()));
    CHECK(RecordGrid->Cells(1, 2) == "Ира");

    driver::RequestClose(Form2);
    CHECK((!Form2->Visible() && !driver::Showing(Form2)));
    for (Screen screen : {Help, Note, About}) {
        INFO("screen: ", Screens[screen].name);
        Choose(screen);
        CHECK(driver::Showing(Form2));
        driver::RequestClose(Form2);
        CHECK((!Form2->Visible() && !driver::Showing(Form2)));
    }
    CHECK(ReadFile() == stored);
    // Still only the box from the failed write.
    CHECK(game.boxes.size() == size_t(1));
    CHECK(!Application->Terminated());
}
