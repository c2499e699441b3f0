// SPDX-License-Identifier: MIT
#pragma once
// Child processes for tests of the records file on Linux: a body run in a forked child,
// as "nobody" when asked, and another process holding the file open. POSIX only.

#include "forms/qt/child.h"
#include "records/recordfile.h"

#include <functional>
#include <grp.h>

// Starts body in a forked child, which exits with body's result. The child runs as "nobody"
// when asked and we are root, since root ignores permissions.
inline pid_t StartChild(std::function<int()> body, bool asNobody = false)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (asNobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        int code = 91;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}


inline int InChild(std::function<int()> body, bool asNobody = false)
{
    return WaitChild(StartChild(std::move(body), asNobody));
}

// Another process holding the records file open in the given mode until released; as
// "nobody" when asked and we are root.
class LockHolder {
public:
    explicit LockHolder(uint16_t mode = fmOpenRead | fmShareExclusive, bool asNobody = false)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = StartChild(
            [&] {
                close(ready[0]);
                close(release[1]);
                char answer = 'x';
                try {
                    TFileStream file(RecordsFileName, mode);
                    answer = 'r';
                    (void)!write(ready[1], &answer, 1);
                    (void)!read(release[0], &answer, 1); // returns when the parent closes its end
                } catch (...) {
                    (void)!write(ready[1], &answer, 1);
                }
                return 0;
            },
            asNobody);
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char answer = 0;
        holding_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'r';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Holding() const { return holding_; }
    void Release()
    {
        if (releaseFd_ >= 0)
            close(releaseFd_);
        releaseFd_ = -1;
        WaitChild(pid_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool holding_ = false;
};
