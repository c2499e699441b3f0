// SPDX-License-Identifier: MIT
// The records file, its stream underneath, and times in words.

#include "disk.h"
#include "records/recordfile.h"
#include "records/timetext.h"

#include <doctest.h>

#include <climits>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {
const String CannotOpen = "Cannot open file vurma.rek";
const String CannotCreate = "Cannot create file vurma.rek";

std::string FromHex(const char* hex)
{
    std::string bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
    return bytes;
}
} // namespace

TEST_CASE_FIXTURE(ScratchDirectory, "count, read and rewrite")
{
    struct Case {
        const char* name;
        int size;
        int count;
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"27 bytes", 27, 0},
        {"one record", 28, 1},
        {"ten records and 10 stray bytes", 290, 10},
        {"twelve records", 12 * RecordSize, 10},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            std::string before;
            for (int k = 0; k < c.size / RecordSize; ++k)
                before += Bytes(MakeRecord("Игрок " + std::to_string(k), 100 + k));
            before += std::string(size_t(c.size % RecordSize), '\xEE');
            WriteFile(before);

            {
                RecordsFile file(fmOpenReadWrite);
                REQUIRE(file.Count() == c.count);
                for (int k = c.count - 1; k >= 0; --k) {
                    const RecordEntry entry = file.Read(k);
                    CHECK(RecordName(entry) == "Игрок " + std::to_string(k));
                    CHECK(RecordTime(entry) == 100 + k);
                }
                std::vector<RecordEntry> table;
                for (int k = 0; k < c.count; ++k)
                    table.push_back(MakeRecord("Новый " + std::to_string(k), 200 + k));
                file.Rewrite(table);
            }
            CHECK(FilesHere() == std::vector<String>{RecordsFileName}); // no journal left behind

            const std::string after = ReadFile();
            REQUIRE(after.size() == size_t(c.size));
            for (int k = 0; k < c.count; ++k)
                CHECK(Mid(after, size_t(k * RecordSize), RecordSize)
                      == Bytes(MakeRecord("Новый " + std::to_string(k), 200 + k)));
            CHECK(Mid(after, size_t(c.count * RecordSize)) == Mid(before, size_t(c.count * RecordSize)));
        }
}

// What an open makes of a journal found beside the file: the old table when the journal
// tells of a rewrite cut short on this very file, and the file as it is otherwise. An open
// that may only read leaves both files alone; one that may write puts the table right and
// removes the journal.
TEST_CASE_FIXTURE(ScratchDirectory, "a journal left beside the file")
{
    const std::string old = Times({10, 20, 30}) + "xy"; // stray bytes past the last record
    const std::string table = Times({5, 10, 20, 30});
    const std::string journal = Journal(old, table);
    const auto withOldSize = [&](uint64_t size) { return Journal(size, Mid(table, 0, RecordSize), Mid(table, 0, RecordSize)); };
    std::string badChecksum = journal;
    badChecksum[100] ^= 1;
    const std::string rest = journal.substr(4, journal.size() - 8); // between the mark and the checksum
    std::string partial = table; // a torn write: its first 60 bytes new, the rest as before
    partial.replace(60, std::string::npos, Mid(old, 60, table.size() - 60));
    partial += Mid(old, table.size());

    struct Case {
        const char* name;
        std::string file, journal;
        bool restored; // to the old table; otherwise the file stays as it is
    };
    const Case cases[] = {
        {"cut short before the table was touched", old, journal, true},
        {"cut short in the middle of the table", partial, journal, true},
        {"cut short once the table was written", table, journal, true},
        {"the new record past the old end not yet on the disk", Mid(table, 0, old.size()) + std::string(table.size() - old.size(), '\0'), journal, true},
        {"a bad mark", table, JournalAround(rest, "PKJ1"), false},
        {"bytes past the new table", table, JournalAround(rest + "more"), false},
        {"old bytes short of the old size", table, JournalAround(rest.substr(0, 12) + rest.substr(13)), false},
        {"cut short while the journal was written", table, Mid(journal, 0, journal.size() - 1), false},
        {"a bad checksum", table, badChecksum, false},
        {"empty", table, "", false},
        {"another table's", Times({1, 2, 3, 4}), journal, false},
        {"a table deleted and made anew", Table({{"Новый", 30}}), journal, false},
        {"an empty table deleted and made anew", Table({{"Новый", 30}}), Journal("", Times({5})), false},
        {"a new table of no whole record", table, Journal(old, table + "z"), false},
        {"a new table longer than ten", Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), Journal(Times({1}), Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})), false},
        {"an old size past the file's end", table, Journal(table.size() + 1, table, table), false},
        {"an old size of 2^31", Mid(table, 0, RecordSize), withOldSize(1ull << 31), false},
        {"an old size of 2^40", Mid(table, 0, RecordSize), withOldSize(1ull << 40), false},
        {"an old size of 2^62", Mid(table, 0, RecordSize), withOldSize(1ull << 62), false},
        {"an old size of 2^63", Mid(table, 0, RecordSize), withOldSize(1ull << 63), false},
        {"an old size of 2^64 - 1", Mid(table, 0, RecordSize), withOldSize(~0ull), false},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            WriteFile(c.file);
            WriteFile(c.journal, JournalFile);
            const std::string expected = c.restored ? old : c.file;
            const auto read = [](uint16_t mode) {
                RecordsFile file(mode);
                std::string records;
                for (int k = 0; k < file.Count(); ++k)
                    records += Bytes(file.Read(k));
                return records;
            };
            const std::string expectedTable = Mid(expected, 0, std::min<size_t>(expected.size() / RecordSize, 10) * RecordSize);
            CHECK(read(fmOpenRead) == expectedTable);
            CHECK(ReadFile() == c.file);
            CHECK(ReadFile(JournalFile) == c.journal);
            CHECK(read(fmOpenReadWrite) == expectedTable);
            CHECK(ReadFile() == expected);
            CHECK(FilesHere() == std::vector<String>{RecordsFileName});
        }
}

