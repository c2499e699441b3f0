// SPDX-License-Identifier: MIT
// The end of a solved game, the name entry and the records table, on the real windows.

#include "disk.h"
#include "faults.h"
#include "game.h"
#include "records/timetext.h"

#include <doctest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Plays the last move of a nearly solved game and follows what comes of it: the prompt for a name,
// the record written to the file and the table read back from it. A test usually writes the
// records file first, because the win itself decides from that file whether to prompt. It then
// wins with a chosen time, enters a name, and compares the grid with the bytes on disk. Message
// boxes are collected in game.boxes instead of waiting for a person. The fixture gives each test
// its own folder, windows and tick count.
std::vector<String> Column(int col)
{
    std::vector<String> cells;
    // The place in column 0 decides where the table ends, so a record with an empty name is still
    // counted.
    for (int row = 1; row <= 10 && !RecordGrid->Cells(0, row).empty(); ++row)
        cells.push_back(RecordGrid->Cells(col, row));
    return cells;
}

String Repeated(const String& text, int times)
{
    String all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

const String CannotOpen = "Cannot open file vurma.rek";

// The time is set before the last click, since the game ends within that click. A board left
// unsolved stops the test here rather than confusing the checks that follow.
void Win(int seconds)
{
    OneMoveFromSolved(seconds);
    driver::Click(Form1->BitBtn3);
    REQUIRE(Form1->Proverka());
}

// Form2 also shows the records table, so its being visible is not enough: the name box and the
// caption tell the prompt apart.
bool PromptOpen() { return Form2->Visible() && NameEdit->Visible() && Form2->Caption() == "Браво!"; }

void EnterName(const String& name)
{
    TypeName(name);
    driver::Click(PanelButton);
}

// A fresh folder and the windows, with a tick count that moves on 10 ms at each look.
struct EndGame {
    EndGame()
    {
        // The counter lives in the lambda and returns 10, 20, 30 and so on, so a wait measured in
        // ticks ends after a fixed number of looks, whatever the real clock does.
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    }
    // Members are made in this order and destroyed in reverse, so the folder is there before the
    // windows and outlasts them. Keep it first.
    ScratchDirectory dir;
    GameWindows game;
};
} // namespace

// A whole game won through the real buttons, a Cyrillic name typed, the button pressed.
TEST_CASE_FIXTURE(EndGame, "win and enter a name")
{
    // 3725 = 3600 + 2 * 60 + 5, which gives a caption with hours, minutes and seconds.
    Win(3725);
    CHECK(!Form1->Timer1->Enabled());
    CHECK(Form1->Image1->Tag() == 0);
    REQUIRE(PromptOpen());
    CHECK(LineLabel->Caption() == "Вы уложились за 1 час 2 минуты 5 секунд");
    CHECK(NameEdit->Text() == String());
    CHECK(driver::Focused(NameEdit));
    // Enter in the name box does not confirm.
    driver::PressKey(NameEdit, VK_RETURN);
    CHECK(PromptOpen());
    EnterName("Ёжик <b>");
    // A record is 28 bytes: the name's length, 21 bytes for the name padded with zeros, two more
    // zeros, and the time in four bytes, lowest first. Here the name takes 8 bytes and leaves 13
    // of padding, and 0x0E8D is 3725. The lengths are passed because a zero byte would otherwise
    // end the literal.
    CHECK(ReadFile() == std::string("\x08\xA8\xE6\xE8\xEA <b>", 9) + std::string(13, '\0') + std::string(2, '\0') +
                            std::string("\x8D\x0E\x00\x00", 4));
    CHECK(Form2->Caption() == "Таблица рекордов");
    CHECK(!NameEdit->Visible());
    CHECK(Column(1) == std::vector<String>{"Ёжик <b>"});
    CHECK(Column(2) == std::vector<String>{"1 ч. 2 мин. 5 с."});
    // Now the button only closes the panel.
    driver::Click(PanelButton);
    CHECK(!Form2->Visible());
    // Still one record: the second press of the same button has stored nothing more.
    CHECK(ReadFile().size() == 28);
}

