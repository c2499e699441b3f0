// SPDX-License-Identifier: MIT
// The Win32 backend's files: sharing between two processes, the errors, renaming, sizes and
// the step hook. Started as "--hold <name> <mode>", the program instead holds that file open
// for another copy of itself (see Holder).

#include "forms/win32/win32.h" // first: before doctest, which includes windows.h itself
#include "scratch.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const String Records = "vurma.rek";

// This program started again to hold a file open in the given mode until released.
class Holder {
public:
    Holder(const String& fileName, uint16_t mode)
    {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        HANDLE readyRead, readyWrite, releaseRead;
        if (!CreatePipe(&readyRead, &readyWrite, &inherited, 0))
            return;
        if (!CreatePipe(&releaseRead, &release_, &inherited, 0)) {
            CloseHandle(readyRead);
            CloseHandle(readyWrite);
            return;
        }
        // Only the child's ends go to the child.
        SetHandleInformation(readyRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --hold " + forms::Wide(fileName) + L" " + std::to_wstring(mode);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = releaseRead;
        startup.hStdOutput = readyWrite;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION child = {};
        const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
        CloseHandle(readyWrite);
        CloseHandle(releaseRead);
        if (started) {
            CloseHandle(child.hThread);
            process_ = child.hProcess;
            char answer = 0;
            DWORD n = 0;
            holding_ = ReadFile(readyRead, &answer, 1, &n, nullptr) && n == 1 && answer == 'h';
        }
        CloseHandle(readyRead);
    }
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Holding() const { return holding_; }
    // Lets the other process close the file and end.
    void Release()
    {
        if (release_) // its end of the pipe then reads the end
            CloseHandle(release_);
        release_ = nullptr;
        if (process_) {
            if (WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0)
                TerminateProcess(process_, 1);
            CloseHandle(process_);
        }
        process_ = nullptr;
    }

private:
    HANDLE release_ = nullptr;
    HANDLE process_ = nullptr;
    bool holding_ = false;
};

// The holder's side: answers 'h' once the file is open ('x' if it cannot be), then keeps it
// open until its input ends.
int Hold(const String& fileName, uint16_t mode)
{
    const auto answer = [](char c) {
        DWORD n;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &c, 1, &n, nullptr);
    };
    try {
        TFileStream file(fileName, mode);
        answer('h');
        char c;
        DWORD n;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
        }
        return 0;
    } catch (const Exception&) {
        answer('x');
        return 1;
    }
}

using Steps = std::vector<std::string>;

// The steps the hook is told of, each answered with true unless it is the one to fail.
class StepLog {
public:
    explicit StepLog(const char* failing = "")
    {
        seams::SetFileStepHook([this, failing](const char* step, const String&) {
            steps_.push_back(step);
            return std::strcmp(step, failing) != 0;
        });
    }
    ~StepLog() { seams::SetFileStepHook(nullptr); }
    Steps Taken() { return std::exchange(steps_, {}); }

private:
    Steps steps_;
};

} // namespace

TEST_CASE("an exclusive open keeps out every other open of the file, from another process both ways")
{
    constexpr uint16_t reader = fmOpenRead | fmShareExclusive;
    constexpr uint16_t writer = fmOpenReadWrite | fmShareExclusive;
    constexpr uint16_t creator = fmCreate | fmShareExclusive;
    struct Row {
        const char* name;
        uint16_t held, wanted;
        bool granted;
    };
    const Row rows[] = {
        {"reader, then writer", reader, writer, false},
        {"writer, then reader", writer, reader, false},
        {"writer, then writer", writer, writer, false},
        {"reader, then reader", reader, reader, false},
        {"writer, then creator", fmOpenWrite | fmShareExclusive, creator, false},
        {"shared reader, then reader", fmOpenRead, reader, false},
        {"reader, then shared reader", reader, fmOpenRead, false},
        {"shared reader, then shared writer", fmOpenRead, fmOpenReadWrite, true},
        {"shared writer, then shared reader", fmOpenWrite, fmOpenRead, true},
    };
    for (const Row& row : rows) {
        INFO(String(row.name));
        ScratchDirectory folder;
        WriteBytes(Records, "records");
        const bool create = row.wanted == creator;
        const auto wanted = [&] { TFileStream file(Records, row.wanted); };
        {
            Holder other(Records, row.held);
            REQUIRE(other.Holding());
            const String refused = create ? "Cannot create file vurma.rek" : "Cannot open file vurma.rek";
            const String raised = create ? Raised<EFCreateError>(wanted) : Raised<EFOpenError>(wanted);
            CHECK(raised == (row.granted ? "(nothing raised)" : refused));
        }
        CHECK(ReadBytes(Records) == "records"); // a refused create emptied nothing
        {
            TFileStream mine(Records, row.held);
            CHECK(Holder(Records, row.wanted).Holding() == row.granted);
        }
        CHECK(Holder(Records, row.wanted).Holding()); // once the file is free
    }
}

