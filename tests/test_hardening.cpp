// SPDX-License-Identifier: MIT
// The program under load and faults: click floods during moves, two copies sharing the
// records file, a copy crashing at every step it takes on the disk, and a records file it
// cannot use.

#include "board/play.h"
#include "disk.h"
#include "faults.h"
#include "game.h"

#include <doctest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace {
TControl* L(int k) { return Slots(LeftSlots + k); }

// Every ball stands on exactly one slot object, exactly on its position.
bool BallsOnSlots()
{
    std::vector<int> seen(BallCount, 0);
    for (int e = LeftSlots; e < RightSlots + RingSlots; ++e) {
        if (e == LeftSlots + 19 || e == RightSlots + 19)
            continue; // the shared slots, seen as R14 and L14
        const int b = Slots(e)->Tag();
        if (b < 0 || b >= BallCount || Balls(b)->Left() != Slots(e)->Left() || Balls(b)->Top() != Slots(e)->Top())
            return false;
        ++seen[size_t(b)];
    }
    return std::count(seen.begin(), seen.end(), 1) == BallCount;
}

bool PromptOpen() { return Form2->Visible() && NameEdit->Visible(); }

// The windows, with a tick count that moves on 10 ms at each look.
struct Windows : GameWindows {
    Windows()
    {
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    }
};

// The entries stored, best first: what the file must hold, byte for byte, whatever was refused.
std::string StoredTable(std::vector<std::pair<String, int32_t>> stored)
{
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return Table(stored);
}

// Every file in the folder gone.
void ClearFolder()
{
    for (const auto& entry : fs::directory_iterator("."))
        fs::remove_all(entry.path());
}

// A fresh folder and the windows.
struct Hardening {
    ScratchDirectory dir;
    Windows windows;
    std::vector<ShownBox>& boxes = windows.boxes;
};

// What a win came to: the entry stored and the table shown, or refused with the open or
// create error (at the end of the game, or at the press of the prompt's button).
enum Outcome { Stored, Refused, Neither };

bool OnlyOpenError(const GameWindows& game)
{
    return game.boxes.size() == 1 && (game.boxes[0].text == "Cannot open file vurma.rek" ||
                                      game.boxes[0].text == "Cannot create file vurma.rek");
}

Outcome Press(GameWindows& game)
{
    game.boxes.clear();
    driver::Click(PanelButton);
    if (game.boxes.empty() && !PromptOpen())
        return Stored;
    return OnlyOpenError(game) && PromptOpen() ? Refused : Neither;
}

// Enters the name once the game has ended.
Outcome StoreAfterEnd(GameWindows& game, const String& name)
{
    if (!PromptOpen())
        return OnlyOpenError(game) ? Refused : Neither;
    TypeName(name);
    return Press(game);
}

// Wins in the given time and enters the name.
Outcome WinAndStore(GameWindows& game, int time, const String& name)
{
    game.boxes.clear();
    OneMoveFromSolved(time);
    driver::Click(Form1->BitBtn3);
    return StoreAfterEnd(game, name);
}

// ---- Parts the copies play ----

// Forty wins one after another, each better than all before: every press either stores its
// entry or is refused while the other copy holds the file, and is tried again.
int EnterNames(int first)
{
    Windows game;
    // Clicks, and tells whether the other copy held the file: the open error in the box.
    auto refusedAfter = [&game](TControl* button) {
        game.boxes.clear();
        driver::Click(button);
        return OnlyOpenError(game);
    };
    for (int i = 0; i < 40; ++i) {
        const int time = first + 2 * (39 - i);
        do
            OneMoveFromSolved(time);
        while (refusedAfter(Form1->BitBtn3)); // the end of game may find the file held too
        if (!PromptOpen())
            continue; // the other copy has stored ten better times
        TypeName("Игрок " + std::to_string(time));
        while (refusedAfter(PanelButton) && PromptOpen())
            ;
        if (PromptOpen() || (!game.boxes.empty() && game.boxes[0].text != "Cannot open file vurma.rek"))
            return 20; // neither stored nor refused
    }
    return 0;
}