TEST_CASE_FIXTURE(EndGame, "the prompt's layout")
{
    PanelButton->Font()->SetSize(10); // as the about screen leaves it
    Win(5);
    CHECK(Form2->ClientWidth() == 364);
    CHECK(Form2->ClientHeight() == 104);
    CHECK(Form2->Color() == clBtnFace);
    // Bounds are left, top, width and height. The button spans 125 to 238 and so stands in the
    // middle of the 364 wide window.
    const std::vector<std::pair<TControl*, driver::Bounds>> shown = {
        {LineLabel, {13, 11, 330, 20}}, {TitleLabel, {13, 42, 120, 20}},
        {NameEdit, {145, 38, 194, 21}}, {PanelButton, {125, 72, 113, 25}}};
    for (const auto& [control, bounds] : shown) {
        CHECK(control->Parent() == (TForm*)Form2);
        // The control's own property and what is really on the screen are asked separately, so
        // that a control marked visible but not shown fails.
        CHECK((control->Visible() && driver::Showing(control)));
        CHECK(driver::ShownBounds(control) == bounds);
    }
    for (TControl* hidden : std::initializer_list<TControl*>{Form2->ProgramIcon, SymbolLabel, PanelBevel, PanelImage,
                                                             TextLabel, RecordGrid})
        CHECK(!hidden->Visible());
    // An hour or minute part that is zero is left out but its space remains, hence three spaces
    // before the seconds here, two in a time with minutes, and one when hours are present.
    CHECK(LineLabel->Caption() == "Вы уложились за   5 секунд");
    CHECK(LineLabel->Font()->Size() == 10);
    CHECK(LineLabel->Font()->Style() == 0u);
    CHECK(TitleLabel->Caption() == "Введите своё имя");
    CHECK(TitleLabel->Font()->Size() == 10);
    CHECK(TitleLabel->Font()->Color() == clBlack);
    CHECK(NameEdit->Font()->Size() == 11);
    CHECK(PanelButton->Caption() == "OK");
    CHECK(PanelButton->Font()->Size() == 10);
}

TEST_CASE_FIXTURE(EndGame, "qualification")
{
    struct Case {
        const char* name;
        bool fileThere;
        std::string file;
        int time;
        bool prompt;
    };
    // With fewer than ten whole records any time qualifies, and 27 bytes are one short of a
    // record. From ten on, the time must be below the tenth: 300 against 300 fails and 299 passes.
    // Records past the tenth do not count, so 350 fails although 400 and 500 follow.
    const Case cases[] = {
        {"no file", false, "", 100000, true},
        {"empty file", true, "", 100000, true},
        {"27 bytes", true, std::string(27, 'x'), 100000, true},
        {"9 records", true, Times({1, 2, 3, 4, 5, 6, 7, 8, 9}), 100000, true},
        {"10 records, equal to the last", true, Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}), 300, false},
        {"10 records, below the last", true, Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}), 299, true},
        {"12 records, the tenth decides", true, Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 400, 500}), 350, false},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            // The file must be in place before the win, which reads it to decide on the prompt.
            if (c.fileThere)
                WriteFile(c.file);
            Win(c.time);
            CHECK(PromptOpen() == c.prompt);
            CHECK(game.boxes.empty());
            // Winning alone creates no file; that waits for the name.
            CHECK(FileExists(RecordsFileName) == c.fileThere);
        }
}

TEST_CASE_FIXTURE(EndGame, "insertion")
{
    struct Case {
        const char* name;
        std::string file;
        int time;
        std::vector<String> times;
        int place;
    };
    // The place counts from 1. A new time goes behind equal ones: 20 among 10, 20, 20, 30 comes
    // fourth. The table holds ten, so with twelve records and a time of 6 the old tenth, 300, is
    // pushed out. A file shorter than one record counts as empty.
    const Case cases[] = {
        {"behind equal times", Times({10, 20, 20, 30}), 20, {"  10 с.", "  20 с.", "  20 с.", "  20 с.", "  30 с."}, 4},
        {"best of all", Times({10, 20}), 5, {"  5 с.", "  10 с.", "  20 с."}, 1},
        {"last of nine", Times({1, 2, 3, 4, 5, 6, 7, 8, 9}), 70,
         {"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.", "  7 с.", "  8 с.", "  9 с.", " 1 мин. 10 с."}, 10},
        {"the tenth drops out", Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}), 299,
         {"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.", "  7 с.", "  8 с.", "  9 с.", " 4 мин. 59 с."}, 10},
        {"12 records", Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 400, 500}), 6,
         {"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.", "  6 с.", "  7 с.", "  8 с.", "  9 с."}, 7},
        {"empty file", "", 42, {"  42 с."}, 1},
        {"short file", std::string(20, 'z'), 42, {"  42 с."}, 1},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            WriteFile(c.file);
            Win(c.time);
            EnterName("Новый");
            CHECK(Column(2) == c.times);
            REQUIRE(Column(1).size() >= size_t(c.place));
            CHECK(Column(1).at(size_t(c.place - 1)) == "Новый");
            std::vector<String> places;
            for (size_t i = 1; i <= c.times.size(); ++i)
                places.push_back("  " + std::to_string(i));
            CHECK(Column(0) == places);
            const std::string after = ReadFile();
            // The file grows to hold the table but is not cut. Nine records of 28 bytes become
            // ten, 252 to 280 bytes, while twelve stay at 336 and the 20 stray bytes become one
            // record of 28.
            CHECK(after.size() == std::max(c.file.size(), c.times.size() * RecordSize));
            // Place 7 begins at byte 6 * 28 = 168.
            CHECK(Mid(after, size_t((c.place - 1) * RecordSize), RecordSize) == Bytes(MakeRecord("Новый", c.time)));
            // Bytes past the rewritten records stay as they were.
            CHECK(Mid(after, c.times.size() * RecordSize) == Mid(c.file, c.times.size() * RecordSize));
        }
}