TEST_CASE("a second exclusive open in the same process is refused")
{
    ScratchDirectory folder;
    WriteBytes(Records, "records");
    TFileStream mine(Records, fmOpenReadWrite | fmShareExclusive);
    CHECK(Raised<EFOpenError>([] { TFileStream file(Records, fmOpenRead | fmShareExclusive); }) == "Cannot open file vurma.rek");
    CHECK(Raised<EFCreateError>([] { TFileStream file(Records, fmCreate | fmShareExclusive); }) == "Cannot create file vurma.rek");
}

TEST_CASE("create makes the file under its Unicode name, or empties the one there")
{
    ScratchDirectory folder;
    const String name = "Ёжик.rek";
    { TFileStream file(name, fmCreate | fmShareExclusive); }
    CHECK(GetFileAttributesW(L"Ёжик.rek") != INVALID_FILE_ATTRIBUTES);
    CHECK(FileExists(name));
    WriteBytes(name, "old contents");
    {
        TFileStream file(name, fmCreate);
        CHECK(file.Size() == 0);
        file.WriteBuffer("new", 3);
    }
    CHECK(ReadBytes(name) == "new");
}

TEST_CASE("SetSize cuts or extends the file and leaves the position alone")
{
    ScratchDirectory folder;
    TFileStream file(Records, fmCreate);
    file.WriteBuffer("abcdef", 6);
    file.Seek(2, soFromBeginning);
    file.SetSize(4);
    CHECK(file.Size() == 4);
    CHECK(file.Seek(0, soFromCurrent) == 2);
    file.SetSize(8);
    CHECK(file.Size() == 8);
    char buffer[6];
    file.ReadBuffer(buffer, 6);
    CHECK(std::string(buffer, 6) == std::string("cd\0\0\0\0", 6));
    CHECK_THROWS_AS(file.SetSize(-1), EWriteError);
    CHECK(file.Size() == 8);
    TFileStream readOnly(Records, fmOpenRead);
    CHECK_THROWS_AS(readOnly.SetSize(0), EWriteError);
    CHECK(readOnly.Size() == 8);
}

TEST_CASE("Rename gives the open file a free name, and never replaces a file or a folder")
{
    ScratchDirectory folder;
    WriteBytes(Records, "old");
    fs::create_directory("folder");
    {
        TFileStream file("vurma.rek.new", fmCreate | fmShareExclusive);
        file.WriteBuffer("new", 3);
        file.Flush();

        CHECK_FALSE(file.Rename(Records));
        CHECK_FALSE(file.Rename("folder"));
        CHECK(ReadBytes(Records) == "old");
        CHECK(fs::is_directory("folder"));
        CHECK(FileExists("vurma.rek.new"));

        CHECK(file.Rename("renamed.rek"));
        CHECK_FALSE(FileExists("vurma.rek.new"));
        CHECK(FileExists("renamed.rek"));
        // Still exclusive under its new name.
        CHECK(Raised<EFOpenError>([] { TFileStream f("renamed.rek", fmOpenRead); }) == "Cannot open file renamed.rek");

        // A name with a folder is taken from the current folder, as any other name.
        CHECK(file.Rename("folder/Ёжик.rek"));
        CHECK_FALSE(FileExists("renamed.rek"));
        CHECK_THROWS_AS(file.Rename("missing/name.rek"), EWriteError);
        file.WriteBuffer("er", 2); // still the open file
        file.Flush();
    }
    CHECK(ReadBytes("folder/Ёжик.rek") == "newer");
}