namespace {
struct Step {
    String step, name;
    bool operator==(const Step&) const = default;
};

// The steps on the disk that body takes, in order.
std::vector<Step> StepsOf(const std::function<void()>& body)
{
    std::vector<Step> steps;
    seams::SetFileStepHook([&](const char* step, const String& name) {
        if (String(step) != "exists")
            steps.push_back({step, name});
        return true;
    });
    body();
    seams::SetFileStepHook(nullptr);
    return steps;
}

// Where the step is first (or last) taken; -1 when it is not.
int First(const std::vector<Step>& steps, const Step& step)
{
    const auto at = std::find(steps.begin(), steps.end(), step);
    return at == steps.end() ? -1 : int(at - steps.begin());
}
int Last(const std::vector<Step>& steps, const Step& step)
{
    const auto at = std::find(steps.rbegin(), steps.rend(), step);
    return at == steps.rend() ? -1 : int(steps.rend() - at) - 1;
}

// Whether a name was made, renamed or removed with its folder put on the disk right after.
bool FolderSyncedAfterEachNameChange(const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].step == "create" || steps[i].step == "rename" || steps[i].step == "delete")
            if (i + 1 == steps.size() || steps[i + 1] != Step{"sync", "."})
                return false;
    return true;
}

// Whether the file was flushed between its last write before the step and the step.
bool FlushedBefore(const std::vector<Step>& steps, const String& file, int step)
{
    int lastWrite = -1, flush = -1;
    for (int i = 0; i < step; ++i) {
        if (steps[size_t(i)] == Step{"write", file})
            lastWrite = i;
        if (steps[size_t(i)] == Step{"flush", file})
            flush = i;
    }
    return step >= 0 && lastWrite >= 0 && flush > lastWrite;
}
} // namespace

template <>
struct doctest::StringMaker<Step> {
    static doctest::String convert(const Step& s) { return (s.step + " " + s.name).c_str(); }
};

