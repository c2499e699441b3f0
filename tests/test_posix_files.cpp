// SPDX-License-Identifier: MIT
// The records file's stream on Linux: permissions, locks held by another process, and file
// size limits; and the game with its records file a link, or in a folder the player may not
// write. The cases fork and use POSIX calls (children.h), and Linux's symbolic links: on
// Windows a link needs a privilege, and Wine makes none; Wine run by root writes any folder.

#include "children.h"
#include "disk.h"
#include "game.h"

#include <doctest.h>

#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
const String CannotOpen = "Cannot open file vurma.rek";
const String CannotCreate = "Cannot create file vurma.rek";

bool PromptOpen() { return Form2->Visible() && NameEdit->Visible(); }

// A fresh folder and the windows, with a tick count that moves on 10 ms at each look.
struct Game {
    Game()
    {
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    }
    ScratchDirectory dir;
    GameWindows game;
};
} // namespace

TEST_CASE_FIXTURE(ScratchDirectory, "read-only folder and file")
{
    REQUIRE(chmod(".", 0555) == 0);
    const int folder = InChild([] {
        const String m = Raised<EFCreateError>([] { TFileStream file(RecordsFileName, fmCreate); });
        return m == CannotCreate ? 0 : 1;
    }, true);
    CHECK(folder == 0);
    CHECK(!fs::exists(RecordsFileName));

    REQUIRE(chmod(".", 0755) == 0);
    WriteFile("keep");
    REQUIRE(chmod(RecordsFileName, 0444) == 0);
    const int file = InChild([] {
        if (Raised<Exception>([] { TFileStream f(RecordsFileName, fmOpenRead | fmShareExclusive); }) != "(nothing raised)")
            return 1;
        if (Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenReadWrite); }) != CannotOpen)
            return 2;
        if (Raised<EFCreateError>([] { TFileStream f(RecordsFileName, fmCreate | fmShareExclusive); }) != CannotCreate)
            return 3;
        return 0;
    }, true);
    CHECK(file == 0);
    CHECK(ReadFile() == "keep");
}

TEST_CASE_FIXTURE(ScratchDirectory, "exclusive lock")
{
    const std::string records = Bytes(MakeRecord("Ёжик", 42));
    WriteFile(records);
    LockHolder other;
    REQUIRE(other.Holding());
    CHECK(Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenReadWrite | fmShareExclusive); }) == CannotOpen);
    CHECK(Raised<EFCreateError>([] { TFileStream f(RecordsFileName, fmCreate | fmShareExclusive); }) == CannotCreate);
    CHECK(ReadFile() == records); // the failed create emptied nothing

    other.Release();
    TFileStream mine(RecordsFileName, fmOpenReadWrite | fmShareExclusive);
    // A second exclusive open in this same process is refused as well.
    CHECK(Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenRead | fmShareExclusive); }) == CannotOpen);
}

// Two processes at once. Every exclusive open keeps out every other; on a file that both
// may only read (as on NFS, where an exclusive lock needs a file open for writing) readers
// share it, and a writer is still kept out.
TEST_CASE_FIXTURE(ScratchDirectory, "lock matrix")
{
    struct Case {
        const char* name;
        uint16_t held;
        uint16_t wanted;
        bool readOnlyFile;
        bool granted;
    };
    const uint16_t reader = fmOpenRead | fmShareExclusive;
    const uint16_t writer = fmOpenReadWrite | fmShareExclusive;
    const Case cases[] = {
        {"reader, then writer", reader, writer, false, false},
        {"writer, then reader", writer, reader, false, false},
        {"writer, then writer", writer, writer, false, false},
        {"reader, then reader", reader, reader, false, false},
        {"read-only file: reader, then reader", reader, reader, true, true},
        {"read-only file: reader, then writer", reader, writer, true, false},
        {"unlocked reader, then reader", fmOpenRead, reader, false, true},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            WriteFile(Times({10}));
            if (c.readOnlyFile)
                REQUIRE((chmod(".", 0755) == 0 && chmod(RecordsFileName, 0444) == 0));
            LockHolder other(c.held, c.readOnlyFile);
            REQUIRE(other.Holding());
            // Root may write the read-only file: it plays the writer that a reader must keep out.
            const bool asNobody = c.readOnlyFile && (c.wanted & 0x0003) == fmOpenRead;
            const uint16_t wanted = c.wanted;
            const int result = InChild(
                [wanted] {
                    const String error = Raised<EFOpenError>([wanted] { TFileStream file(RecordsFileName, wanted); });
                    return error == "(nothing raised)" ? 0 : error == CannotOpen ? 1 : 2;
                },
                asNobody);
            CHECK(result == (c.granted ? 0 : 1));
            other.Release();
            CHECK(InChild([wanted] { TFileStream file(RecordsFileName, wanted); return 0; }, asNobody) == 0);
        }
}

