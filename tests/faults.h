// SPDX-License-Identifier: MIT
#pragma once
// What a player's system may do to the records file: another copy of the program holding it,
// a file the player may not write, a disk with no room left. On Linux each runs in a child
// process (children.h); on Windows in this one, where share modes bind each open file and
// the read-only attribute binds everyone.

#include "records/recordfile.h"

#include <functional>
#include <optional>

#ifdef _WIN32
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
        Full() { seams::SetFileStepHook([](const char* step) { return String(step) != "write"; }); }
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
