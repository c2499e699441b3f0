// SPDX-License-Identifier: MIT
// The records file, its stream underneath, and times in words.

#include "disk.h"
#include "records/recordfile.h"
#include "records/timetext.h"

#include <doctest.h>

#include <climits>
#include <filesystem>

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

TEST_CASE_FIXTURE(ScratchDirectory, "open failures")
{
    struct Case {
        const char* name;
        bool folder;
        uint16_t mode;
        String message;
    };
    const Case cases[] = {
        {"missing, read", false, fmOpenRead, CannotOpen},
        {"missing, write", false, fmOpenWrite, CannotOpen},
        {"missing, read-write exclusive", false, fmOpenReadWrite | fmShareExclusive, CannotOpen},
        {"folder, read", true, fmOpenRead, CannotOpen},
        {"folder, read exclusive", true, fmOpenRead | fmShareExclusive, CannotOpen},
        {"folder, create", true, fmCreate, CannotCreate},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            if (c.folder)
                REQUIRE(fs::create_directory(RecordsFileName));
            const auto open = [&] { TFileStream file(RecordsFileName, c.mode); };
            CHECK((c.mode == fmCreate ? Raised<EFCreateError>(open) : Raised<EFOpenError>(open)) == c.message);
            CHECK(fs::exists(RecordsFileName) == c.folder); // nothing was created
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
        CHECK(file.Seek(1, soFromBeginning) == 1);
    }
    {
        TFileStream writeOnly(RecordsFileName, fmOpenWrite);
        char buffer[4];
        CHECK(writeOnly.Read(buffer, 4) == 0); // the failed read is reported as nothing read
        CHECK(writeOnly.Write("XY", 2) == 2);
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