TEST_CASE_FIXTURE(ScratchDirectory, "a short write raises")
{
    const int result = InChild([] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40, 40}; // room for one record and 12 bytes of the next
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 1;
        TFileStream file(RecordsFileName, fmCreate);
        const RecordEntry entry = MakeRecord("Ёжик", 1);
        file.WriteBuffer(&entry, RecordSize);
        if (file.Write(&entry, RecordSize) != 12 || file.Write(&entry, RecordSize) != 0)
            return 2;
        file.Seek(RecordSize, soFromBeginning);
        if (Raised<EWriteError>([&] { file.WriteBuffer(&entry, RecordSize); }) != "Stream write error")
            return 3;
        return 0;
    });
    CHECK(result == 0);
    CHECK(ReadFile().size() == 40);
}

// A records file that is a link to a table elsewhere: the link stays, its target is rewritten.
TEST_CASE_FIXTURE(Game, "the records file is a link")
{
    REQUIRE(fs::create_directory("shared"));
    {
        std::ofstream target("shared/table.rek", std::ios::binary);
        target << Times({10, 30});
    }
    fs::create_symlink("shared/table.rek", RecordsFileName);
    WinAndEnter(20, "Ссылка");
    CHECK(fs::is_symlink(RecordsFileName));
    std::ifstream target("shared/table.rek", std::ios::binary);
    CHECK(std::string(std::istreambuf_iterator<char>(target), {})
          == Times({10, 20, 30}).replace(RecordSize, RecordSize, Bytes(MakeRecord("Ссылка", 20))));
    std::vector<String> here;
    for (const auto& entry : fs::directory_iterator("."))
        if (!entry.is_directory())
            here.push_back(entry.path().filename().string());
    CHECK(here == std::vector<String>{RecordsFileName});
    std::vector<String> shared;
    for (const auto& entry : fs::directory_iterator("shared"))
        shared.push_back(entry.path().filename().string());
    CHECK(shared == std::vector<String>{"table.rek"});
}

TEST_CASE_FIXTURE(Game, "a folder the player may not write")
{
    REQUIRE(chmod(".", 0505) == 0);
    const int status = InChild(
        [this] {
            WinAndEnter(5, "Нельзя");
            const bool reported = game.boxes.size() == 1 && game.boxes[0].text == CannotCreate;
            return reported && PromptOpen() && !FileExists(RecordsFileName) ? 0 : 1;
        },
        true);
    CHECK(status == 0);
}

// A table the player may write in a folder they may not (a table shared by a group, say):
// the entry is stored in place, with no error naming a file they never asked for. And a
// folder they may write but not read, which cannot be synced: the entry is stored as well.
TEST_CASE_FIXTURE(Game, "a writable table in a folder the player may not change")
{
    for (const mode_t folder : {mode_t(0555), mode_t(0733)})
        SUBCASE(folder == 0555 ? "read-only folder" : "folder that cannot be read")
        {
            WriteFile(Times({10, 20}));
            REQUIRE(chmod(RecordsFileName, 0666) == 0);
            REQUIRE(chmod(".", folder) == 0);
            const int status = InChild(
                [this] {
                    WinAndEnter(15, "Общий");
                    return game.boxes.empty() && !PromptOpen() ? 0 : 1;
                },
                true);
            REQUIRE(chmod(".", 0755) == 0);
            CHECK(status == 0);
            CHECK(ReadFile() == Table({{"Игрок 10", 10}, {"Общий", 15}, {"Игрок 20", 20}}));
            CHECK(FilesHere() == std::vector<String>{RecordsFileName});
        }
}