// The folder is new and holds no records file, so the menu item answers with a message and leaves
// Form2 hidden.
TEST_CASE_FIXTURE(EndGame, "no records yet")
{
    Form1->N7Click(nullptr);
    driver::Choose(Form1->N4);
    REQUIRE(game.boxes.size() == size_t(1));
    CHECK(game.boxes[0].text == "Пока рекордов нет");
    CHECK(game.boxes[0].caption == "Увы !");
    CHECK(game.boxes[0].flags == MB_OK);
    CHECK(!Form2->Visible());
}

TEST_CASE_FIXTURE(EndGame, "the table screen")
{
    // The times cover the three forms of the text: 0 still shows its seconds, 75 is 1 minute 15,
    // and 3661 is 3600 + 60 + 1. The & and <i> must come out as typed, not as a shortcut or
    // markup.
    WriteFile(Table({{"Аня", 0}, {"Bob & <i>", 75}, {"", 3661}}));
    driver::Choose(Form1->N4);
    CHECK(Form2->Visible());
    CHECK(Form2->Caption() == "Таблица рекордов");
    CHECK(Form2->ClientWidth() == 387);
    CHECK(Form2->ClientHeight() == 270);
    CHECK(driver::ShownBounds(RecordGrid) == driver::Bounds{9, 9, 368, 213});
    CHECK(driver::ShownBounds(PanelButton) == driver::Bounds{129, 235, 130, 25});
    CHECK(Column(0) == std::vector<String>{"  1", "  2", "  3"});
    CHECK(Column(1) == std::vector<String>{"Аня", "Bob & <i>", ""});
    CHECK(Column(2) == std::vector<String>{"  0 с.", " 1 мин. 15 с.", "1 ч. 1 мин. 1 с."});
    CHECK(RecordGrid->Cells(0, 0) == "Место");
    CHECK(RecordGrid->Cells(1, 0) == "Имя");
    CHECK(RecordGrid->Cells(2, 0) == "Время");
    CHECK(RecordGrid->Options() == (goFixedVertLine | goFixedHorzLine | goVertLine));
    CHECK(RecordGrid->Font()->Style() == fsBold);
    CHECK(RecordGrid->Font()->Name() == "MS Sans Serif");
    CHECK(RecordGrid->RowHeights(0) == 30);
    for (int row = 1; row <= 10; ++row)
        CHECK(RecordGrid->RowHeights(row) == 17);
    CHECK(RecordGrid->ColWidths(0) == 50);
    CHECK(RecordGrid->ColWidths(1) == 200);
    CHECK(RecordGrid->ColWidths(2) == 120);
    CHECK(!RecordGrid->Ctl3D());
    for (TControl* hidden : std::initializer_list<TControl*>{Form2->ProgramIcon, TitleLabel, SymbolLabel, LineLabel,
                                                             PanelBevel, PanelImage, TextLabel, NameEdit})
        CHECK(!hidden->Visible());
    // The header row and ten data rows fill the flat grid exactly.
    int height = 2;
    // Each row takes its height and one pixel more: 2 + (30 + 1) + 10 * (17 + 1) = 213, the grid's
    // height above.
    for (int row = 0; row <= 10; ++row)
        height += RecordGrid->RowHeights(row) + 1;
    CHECK(height == 213);

    // A shorter file later: rows it does not reach are cleared.
    WriteFile(Table({{"Вика", 9}}));
    Form1->N4Click(nullptr);
    CHECK(Column(1) == std::vector<String>{"Вика"});
}