// The order of the steps is what keeps a table through a crash at any moment: the journal
// on the disk before the first byte of the table, the table on the disk before the journal
// is emptied, the journal emptied on the disk before its name goes, and every name made,
// renamed or removed put on the disk in its folder.
TEST_CASE_FIXTURE(ScratchDirectory, "the order of the steps on the disk")
{
    SUBCASE("a rewrite")
    {
        WriteFile(Times({10, 20}));
        const std::vector<Step> steps = StepsOf([] {
            RecordsFile file(fmOpenReadWrite);
            file.Rewrite({MakeRecord("Первый", 5), file.Read(0), file.Read(1)});
        });
        INFO(steps);
        const int created = First(steps, {"create", JournalFile});
        const int tableWritten = First(steps, {"write", RecordsFileName});
        const int emptied = First(steps, {"truncate", JournalFile});
        const int removed = First(steps, {"delete", JournalFile});
        CHECK(created >= 0);
        CHECK(created < tableWritten);
        CHECK(FlushedBefore(steps, JournalFile, tableWritten));
        CHECK(FlushedBefore(steps, RecordsFileName, emptied));
        CHECK((emptied < Last(steps, {"flush", JournalFile}) && Last(steps, {"flush", JournalFile}) < removed));
        CHECK(FolderSyncedAfterEachNameChange(steps));
        CHECK(ReadFile() == Table({{"Первый", 5}}) + Times({10, 20}));
    }
    SUBCASE("a first entry")
    {
        const std::vector<Step> steps = StepsOf([] { CHECK(CreateRecordsFile(MakeRecord("Первый", 5))); });
        INFO(steps);
        const int renamed = First(steps, {"rename", RecordsFileName});
        CHECK(First(steps, {"create", "vurma.rek.new"}) == 0);
        CHECK(FlushedBefore(steps, "vurma.rek.new", renamed));
        CHECK(FolderSyncedAfterEachNameChange(steps));
        CHECK(ReadFile() == Table({{"Первый", 5}}));
    }
    // A deleted table's journal is emptied on the disk and gone before the name is taken.
    SUBCASE("a first entry beside a deleted table's journal")
    {
        WriteFile(Journal("", Table({{"Первый", 5}})), JournalFile);
        const std::vector<Step> steps = StepsOf([] { CHECK(CreateRecordsFile(MakeRecord("Первый", 5))); });
        INFO(steps);
        const int emptied = First(steps, {"truncate", JournalFile});
        const int removed = First(steps, {"delete", JournalFile});
        CHECK(FlushedBefore(steps, "vurma.rek.new", emptied));
        CHECK((emptied >= 0 && emptied < Last(steps, {"flush", JournalFile})));
        CHECK(Last(steps, {"flush", JournalFile}) < removed);
        CHECK(removed < First(steps, {"rename", RecordsFileName}));
        CHECK(FolderSyncedAfterEachNameChange(steps));
        CHECK(FilesHere() == std::vector<String>{RecordsFileName});
    }
}

// Spare names that copies which crashed mid-save left behind go at the next first entry;
// those a live copy holds stay as they are, and the entry takes another.
TEST_CASE_FIXTURE(ScratchDirectory, "spare names of a first entry")
{
    WriteFile("crashed", "vurma.rek.new");
    WriteFile("crashed too", "vurma.rek.new3");
    WriteFile("at work", "vurma.rek.new2");
    {
        TFileStream live("vurma.rek.new2", fmOpenReadWrite | fmShareExclusive);
        CHECK(CreateRecordsFile(MakeRecord("Первый", 5)));
    }
    CHECK(ReadFile() == Table({{"Первый", 5}}));
    CHECK(FilesHere() == std::vector<String>{RecordsFileName, "vurma.rek.new2"});
    CHECK(ReadFile("vurma.rek.new2") == "at work");
}

// Once the new table is on the disk, the journal has to go before the table may stand: one
// still whole would take the table back at the next open.
TEST_CASE_FIXTURE(ScratchDirectory, "a journal that will not go")
{
    const std::string before = Times({10, 20});
    const std::vector<RecordEntry> table = {MakeRecord("Первый", 5), MakeRecord("Игрок 10", 10), MakeRecord("Игрок 20", 20)};
    const std::string after = Table({{"Первый", 5}}) + before;
    struct Case {
        const char* name;
        const char* step; // of the journal's, that fails the given times, from the given one on
        int from, to;
        bool stored;
    };
    const Case cases[] = {
        // Not emptied: the old table goes back, as the error says, and the journal with it.
        {"not emptied once", "truncate", 1, 1, false},
        // Never emptied: the journal puts the old table back at the next open.
        {"never emptied", "truncate", 1, 99, false},
        // Emptied, but the emptying not known to be on the disk: the new table stands.
        {"emptying not flushed", "flush", 2, 2, true},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            WriteFile(before);
            int seen = 0;
            std::string journal;
            // Opened as the game opens it, since on Windows the game's open keeps out others.
            seams::SetFileStepHook([&](const char* step, const String& name) {
                if (name != JournalFile)
                    return true;
                if (String(step) == "flush" && journal.empty()) {
                    TFileStream file(JournalFile, fmOpenRead);
                    journal.resize(size_t(file.Size()));
                    file.ReadBuffer(journal.data(), int32_t(journal.size()));
                }
                if (String(step) != c.step || ++seen < c.from || seen > c.to)
                    return true;
                if (String(step) == "truncate") { // as if the file had not been cut
                    TFileStream file(JournalFile, fmOpenWrite);
                    file.WriteBuffer(journal.data(), int32_t(journal.size()));
                }
                return false;
            });
            const String error = Raised<EWriteError>([&] {
                RecordsFile file(fmOpenReadWrite);
                file.Rewrite(table);
            });
            seams::SetFileStepHook(nullptr);
            CHECK(error == (c.stored ? "(nothing raised)" : "Stream write error"));
            { RecordsFile file(fmOpenReadWrite); }
            CHECK(ReadFile() == (c.stored ? after : before));
            CHECK(FilesHere() == std::vector<String>{RecordsFileName});
        }
}