// Links someone else has put where the game makes its own files are removed, never written
// through: their targets keep their bytes, and none is created.
TEST_CASE_FIXTURE(Game, "links placed beside the table")
{
    WriteFile("someone's own", "victim");
    SUBCASE("the name of a first entry, a link to a file")
    {
        fs::create_symlink("victim", "vurma.rek.new");
        WinAndEnter(15, "Первый");
        CHECK(ReadFile() == Table({{"Первый", 15}}));
    }
    SUBCASE("the journal's name, a link to nowhere")
    {
        WriteFile(Times({10, 20}));
        fs::create_symlink("nowhere", JournalFile);
        WinAndEnter(15, "Второй");
        CHECK(ReadFile() == Table({{"Игрок 10", 10}, {"Второй", 15}, {"Игрок 20", 20}}));
        CHECK(!fs::exists("nowhere"));
    }
    CHECK(game.boxes.empty());
    CHECK(ReadFile("victim") == "someone's own");
    CHECK(FilesHere() == std::vector<String>{"victim", RecordsFileName});
}

// A records file that is a symbolic link to a table another folder links to as well: the
// journal of one folder would not be seen from the other, so none is made.
TEST_CASE_FIXTURE(Game, "a linked table is written with no journal")
{
    REQUIRE(fs::create_directory("shared"));
    WriteFile(Times({10, 20}), "shared/table.rek");
    fs::create_symlink("shared/table.rek", RecordsFileName);
    bool journal = false;
    seams::SetFileStepHook([&](const char* step, const String& name) {
        journal = journal || (name == JournalFile && String(step) != "exists");
        return true;
    });
    WinAndEnter(15, "Ссылка");
    seams::SetFileStepHook(nullptr);
    CHECK(!journal);
    CHECK(ReadFile("shared/table.rek") == Table({{"Игрок 10", 10}, {"Ссылка", 15}, {"Игрок 20", 20}}));
}

// Something other than a file put in place of the table after the game found it there (by
// someone who may write the folder): every open refuses it at once, a pipe with no writer
// and a device included, which an open would otherwise wait on for ever.
TEST_CASE_FIXTURE(Game, "not a file put in place of the table")
{
    struct Case {
        const char* name;
        std::function<void()> put;
    };
    const Case cases[] = {
        {"a pipe", [] { REQUIRE(mkfifo(RecordsFileName, 0666) == 0); }},
        {"a device", [] { fs::create_symlink("/dev/null", RecordsFileName); }},
        {"a folder", [] { REQUIRE(fs::create_directory(RecordsFileName)); }},
    };
    // The end of a game reads the table, the name entry and the table screen may write it.
    struct Open {
        const char* name;
        std::function<void()> play;
    };
    const Open opens[] = {
        {"end of a game", [] { OneMoveFromSolved(5); driver::Click(Form1->BitBtn3); }},
        {"name entry", [] { TypeName("Труба"); driver::Click(PanelButton); }},
        {"records table", [] { driver::Choose(Form1->N4); }},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            WriteFile(Times({10, 20}));
            // The name prompt is open for the name entry's turn.
            OneMoveFromSolved(5);
            driver::Click(Form1->BitBtn3);
            REQUIRE(PromptOpen());
            for (const Open& open : opens) {
                INFO(open.name);
                fs::remove_all(RecordsFileName);
                WriteFile(Times({10, 20}));
                game.boxes.clear();
                seams::SetFileStepHook([&c](const char* step, const String& name) {
                    if (String(step) == "exists" && name == RecordsFileName && fs::is_regular_file(RecordsFileName)) {
                        fs::remove(RecordsFileName);
                        c.put();
                    }
                    return true;
                });
                const pid_t child = StartChild([&] {
                    open.play();
                    return game.boxes.size() == 1 && game.boxes[0].text == CannotOpen ? 0 : 1;
                });
                CHECK(WaitChild(child, 10000) == 0);
                seams::SetFileStepHook(nullptr);
            }
        }
}