// Stores a name, crashing right after the given step on the disk (0: none); the number of
// steps taken.
int StoreAndCrash(int time, int crashAfter)
{
    Windows game;
    OneMoveFromSolved(time);
    driver::Click(Form1->BitBtn3);
    TypeName("Новый");
    int steps = 0;
    seams::SetFileStepHook([&](const char* step, const String&) {
        if (strcmp(step, "exists") != 0 && ++steps == crashAfter)
            driver::Crash();
        return true;
    });
    driver::Click(PanelButton);
    return PromptOpen() ? 200 : steps;
}

// Stores a name, waiting at its first test for the file until the starter says go.
int StoreSecond()
{
    Windows game;
    OneMoveFromSolved(20);
    driver::Click(Form1->BitBtn3);
    TypeName("Второй");
    bool held = false;
    seams::SetFileStepHook([&](const char* step, const String&) {
        if (!held && strcmp(step, "exists") == 0) {
            held = true;
            TellStarter('c');
            driver::HearStarter();
        }
        return true;
    });
    driver::Click(PanelButton);
    return held && game.boxes.empty() && !PromptOpen() ? 0 : 1;
}
// Wins in the given time and stores "Копия", stopping after the given step on the disk (0:
// none) until the starter says go; what the win came to.
int StoreStopping(int time, int stopAfter)
{
    Windows game;
    int steps = 0;
    seams::SetFileStepHook([&](const char* step, const String&) {
        if (strcmp(step, "exists") != 0 && ++steps == stopAfter) {
            TellStarter('p');
            driver::HearStarter();
        }
        return true;
    });
    return WinAndStore(game, time, "Копия");
}

// Round after round, at the starter's word: wins in its own time and stores a name, then
// tells the starter what the win came to. Waits for the others take real time here.
int StoreRounds(int copy, int rounds)
{
    GameWindows game;
    std::mt19937 random{unsigned(copy)};
    for (int round = 0; round < rounds; ++round) {
        if (driver::HearStarter() != 'g')
            return 30;
        for (int spin = int(random() % 40); spin > 0; --spin) // to meet the others at varying moments
            Application->ProcessMessages();
        game.boxes.clear();
        OneMoveFromSolved(10 * round + copy);
        Form1->EndGame(); // as the winning turn ends it, without the turn's frames in real time
        TellStarter("srn"[StoreAfterEnd(game, "Копия " + std::to_string(copy))]);
    }
    return 0;
}

// Wins with a table already there and stores "Держит", holding the table at its first step
// until the starter says go; then tells it the entry is stored.
int StoreHolding(int time)
{
    Windows game;
    OneMoveFromSolved(time);
    driver::Click(Form1->BitBtn3);
    TypeName("Держит");
    bool held = false;
    seams::SetFileStepHook([&](const char* step, const String&) {
        if (!held && strcmp(step, "exists") != 0) {
            held = true;
            TellStarter('h');
            driver::HearStarter();
        }
        return true;
    });
    const Outcome outcome = Press(game);
    TellStarter('d');
    return held && outcome == Stored ? 0 : 1;
}
} // namespace

TEST_CASE("another copy" * doctest::skip())
{
    PlayPart({
        {"enter", [](const std::vector<int>& n) { return EnterNames(n.at(0)); }},
        {"store", [](const std::vector<int>& n) { return StoreAndCrash(n.at(0), n.at(1)); }},
        {"second", [](const std::vector<int>&) { return StoreSecond(); }},
        {"stopping", [](const std::vector<int>& n) { return StoreStopping(n.at(0), n.at(1)); }},
        {"rounds", [](const std::vector<int>& n) { return StoreRounds(n.at(0), n.at(1)); }},
        {"holding", [](const std::vector<int>& n) { return StoreHolding(n.at(0)); }},
    });
}