// Where no journal can be made beside the table (a folder the player may not write, a name
// someone else holds), the table is written in place, in one write, with no error.
TEST_CASE_FIXTURE(ScratchDirectory, "no room for a journal")
{
    WriteFile(Times({10, 20}));
    seams::SetFileStepHook([](const char* step, const String& name) { return !(String(step) == "create" && name == JournalFile); });
    {
        RecordsFile file(fmOpenReadWrite);
        file.Rewrite({MakeRecord("Первый", 5), file.Read(0), file.Read(1)});
    }
    seams::SetFileStepHook(nullptr);
    CHECK(ReadFile() == Table({{"Первый", 5}}) + Times({10, 20}));
    CHECK(FilesHere() == std::vector<String>{RecordsFileName});
}

// Names the game makes beside the table are made anew, never written through: a file that
// another name of which someone has put there keeps its bytes.
TEST_CASE_FIXTURE(ScratchDirectory, "names placed beside the table")
{
    if (!SecondNamesMade()) {
        MESSAGE("no file here has a second name: nothing to show");
        return;
    }
    WriteFile("someone's own", "victim");
    SUBCASE("the name of a first entry")
    {
        fs::create_hard_link("victim", "vurma.rek.new");
        CHECK(CreateRecordsFile(MakeRecord("Первый", 5)));
        CHECK(ReadFile() == Table({{"Первый", 5}}));
    }
    SUBCASE("the journal's name")
    {
        WriteFile(Times({10}));
        fs::create_hard_link("victim", JournalFile);
        {
            RecordsFile file(fmOpenReadWrite);
            file.Rewrite({MakeRecord("Первый", 5), file.Read(0)});
        }
        CHECK(ReadFile() == Table({{"Первый", 5}}) + Times({10}));
    }
    CHECK(ReadFile("victim") == "someone's own");
    CHECK(FilesHere() == std::vector<String>{"victim", RecordsFileName});
}

// A table that another folder reaches by a link of its own would not see this folder's
// journal: it is written in place, in one write, and no journal is made.
TEST_CASE_FIXTURE(ScratchDirectory, "a table with another name")
{
    if (!SecondNamesMade()) {
        MESSAGE("no file here has a second name: nothing to show");
        return;
    }
    fs::create_directory("other");
    WriteFile(Times({10, 20}), "other/vurma.rek");
    fs::create_hard_link("other/vurma.rek", RecordsFileName);
    const std::vector<Step> steps = StepsOf([] {
        RecordsFile file(fmOpenReadWrite);
        file.Rewrite({MakeRecord("Первый", 5), file.Read(0), file.Read(1)});
    });
    CHECK(steps == std::vector<Step>{{"write", RecordsFileName}, {"flush", RecordsFileName}});
    CHECK(ReadFile("other/vurma.rek") == Table({{"Первый", 5}}) + Times({10, 20}));
}