// The rename names its target in the system's own form, which a share's path takes with "UNC".
TEST_CASE("a full path in the system's own form: drive, share, long and device paths")
{
    const std::pair<const wchar_t*, const wchar_t*> paths[] = {
        {LR"(C:\games\vurma.rek)", LR"(\??\C:\games\vurma.rek)"},
        {LR"(\\server\share\games\vurma.rek)", LR"(\??\UNC\server\share\games\vurma.rek)"},
        {LR"(\\?\C:\games\vurma.rek)", LR"(\??\C:\games\vurma.rek)"},
        {LR"(\\?\UNC\server\share\vurma.rek)", LR"(\??\UNC\server\share\vurma.rek)"},
        {LR"(\\.\C:\vurma.rek)", LR"(\??\C:\vurma.rek)"},
    };
    for (const auto& [full, system] : paths) {
        INFO(forms::Narrow(full));
        CHECK(forms::Narrow(forms::NtPath(full).c_str()) == forms::Narrow(system));
    }

    // A long path reaches the file as the plain one does.
    ScratchDirectory folder;
    {
        TFileStream file("vurma.rek.new", fmCreate);
        file.WriteBuffer("new", 3);
        CHECK(file.Rename(String(R"(\\?\)") + forms::Narrow(fs::absolute("long.rek").c_str())));
    }
    CHECK(ReadBytes("long.rek") == "new");
}

TEST_CASE("FileExists is true for a regular file only; DeleteFile removes one")
{
    ScratchDirectory folder;
    fs::create_directory("folder");
    WriteBytes("file", "x");
    CHECK(FileExists("file"));
    CHECK_FALSE(FileExists("folder"));
    CHECK_FALSE(FileExists("missing"));
    CHECK_FALSE(DeleteFile("folder"));
    CHECK_FALSE(DeleteFile("missing"));
    CHECK(DeleteFile("file"));
    CHECK_FALSE(fs::exists("file"));

    // A file this process holds exclusively can still be removed (the records file removes
    // one it did not finish): it is gone once closed, and nobody else can open it meanwhile.
    {
        TFileStream held("held", fmCreate | fmShareExclusive);
        CHECK(DeleteFile("held"));
        CHECK_FALSE(Holder("held", fmOpenRead).Holding());
    }
    CHECK_FALSE(fs::exists("held"));
}

TEST_CASE("the step hook hears of every step, and a false answer fails a write, a flush or a truncation")
{
    ScratchDirectory folder;
    SUBCASE("every step in turn")
    {
        StepLog log;
        TFileStream file(Records, fmCreate | fmShareExclusive);
        CHECK(log.Taken() == Steps{"truncate"});
        file.WriteBuffer("abc", 3);
        CHECK(log.Taken() == Steps{"write"});
        file.Flush();
        CHECK(log.Taken() == Steps{"flush"});
        file.SetSize(1);
        CHECK(log.Taken() == Steps{"truncate"});
        CHECK(file.Rename("other.rek"));
        CHECK(log.Taken() == Steps{"rename", "sync"});
        CHECK(FileExists("other.rek"));
        CHECK(log.Taken() == Steps{"exists"});
        CHECK(DeleteFile("other.rek"));
        CHECK(log.Taken() == Steps{"delete", "sync"});
        CHECK(!DeleteFile("none.rek")); // nothing there: no step
        CHECK(log.Taken() == Steps{});
        {
            TFileStream created(Records, fmCreate | fmExclusive);
            CHECK(log.Taken() == Steps{"create", "sync"});
        }
        WriteBytes(Records, "x");
        TFileStream shared(Records, fmOpenRead); // an open that changes nothing is no step
        CHECK(log.Taken() == Steps{});
    }
    SUBCASE("a failed truncation fails the create, and the file is closed again")
    {
        WriteBytes(Records, "keep");
        {
            StepLog log("truncate");
            CHECK(Raised<EFCreateError>([] { TFileStream file(Records, fmCreate); }) == "Cannot create file vurma.rek");
        }
        CHECK_NOTHROW(TFileStream(Records, fmOpenReadWrite | fmShareExclusive));
    }
    SUBCASE("failures")
    {
        TFileStream file(Records, fmCreate);
        {
            StepLog log("write");
            CHECK(file.Write("abc", 3) == 0);
            CHECK_THROWS_AS(file.WriteBuffer("abc", 3), EWriteError);
        }
        {
            StepLog log("flush");
            CHECK_THROWS_AS(file.Flush(), EWriteError);
        }
        {
            StepLog log("truncate");
            CHECK_THROWS_AS(file.SetSize(0), EWriteError);
        }
        // A rename, a test and a removal are not turned into failures.
        {
            StepLog log("rename");
            CHECK(file.Rename("other.rek"));
        }
        {
            StepLog log("exists");
            CHECK(FileExists("other.rek"));
        }
        StepLog log("delete");
        CHECK(DeleteFile("other.rek"));
    }
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
        return Hold(argv[2], uint16_t(std::stoi(argv[3])));
    return doctest::Context(argc, argv).run();
}