// Hundreds of commands fired at varying moments inside running moves.
TEST_CASE_FIXTURE(Hardening, "a flood of clicks and commands during moves")
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
        SUBCASE(("seed " + std::to_string(seed)).c_str())
        {
            std::mt19937 random(seed);
            const auto below = [&random](unsigned n) { return int(random() % n); };
            windows.answer = [&](const String&) { return below(2) ? IDYES : IDNO; };
            driver::Choose(Form1->N3);
            TBitBtn* buttons[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
            TMenuItem* commands[] = {Form1->N3, Form1->N4, Form1->N6, Form1->Tolvirex1, Form1->N7};
            int fired = 0, deepest = 0;
            uint32_t ticks = 0;
            seams::SetTickSource([&] {
                deepest = std::max(deepest, MoveDepth());
                // Now and then, not at every look at the clock, so waits also pass undisturbed.
                if (fired < 400 && below(3) == 0) {
                    ++fired;
                    const int what = below(12);
                    if (what < 8)
                        driver::Click(buttons[what % 4]);
                    else if (what < 11)
                        driver::Choose(commands[below(5)]);
                    else
                        Form1->Timer1Timer(nullptr);
                }
                return ticks += 1 + unsigned(below(20));
            });
            driver::Click(Form1->BitBtn2);
            CHECK(fired == 400);
            CHECK(deepest > 10);
            CHECK(deepest <= MaxMoveDepth);
            CHECK(MoveDepth() == 0);
            CHECK(BallsOnSlots());
        }
}

// Closing during nested moves ends the program once every move has finished.
TEST_CASE_FIXTURE(Hardening, "closing during nested moves")
{
    Form1->N3Click(nullptr);
    std::vector<int> left;
    for (int k = 0; k < 20; ++k)
        left.push_back(L(k)->Tag());
    int looks = 0;
    seams::SetTickSource([&, ticks = uint32_t(0)]() mutable {
        ++looks;
        if (looks == 2 || looks == 4)
            driver::Click(Form1->BitBtn3);
        if (looks == 6 && MoveDepth() == 3)
            driver::Choose(Form1->N5);
        return ticks += 10;
    });
    CHECK(driver::RunMessageLoop([] { driver::Click(Form1->BitBtn2); }, 10000) == 0);
    CHECK(Application->Terminated());
    CHECK(MoveDepth() == 0);
    // The right ring turned once and the left twice, shared slots included.
    CHECK(BallsOnSlots());
    std::vector<int> leftNow;
    for (int k = 0; k < 20; ++k)
        leftNow.push_back(L(k)->Tag());
    CHECK(leftNow != left);
    CHECK(!driver::Showing(Form1));
}

// Two copies of the program enter names into one records file at the same time, each
// better than all before it: a press either stores its entry or is refused and retried.
// The ten best of all must end up in the file, none lost, none twice.
TEST_CASE_FIXTURE(Hardening, "two copies at once")
{
    WriteFile(Times({1000}));
    driver::Copy first(CopyArguments(), "enter 1");
    driver::Copy second(CopyArguments(), "enter 2");
    const std::vector<int> status = {first.Wait(120000), second.Wait(120000)};
    CHECK(status == std::vector<int>{0, 0});
    std::string expected;
    for (int t = 1; t <= 10; ++t)
        expected += Bytes(MakeRecord("Игрок " + std::to_string(t), t));
    CHECK(ReadFile() == expected);
}

TEST_CASE_FIXTURE(Hardening, "the file held while the other copy waits")
{
    WriteFile(Times({10, 20}));
    LockHolder other;
    REQUIRE(other.Holding());
    driver::Choose(Form1->N4);
    OneMoveFromSolved(5);
    driver::Click(Form1->BitBtn3); // the end of game can't read it
    REQUIRE(boxes.size() == size_t(2));
    CHECK(boxes[0].text == "Cannot open file vurma.rek");
    CHECK(boxes[1].text == "Cannot open file vurma.rek");
    CHECK(!Form2->Visible());
    other.Release();
    WinAndEnter(5, "Потом");
    CHECK(ReadFile() == Times({5, 10, 20}).replace(0, RecordSize, Bytes(MakeRecord("Потом", 5))));
}