TEST_CASE("make a record")
{
    struct Case {
        const char* name;
        String input;
        int32_t time;
        const char* bytes;
        String readBack;
    };
    const Case cases[] = {
        {"latin, cut to 21", "ABCDEFGHIJKLMNOPQRSTUVWXY", 0x01020304,
         "154142434445464748494A4B4C4D4E4F505152535455000004030201", "ABCDEFGHIJKLMNOPQRSTU"},
        {"cyrillic, cut to 21 characters", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧ", 1000,
         "15C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCECFD0D1D2D30000E8030000", "АБВГДЕЁЖЗИЙКЛМНОПРСТУ"},
        {"21 characters, whole", "Ёлка, ёж & <Щука> №1!", 3661,
         "15A8EBEAE02C20B8E62026203CD9F3EAE03E20B9312100004D0E0000", "Ёлка, ёж & <Щука> №1!"},
        {"empty", "", -2, "000000000000000000000000000000000000000000000000FEFFFFFF", ""},
        {"Ёжик", "Ёжик", 0, "04A8E6E8EA0000000000000000000000000000000000000000000000", "Ёжик"},
        {"outside the code page", "日本", 59, "023F3F0000000000000000000000000000000000000000003B000000", "??"},
        {"emoji among others", "a😀b€", INT_MIN, "04613F62880000000000000000000000000000000000000000000080",
         "a?b€"},
    };
    for (const Case& c : cases) {
        INFO(String(c.name));
        const RecordEntry entry = MakeRecord(c.input, c.time);
        CHECK(Hex(Bytes(entry)) == Hex(FromHex(c.bytes)));
        CHECK(RecordName(entry) == c.readBack);
        CHECK(RecordTime(entry) == c.time);
    }
}

TEST_CASE("every byte reads back as itself")
{
    for (int b = 0; b < 256; ++b) {
        INFO("byte ", b);
        RecordEntry entry{};
        entry.NameLength = 1;
        entry.NameChars[0] = char(b);
        const String name = RecordName(entry);
        if (b == 0x98) { // the one byte Windows-1251 leaves undefined
            CHECK(name == "\uFFFD");
            continue;
        }
        const RecordEntry back = MakeRecord(name, 0);
        CHECK((back.NameLength == 1 && uint8_t(back.NameChars[0]) == b));
    }
}

TEST_CASE("an oversized length reads twenty-one")
{
    RecordEntry entry;
    entry.NameLength = 200;
    std::fill(std::begin(entry.NameChars), std::end(entry.NameChars), 'x');
    entry.Filler[0] = entry.Filler[1] = 'y';
    entry.Time = 0x7A7A7A7A;
    CHECK(RecordName(entry) == String(21, 'x'));
}

TEST_CASE_FIXTURE(ScratchDirectory, "file exists")
{
    CHECK(!FileExists(RecordsFileName));
    REQUIRE(fs::create_directory(RecordsFileName));
    CHECK(!FileExists(RecordsFileName));
    REQUIRE(fs::remove(RecordsFileName));
    WriteFile("x");
    CHECK(FileExists(RecordsFileName));
}

// The name in the message is the one given, in the program's alphabet as in any other.
TEST_CASE_FIXTURE(ScratchDirectory, "an open that fails names the file as given and creates nothing")
{
    const String name = "рекорды.rek";
    const String open = "Cannot open file " + name, create = "Cannot create file " + name;
    struct Case {
        const char* name;
        bool folder; // a folder of that name instead of no file
        uint16_t mode;
        String message;
    };
    const Case cases[] = {
        {"missing, read", false, fmOpenRead, open},
        {"missing, write", false, fmOpenWrite, open},
        {"missing, read-write exclusive", false, fmOpenReadWrite | fmShareExclusive, open},
        {"folder, read", true, fmOpenRead, open},
        {"folder, read exclusive", true, fmOpenRead | fmShareExclusive, open},
        {"folder, create", true, fmCreate, create},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            if (c.folder)
                REQUIRE(fs::create_directory(PathOf(name)));
            const auto opened = [&] { TFileStream file(name, c.mode); };
            CHECK((c.mode == fmCreate ? Raised<EFCreateError>(opened) : Raised<EFOpenError>(opened)) == c.message);
            CHECK(fs::exists(PathOf(name)) == c.folder); // nothing was created
        }
    SUBCASE("create in a folder that is not there")
    {
        CHECK(Raised<EFCreateError>([] { TFileStream file("нет/файл", fmCreate); }) == "Cannot create file нет/файл");
    }
}

TEST_CASE_FIXTURE(ScratchDirectory, "create makes an empty file")
{
    { TFileStream file(RecordsFileName, fmCreate | fmShareExclusive); }
    CHECK(FileExists(RecordsFileName));
    WriteFile("old contents");
    {
        TFileStream file(RecordsFileName, fmCreate);
        CHECK(file.Size() == 0);
        file.WriteBuffer("new", 3);
    }
    CHECK(ReadFile() == "new");
}