// The file is the same bytes on every platform. These are the bytes the Windows program wrote
// for three wins: the program writes them for the same wins, and reads them back as they were.
TEST_CASE_FIXTURE(EndGame, "the records file moves between Linux and Windows")
{
    // The length is given because the records contain zero bytes, at which the literal would
    // otherwise end.
    const std::string windows(
        "\x03\x42\x6f\x62\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00"
        "\x0c\xa8\xeb\xea\xe0\x20\xc8\xe2\xe0\xed\xee\xe2\xe0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4b\x00\x00\x00"
        "\x08\xab\xa8\xe6\xbb\x20\xb9\x20\x32\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4d\x0e\x00\x00",
        3 * RecordSize);
    WriteFile(windows);
    driver::Choose(Form1->N4);
    CHECK(Column(1) == std::vector<String>{"Bob", "Ёлка Иванова", "«Ёж» № 2"});
    CHECK(Column(2) == std::vector<String>{"  5 с.", " 1 мин. 15 с.", "1 ч. 1 мин. 1 с."});
    driver::Click(PanelButton);

    // The wins below must build the file from nothing, or the old records would take part in the
    // ordering.
    REQUIRE(std::filesystem::remove(RecordsFileName));
    // The wins come out of order on purpose. The file must end up sorted by time, 5, 75, 3661,
    // whichever was entered first.
    const std::pair<int, String> wins[] = {{75, "Ёлка Иванова"}, {3661, "«Ёж» № 2"}, {5, "Bob"}};
    for (const auto& [seconds, name] : wins) {
        Win(seconds);
        EnterName(name);
    }
    // Compared as hex so that a mismatch can be read in the test's output.
    CHECK(Hex(ReadFile()) == Hex(windows));
}

TEST_CASE_FIXTURE(EndGame, "a damaged name length")
{
    std::string file = Times({5});
    // A length of 200 exceeds the 21 bytes a name can have. The reader must stop at 21 and not run
    // on into the time.
    file[0] = char(200);
    file.replace(1, 21, std::string(21, 'x'));
    WriteFile(file);
    Form1->N4Click(nullptr);
    CHECK(Column(1) == std::vector<String>{String(21, 'x')});
    // The faster win takes first place and moves the damaged record to second, so its length byte
    // is now at offset 28.
    Win(3);
    EnterName("Y");
    // The stored entry is written back with its length as read.
    const std::string after = ReadFile();
    REQUIRE(after.size() > size_t(RecordSize));
    CHECK(after[RecordSize] == char(21));
}

TEST_CASE_FIXTURE(EndGame, "the table while the prompt is open abandons the name")
{
    WriteFile(Times({10}));
    Win(5);
    TypeName("Забытый");
    driver::Choose(Form1->N4);
    CHECK(!NameEdit->Visible());
    // The button has gone back to closing the window: the typed name is dropped and the file keeps
    // its single record.
    driver::Click(PanelButton);
    CHECK(!Form2->Visible());
    CHECK(ReadFile() == Times({10}));
}

