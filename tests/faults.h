// SPDX-License-Identifier: MIT
#pragma once
// What a player's system may do to the records file: another copy of the program holding it,
// a file the player may not write, a disk with no room left. On Linux each runs in a child
// process (children.h); on Windows in this one, where share modes bind each open file and
// the read-only attribute binds everyone; in a browser's page in this one too, where a lock
// binds each exclusive open. And, on every platform, other copies of the
// program at work at the same time, or crashing, played by copies of the test program.

#include "forms/testing.h"
#include "records/recordfile.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
// Another open of the records file in the given mode, held until released.
class LockHolder {
public:
    explicit LockHolder(uint16_t mode = fmOpenRead | fmShareExclusive)
    {
        try {
            file_.emplace(RecordsFileName, mode);
        } catch (const Exception&) {
        }
    }
    bool Holding() const { return file_.has_value(); }
    void Release() { file_.reset(); }

private:
    std::optional<TFileStream> file_;
};

// Runs body as the player, whose rights the files' attributes limit; its result.
inline int AsPlayer(const std::function<int()>& body) { return body(); }

// Runs body on a disk that takes no more: every write to a file fails. Its result.
inline int OnFullDisk(int64_t, const std::function<int()>& body)
{
    struct Full {
        Full() { seams::SetFileStepHook([](const char* step, const String&) { return String(step) != "write"; }); }
        ~Full() { seams::SetFileStepHook(nullptr); }
    } full;
    return body();
}
#else
#include "children.h"

#include <csignal>
#include <sys/resource.h>

inline int AsPlayer(const std::function<int()>& body) { return InChild(body, true); }

// Runs body in a child process whose files may not grow past size bytes. Its result.
inline int OnFullDisk(int64_t size, const std::function<int()>& body)
{
    return InChild([size, &body] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(size), rlim_t(size)};
        setrlimit(RLIMIT_FSIZE, &limit);
        return body();
    });
}
#endif

// Whether a read-only file keeps the player from writing it. It does on Windows and Linux;
// Wine run by root lets root's rights through, as Linux does.
inline bool ReadOnlyBinds()
{
    return AsPlayer([] {
        try {
            TFileStream file(RecordsFileName, fmOpenReadWrite);
            return 0;
        } catch (const EFOpenError&) {
            return 1;
        }
    }) == 1;
}

// ---- Another copy of the program ----
// A part of a test played by another process: this test program started again in the same
// folder (forms::testing::Copy) with a task, the part's name and its numbers ("store 42 3").
// The copy runs only the test case "another copy", skipped in a normal run, which plays the
// part (PlayPart) and ends the copy with the part's result.
inline std::vector<String> CopyArguments()
{
    return {"--test-case=another copy", "--no-skip=true", "--quiet=true"};
}

using Part = std::function<int(const std::vector<int>& numbers)>;

[[noreturn]] inline void PlayPart(const std::map<String, Part>& parts)
{
    std::istringstream task(forms::testing::CopyTask());
    String name;
    task >> name;
    std::vector<int> numbers;
    for (int n; task >> n;)
        numbers.push_back(n);
    const auto part = parts.find(name);
    int result = 99; // no such part
    try {
        if (part != parts.end())
            result = part->second(numbers);
    } catch (...) {
        result = 98;
    }
    std::fflush(stdout);
    std::_Exit(result); // the copy ends here, as a program that has done its work
}

// A copy tells the program that started it through its standard output, and hears it through
// the driver (forms::testing::HearStarter).
inline void TellStarter(char c)
{
    std::putchar(c);
    std::fflush(stdout);
}