TEST_CASE_FIXTURE(ScratchDirectory, "read, write and seek")
{
    {
        TFileStream file(RecordsFileName, fmCreate);
        CHECK(file.Write("abcde", 5) == 5);
        CHECK(file.Size() == 5);
        CHECK(file.Seek(-2, soFromEnd) == 3);
        CHECK(file.Seek(-1, soFromCurrent) == 2);
        char buffer[10] = {};
        CHECK(file.Read(buffer, 10) == 3); // short at the end of the file
        CHECK(String(buffer) == "cde");
        CHECK(file.Read(buffer, 10) == 0);
        CHECK(file.Seek(-1, soFromBeginning) == -1);
        CHECK(file.Seek(1, soFromBeginning) == 1);
        CHECK_THROWS_AS(file.ReadBuffer(buffer, 5), EReadError); // only four are left
    }
    {
        TFileStream writeOnly(RecordsFileName, fmOpenWrite);
        char buffer[4];
        CHECK(writeOnly.Read(buffer, 4) == 0); // the failed read is reported as nothing read
        CHECK(writeOnly.Write("XY", 2) == 2);
        TFileStream readOnly(RecordsFileName, fmOpenRead);
        CHECK(readOnly.Write("Z", 1) == 0);
        CHECK_THROWS_AS(readOnly.WriteBuffer("Z", 1), EWriteError);
    }
    CHECK(ReadFile() == "XYcde");
}

TEST_CASE("record times in figures")
{
    const std::pair<int, String> cases[] = {
        {0, "  0 с."},
        {59, "  59 с."},
        {60, " 1 мин. 0 с."},
        {75, " 1 мин. 15 с."},
        {3600, "1 ч.  0 с."},
        {3661, "1 ч. 1 мин. 1 с."},
        {360000 + 59 * 60 + 59, "100 ч. 59 мин. 59 с."},
    };
    for (const auto& c : cases) {
        INFO(c.first, " s");
        CHECK(FormatRecordTime(c.first) == c.second);
    }
}

TEST_CASE("times in words")
{
    struct Case {
        int h, m, s;
        String text;
    };
    const Case cases[] = {
        {1, 1, 1, "Вы уложились за 1 час 1 минуту 1 секунду"},
        {2, 22, 11, "Вы уложились за 2 часа 22 минуты 11 секунд"},
        {5, 0, 21, "Вы уложились за 5 часов  21 секунду"},
        {11, 11, 11, "Вы уложились за 11 часов 11 минут 11 секунд"},
        {22, 3, 44, "Вы уложились за 22 часа 3 минуты 44 секунды"},
        {0, 1, 1, "Вы уложились за  1 минуту 1 секунду"},
        {0, 0, 5, "Вы уложились за   5 секунд"},
        {21, 0, 0, "Вы уложились за 21 час  "},
        {0, 0, 0, "Вы уложились за   "},
        // Endings at their edges.
        {4, 0, 0, "Вы уложились за 4 часа  "},
        {20, 0, 0, "Вы уложились за 20 часов  "},
        {25, 0, 0, "Вы уложились за 25 часов  "},
        {30, 0, 0, "Вы уложились за 30 часов  "},
        {31, 0, 0, "Вы уложились за 31 час  "},
        {111, 0, 0, "Вы уложились за 111 час  "},
        {112, 0, 0, "Вы уложились за 112 часа  "},
        {0, 4, 0, "Вы уложились за  4 минуты "},
        {0, 5, 0, "Вы уложились за  5 минут "},
        {0, 12, 0, "Вы уложились за  12 минут "},
        {0, 14, 0, "Вы уложились за  14 минут "},
        {0, 20, 0, "Вы уложились за  20 минут "},
        {0, 21, 0, "Вы уложились за  21 минуту "},
        {0, 59, 0, "Вы уложились за  59 минут "},
        {0, 0, 2, "Вы уложились за   2 секунды"},
        {0, 0, 11, "Вы уложились за   11 секунд"},
        {0, 0, 13, "Вы уложились за   13 секунд"},
        {0, 0, 31, "Вы уложились за   31 секунду"},
        {0, 0, 52, "Вы уложились за   52 секунды"},
    };
    for (const Case& c : cases) {
        INFO(c.h, ":", c.m, ":", c.s);
        CHECK(TimePhrase(3600 * c.h + 60 * c.m + c.s) == c.text);
    }
}