// The prompt is not modal: a new game can start, or a later win that does not make the
// table can come, before the press. The entry keeps the time the prompt states.
TEST_CASE_FIXTURE(EndGame, "the stored time is the prompt's time")
{
    const std::pair<const char*, bool> cases[] = {{"new game dealt", false},
                                                  {"a second win that does not qualify", true}};
    for (const auto& [name, secondWin] : cases)
        SUBCASE(name)
        {
            // Ten records ending in 100 let the 95 in and keep the later 100 out, so the second
            // win leaves the first one's prompt standing.
            if (secondWin)
                WriteFile(Times({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
            Win(95);
            CHECK(PromptOpen());
            TypeName("Ира");
            if (secondWin) {
                Win(100); // equal to the tenth: no prompt of its own
            } else {
                driver::Choose(Form1->N3);
                CHECK(game.boxes.empty()); // the game was over: no question
                // Two ticks of the new game's clock, called directly. If the entry took its time
                // from the running game, it would no longer be 95.
                Form1->Timer1Timer(nullptr);
                Form1->Timer1Timer(nullptr);
            }
            CHECK(PromptOpen());
            CHECK(LineLabel->Caption() == "Вы уложились за  1 минуту 35 секунд");
            driver::Click(PanelButton);
            CHECK(Column(0).size() == (secondWin ? 10u : 1u));
            // 95 ranks behind 90 and replaces the 100, so it is the tenth record, at byte 9 * 28 =
            // 252. Without an earlier file it is the first, at 0.
            CHECK(Mid(ReadFile(), secondWin ? 9 * RecordSize : 0, RecordSize) == Bytes(MakeRecord("Ира", 95)));
        }
}

// What the box shows is what the file stores: composed, without what the code page lacks,
// without controls and invisible characters, at most 21 characters.
TEST_CASE_FIXTURE(EndGame, "the name box")
{
    struct Case {
        const char* name;
        String input;
        String shown;
        std::string stored;
    };
    // The limit of 21 applies after composing: 22 letters sent as 44 characters still give 21.
    // Some literals are split in two because a hex escape would otherwise swallow a following
    // digit or letter from a to f.
    const Case cases[] = {
        {"Cyrillic and signs", "Ёлка №1 € <b>", "Ёлка №1 € <b>", "\xA8\xEB\xEA\xE0 \xB9" "1 \x88 <b>"},
        {"letters outside the code page", "Zoë 日本😀", "Zo ", "Zo "},
        {"decomposed letters", "Е\u0308ж и\u0306", "Ёж й", "\xA8\xE6 \xE9"},
        {"controls", "a\nb\tc\rd\x1b" "e\x7f" "f", "abcdef", "abcdef"},
        // Typed only: text on the Windows clipboard ends at its first NUL.
        {"a NUL", String("a") + '\0' + "b", "ab", "ab"},
        {"bidirectional overrides", "\u202Eabc\u202C\u2067d\u200F", "abcd", "abcd"},
        {"zero-width and soft hyphen", "a\u200Bb\u200Cc\u200Dd\uFEFFe\u00ADf\u2060g", "abcdefg", "abcdefg"},
        {"21 characters", "АБВГДЕЁЖЗИЙКЛМНОПРСТУ", "АБВГДЕЁЖЗИЙКЛМНОПРСТУ",
         "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3"},
        {"25 characters", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},
        {"22 composed from 44", Repeated("Е\u0308", 22), Repeated("Ё", 21), std::string(21, '\xA8')},
    };
    for (const Case& c : cases)
        for (bool pasted : {false, true}) {
            if (pasted && c.input.find('\0') != String::npos)
                continue;
            // The prefix keeps the names of the typed and the pasted run of one case apart, as
            // doctest needs to tell them apart.
            SUBCASE(((pasted ? "pasted " : "typed ") + String(c.name)).c_str())
            {
                Win(7);
                if (pasted)
                    driver::Paste(NameEdit, c.input);
                else
                    TypeName(c.input);
                CHECK(NameEdit->Text() == c.shown);
                CHECK(driver::ShownText(NameEdit) == c.shown);
                driver::Click(PanelButton);
                const std::string bytes = ReadFile();
                REQUIRE(!bytes.empty());
                // The first byte is the length of the name and is read as unsigned, so that just
                // the name is compared and not its padding.
                CHECK(Mid(bytes, 1, uint8_t(bytes[0])) == c.stored);
                CHECK(Column(1) == std::vector<String>{c.shown});
            }
        }
}

// There is no file yet, so both wins qualify. The second must empty the box of the unconfirmed
// name and state its own time.
TEST_CASE_FIXTURE(EndGame, "a second win rebuilds the prompt")
{
    Win(50);
    TypeName("Первый");
    Win(40);
    CHECK(PromptOpen());
    CHECK(NameEdit->Text() == String());
    CHECK(LineLabel->Caption() == "Вы уложились за   40 секунд");
}

// A move nested in another's wait solves the game; the outer move, finishing, checks again.
TEST_CASE_FIXTURE(EndGame, "solved inside a move: the game ends once for each successful check")
{
    OneMoveFromSolved(8);
    int prompts = 0;
    bool clicked = false;
    // Takes the place of the fixture's tick source. The first look comes from the wait of the
    // outer move started below, so the click in here lands in the middle of that move.
    seams::SetTickSource([&, ticks = uint32_t(0)]() mutable {
        if (!clicked) {
            // Set before the click, because the nested move looks at the ticks too and would
            // otherwise click again without end.
            clicked = true;
            driver::Click(Form1->BitBtn3); // solves it
            prompts += PromptOpen();
            NameEdit->SetText("x"); // a prompt built afresh would empty the box
        }
        return ticks += 10;
    });
    // The outer move turns the left ring once more: no longer solved, no second end.
    Form1->BitBtn3->SetEnabled(true);
    // By the time this returns, the nested move has solved the game and the outer one has broken
    // the arrangement again. One prompt and an untouched "x" show that its check brought no second
    // end.
    driver::Click(Form1->BitBtn4);
    CHECK(prompts == 1);
    CHECK(NameEdit->Text() == "x");
}

TEST_CASE_FIXTURE(EndGame, "the file held by another copy")
{
    WriteFile(Times({10, 20}));
    // The game is won before the file is locked, so the prompt is already up when storing the name
    // fails.
    Win(5);
    {
        LockHolder other;
        REQUIRE(other.Holding());
        EnterName("Стоп");
        REQUIRE(game.boxes.size() == size_t(1));
        CHECK(game.boxes[0].text == CannotOpen);
        CHECK(game.boxes[0].caption == "Перекатень");
        // A refused write leaves the prompt up, so the name can be entered again.
        CHECK(PromptOpen());
        // Asking for the table takes the prompt down even though the file cannot be opened. That
        // is why the game is won once more after the lock is gone.
        driver::Choose(Form1->N4);
        REQUIRE(game.boxes.size() == size_t(2));
        CHECK(game.boxes[1].text == CannotOpen);
        CHECK(!Form2->Visible());
    }
    CHECK(ReadFile() == Times({10, 20}));
    // Once the other copy lets go, the same press stores the name.
    Win(5);
    EnterName("Стоп");
    REQUIRE(!Column(1).empty());
    CHECK(Column(1).at(0) == "Стоп");
}

TEST_CASE_FIXTURE(EndGame, "a read-only file")
{
    WriteFile(Times({10, 20}));
    std::filesystem::permissions(RecordsFileName, std::filesystem::perms(0444));
#ifndef _WIN32
    // 0705 lets other users list and enter the folder but not write in it.
    REQUIRE(chmod(".", 0705) == 0); // nor may the player make files beside it
#endif
    if (!ReadOnlyBinds()) {
        MESSAGE("the player may write a read-only file here (Wine run by root): nothing to show");
        return;
    }
    // The body answers with a number that is checked outside: 0 for success, 2 when no prompt
    // came, 3 when the two refusals were not both reported or Form2 stayed open.
    const int status = AsPlayer([this] {
        Win(5); // reading the last record still works
        if (!PromptOpen())
            return 2;
        EnterName("Нет");
        driver::Choose(Form1->N4);
        const bool reported = game.boxes.size() == 2 && game.boxes[0].text == CannotOpen
            && game.boxes[1].text == CannotOpen;
        return reported && !Form2->Visible() ? 0 : 3;
    });
    CHECK(status == 0);
    CHECK(ReadFile() == Times({10, 20}));
}

// A write the disk cannot take is reported, the prompt stays, the file keeps its bytes.
TEST_CASE_FIXTURE(EndGame, "a failed write is reported")
{
    // The new time of 5 belongs before 10 and 20, so storing it rewrites the file from its first
    // byte. Unchanged contents therefore show that no part of the write was left behind.
    const std::pair<const char*, std::string> cases[] = {{"growing file", Times({10, 20})}, {"new file", ""}};
    for (const auto& [name, file] : cases)
        SUBCASE(name)
        {
            const bool fileThere = !file.empty();
            if (fileThere)
                WriteFile(file);
            Win(5);
            // The file may not grow past its present size.
            const int status = OnFullDisk(fileThere ? 2 * RecordSize : 0, [this] {
                EnterName("Полный");
                const bool reported = game.boxes.size() == 1 && game.boxes[0].text == "Stream write error";
                return reported && PromptOpen() ? 0 : 4;
            });
            CHECK(status == 0);
            // Where there was no file before, the failed attempt must not leave an empty one.
            CHECK(FileExists(RecordsFileName) == fileThere);
            CHECK(ReadFile() == file);
        }
}