// The program crashed after each step that touches the disk while it stores a name: the
// next open sees the whole old table or the whole new one, byte for byte, and the open that
// may write leaves that table on the disk.
TEST_CASE_FIXTURE(Hardening, "crashed at every step")
{
    struct Case {
        const char* name;
        std::string before; // empty: no file yet
        int time;
        std::string journal; // left beside it by an earlier crash; empty: none
        bool linked; // the table has a second name, as another folder would give it
    };
    const std::string full = Times({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    // A rewrite of a table since deleted, cut short once its journal was on the disk.
    const std::string stale = Journal(Times({10, 20}), Times({5, 10, 20}));
    // Rewrites of a deleted table of none or one record, which the first entry ("Новый" in 42
    // seconds) matches byte for byte, each byte the old table's or the new one's.
    const std::string entry = Table({{"Новый", 42}}), itsName = Table({{"Новый", 7}}), itsTime = Table({{"Другой", 42}});
    const Case cases[] = {
        {"new file", "", 42, "", false},
        {"growing table", Times({10, 20, 30}), 15, "", false},
        {"full table", full, 45, "", false},
        {"full table and stray bytes", full + "stray", 5, "", false},
        {"new file beside a deleted table's journal", "", 42, stale, false},
        {"new file beside the journal of an empty table made the entry", "", 42, Journal("", entry), false},
        {"new file beside the journal of an empty table made the entry and more", "", 42, Journal("", entry + itsTime), false},
        {"new file beside the journal of the entry grown", "", 42, Journal(entry, entry + itsTime), false},
        {"new file beside the journal of its name made its time", "", 42, Journal(itsName, itsTime + entry), false},
        {"new file beside the journal of its time made its name", "", 42, Journal(itsTime, itsName + itsTime), false},
        {"growing table beside another table's journal", Times({30, 40}), 35, stale, false},
        {"table with a second name", Times({10, 20, 30}), 15, "", true},
    };
    const bool secondNames = SecondNamesMade();
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            if (c.linked && !secondNames) {
                MESSAGE("no file here has a second name: nothing to show");
                continue;
            }
            const auto restore = [&] {
                ClearFolder();
                if (!c.before.empty())
                    WriteFile(c.before);
                if (!c.journal.empty())
                    WriteFile(c.journal, JournalFile);
                if (c.linked)
                    fs::create_hard_link(RecordsFileName, "second name");
            };
            // Stores the name in a copy crashed after the given step; the copy's result.
            const auto store = [&c](int crashAfter) {
                return driver::Copy(CopyArguments(), "store " + std::to_string(c.time) + " " + std::to_string(crashAfter))
                    .Wait();
            };
            // What an open sees: the table it reads, or no file.
            const auto seen = [](uint16_t mode) {
                if (!FileExists(RecordsFileName))
                    return std::string();
                RecordsFile file(mode);
                std::string table;
                for (int k = 0; k < file.Count(); ++k)
                    table += Bytes(file.Read(k));
                return table;
            };

            restore();
            const int steps = store(0);
            REQUIRE((steps > 1 && steps < 200));
            const std::string after = ReadFile();
            const std::string oldTable = c.before.substr(0, c.before.size() / RecordSize * RecordSize);
            const std::string newTable = after.substr(0, 10 * RecordSize);
            CHECK(after != c.before);

            int sawOld = 0, sawNew = 0;
            for (int k = 1; k <= steps; ++k) {
                INFO("crashed after step ", k);
                restore();
                CHECK(store(k) == -1);
                // Another folder, with no journal of this one's, finds the table whole.
                if (c.linked)
                    CHECK((ReadFile("second name") == c.before || ReadFile("second name") == after));
                const std::string read = seen(fmOpenRead);
                CHECK((read == oldTable || read == newTable));
                CHECK(seen(fmOpenReadWrite) == read);
                CHECK(ReadFile() == (read == newTable ? after : c.before));
                if (c.before.empty()) // no table, or the new one: never an empty file
                    CHECK((!fs::exists(RecordsFileName) || ReadFile() == after));
                CHECK((!fs::exists(JournalFile) || !FileExists(RecordsFileName))); // none without a table to belong to
                ++(read == newTable ? sawNew : sawOld);
            }
            CHECK((sawOld > 0 || c.linked)); // a table with a second name is one write
            CHECK(sawNew > 0);
        }
}

// Another copy takes the file the moment the entry is on the disk: the table shown is the
// one just stored, with no error, as the file is not opened again to show it.
TEST_CASE_FIXTURE(Hardening, "the file taken by another copy as soon as the entry is stored")
{
    for (const bool fileThere : {false, true})
        SUBCASE(fileThere ? "a rewrite" : "a first entry")
        {
            if (fileThere)
                WriteFile(Times({10, 20}));
            OneMoveFromSolved(15);
            driver::Click(Form1->BitBtn3);
            TypeName("Сразу");
            bool stored = false;
            std::optional<LockHolder> other;
            seams::SetFileStepHook([&](const char* step, const String& name) {
                stored = stored || (name == RecordsFileName && (String(step) == "flush" || String(step) == "rename"));
                if (stored && !(other && other->Holding()))
                    other.emplace(); // taken as soon as the entry lets go of it
                return true;
            });
            driver::Click(PanelButton);
            seams::SetFileStepHook(nullptr);
            if (!other || !other->Holding())
                other.emplace();
            CHECK(other->Holding());
            CHECK(boxes.empty());
            CHECK(Form2->Visible());
            CHECK(Form2->Caption() == "Таблица рекордов");
            CHECK(RecordGrid->Cells(1, fileThere ? 2 : 1) == "Сразу");
            other.reset();
            CHECK(ReadFile() == (fileThere ? Table({{"Игрок 10", 10}, {"Сразу", 15}, {"Игрок 20", 20}}) : Table({{"Сразу", 15}})));
        }
}

// Two copies find no file; one goes on to store its entry while the other waits between
// its test and its creation. Both entries are kept.
TEST_CASE_FIXTURE(Hardening, "two copies create the file")
{
    driver::Copy second(CopyArguments(), "second");
    char c = 0;
    REQUIRE(second.Receive(c));
    REQUIRE(c == 'c');
    CHECK(!FileExists(RecordsFileName));
    WinAndEnter(10, "Первый");
    second.Send('g');
    CHECK(second.Wait() == 0);
    CHECK(ReadFile() == Table({{"Первый", 10}, {"Второй", 20}}));
}

TEST_CASE_FIXTURE(Hardening, "the records file is a folder")
{
    REQUIRE(fs::create_directory(RecordsFileName));
    driver::Choose(Form1->N4);
    REQUIRE(boxes.size() == size_t(1));
    CHECK(boxes[0].text == "Пока рекордов нет");
    WinAndEnter(5, "Папка");
    REQUIRE(boxes.size() == size_t(2));
    CHECK(boxes[1].text == "Cannot create file vurma.rek");
    CHECK(PromptOpen());
    CHECK(fs::is_directory(RecordsFileName));
}

// A folder put in place of the table after the game found the table there, by someone who may
// write the folder: the end of the game refuses it at once.
TEST_CASE_FIXTURE(Hardening, "a folder put in place of the table")
{
    WriteFile(Times({10, 20}));
    seams::SetFileStepHook([](const char* step, const String& name) {
        if (String(step) == "exists" && name == RecordsFileName && fs::is_regular_file(RecordsFileName)) {
            fs::remove(RecordsFileName);
            fs::create_directory(RecordsFileName);
        }
        return true;
    });
    OneMoveFromSolved(5);
    driver::Click(Form1->BitBtn3);
    seams::SetFileStepHook(nullptr);
    REQUIRE(boxes.size() == size_t(1));
    CHECK(boxes[0].text == "Cannot open file vurma.rek");
    CHECK(!PromptOpen());
}

// Two copies make the first entry at once: one stops after each step of its save in turn while
// the other saves, this program's and the copy's in both orders. Neither takes the other's
// file: every entry stored is in the table once, none refused is there, and no spare file is
// left.
TEST_CASE_FIXTURE(Hardening, "first entries at once, one stopped at each step")
{
    const int steps = driver::Copy(CopyArguments(), "store 20 0").Wait();
    REQUIRE((steps > 1 && steps < 200));
    int bothStored = 0;
    const auto check = [&](Outcome mine, int theirs) {
        CHECK(mine != Neither);
        CHECK((theirs == Stored || theirs == Refused));
        std::vector<std::pair<String, int32_t>> stored;
        if (mine == Stored)
            stored.push_back({"Первый", 10});
        if (theirs == Stored)
            stored.push_back({"Копия", 20});
        CHECK(ReadFile() == StoredTable(stored));
        CHECK(FilesHere() == (stored.empty() ? std::vector<String>{} : std::vector<String>{RecordsFileName}));
        bothStored += stored.size() == 2;
    };
    for (int k = 1; k <= steps; ++k) {
        INFO("stopped after step ", k);
        {
            INFO("the copy stopped");
            ClearFolder();
            driver::Copy copy(CopyArguments(), "stopping 20 " + std::to_string(k));
            char c = 0;
            REQUIRE(copy.Receive(c));
            REQUIRE(c == 'p');
            const Outcome mine = WinAndStore(windows, 10, "Первый");
            copy.Send('g');
            check(mine, copy.Wait());
        }
        {
            INFO("this program stopped");
            ClearFolder();
            int seen = 0, theirs = -1;
            seams::SetFileStepHook([&](const char* step, const String&) {
                if (strcmp(step, "exists") != 0 && ++seen == k)
                    theirs = driver::Copy(CopyArguments(), "stopping 20 0").Wait();
                return true;
            });
            const Outcome mine = WinAndStore(windows, 10, "Первый");
            seams::SetFileStepHook(nullptr);
            check(mine, theirs);
        }
    }
    CHECK(bothStored > steps);
}

// Three copies make the first entry at once, round after round, each round from no file.
TEST_CASE_FIXTURE(Hardening, "three copies make the first entry at once")
{
    constexpr int Rounds = 40;
    std::vector<std::unique_ptr<driver::Copy>> copies;
    for (int c = 1; c <= 3; ++c)
        copies.push_back(std::make_unique<driver::Copy>(CopyArguments(), "rounds " + std::to_string(c) + " " + std::to_string(Rounds)));
    int allStored = 0;
    for (int round = 0; round < Rounds; ++round) {
        INFO("round ", round);
        ClearFolder();
        for (auto& copy : copies)
            copy->Send('g');
        std::vector<std::pair<String, int32_t>> stored;
        for (int c = 1; c <= 3; ++c) {
            char outcome = 0;
            REQUIRE(copies[size_t(c - 1)]->Receive(outcome));
            CHECK((outcome == 's' || outcome == 'r'));
            if (outcome == 's')
                stored.push_back({"Копия " + std::to_string(c), 10 * round + c});
        }
        CHECK(Hex(ReadFile()) == Hex(StoredTable(stored)));
        CHECK(FilesHere() == (stored.empty() ? std::vector<String>{} : std::vector<String>{RecordsFileName}));
        allStored += stored.size() == 3;
    }
    for (auto& copy : copies)
        CHECK(copy->Wait() == 0);
    MESSAGE(allStored, " of ", Rounds, " rounds stored all three entries");
}

// Another copy holds the table for half a second, the moment of its own save, just as this
// program's game ends: the end of the game waits for it, taking no input meanwhile, and both
// entries are stored.
TEST_CASE_FIXTURE(Hardening, "the table held for a moment as the game ends")
{
    WriteFile(Times({30}));
    driver::Copy other(CopyArguments(), "holding 20");
    char c = 0;
    REQUIRE(other.Receive(c));
    REQUIRE(c == 'h');
    uint32_t ticks = 0, waitFrom = 0;
    bool waiting = false, released = false;
    seams::SetFileStepHook([&](const char* step, const String& name) {
        if (!waiting && String(step) == "exists" && name == RecordsFileName) {
            waiting = true;
            waitFrom = ticks;
        }
        return true;
    });
    seams::SetTickSource([&] {
        ticks += 10;
        if (waiting && ticks - waitFrom == 200)
            driver::Choose(Form1->N3); // no input is taken meanwhile: no new game
        if (waiting && !released && ticks - waitFrom >= 500) {
            released = true;
            other.Send('g');
            REQUIRE(other.Receive(c));
            CHECK(c == 'd');
        }
        return ticks;
    });
    OneMoveFromSolved(10);
    driver::Click(Form1->BitBtn3);
    seams::SetFileStepHook(nullptr);
    CHECK(released);
    CHECK(boxes.empty());
    REQUIRE(PromptOpen());
    CHECK(Form1->Image1->Tag() == 0);
    CHECK(LineLabel->Caption() == "Вы уложились за   10 секунд");
    CHECK(other.Wait() == 0);
    TypeName("Ждал");
    CHECK(Press(windows) == Stored);
    CHECK(ReadFile() == Table({{"Ждал", 10}, {"Держит", 20}, {"Игрок 30", 30}}));
}
