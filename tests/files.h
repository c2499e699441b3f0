// SPDX-License-Identifier: MIT
#pragma once
// Helpers for tests of the records file: its bytes, child processes, another copy holding it.

#include "records/recordfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <csignal>
#include <grp.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline QString Q(const String& text)
{
    return QString::fromStdString(text);
}

inline QByteArray Bytes(const RecordEntry& entry)
{
    return QByteArray(reinterpret_cast<const char*>(&entry), RecordSize);
}

inline void WriteFile(const QByteArray& bytes)
{
    QFile file(RecordsFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile()
{
    QFile file(RecordsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the E raised by f, or a note that none was.
template <typename E, typename F>
QString Raised(F f)
{
    try {
        f();
    } catch (const E& e) {
        return QString::fromStdString(e.Message());
    }
    return "(nothing raised)";
}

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

// The child's exit status; -1 if it was killed, or did not end within the limit and was.
inline int WaitChild(pid_t pid, int limitMs = 60000)
{
    if (pid < 0)
        return -1;
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended = {pidfd, POLLIN, 0};
    if (pidfd < 0 || poll(&ended, 1, limitMs) != 1)
        kill(pid, SIGKILL);
    if (pidfd >= 0)
        close(pidfd);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline int InChild(std::function<int()> body, bool asNobody = false)
{
    return WaitChild(StartChild(std::move(body), asNobody));
}

inline QByteArray Table(const std::vector<std::pair<String, int32_t>>& entries)
{
    QByteArray bytes;
    for (const auto& [name, time] : entries)
        bytes += Bytes(MakeRecord(name, time));
    return bytes;
}

// A table of entries named after their times.
inline QByteArray Times(const std::vector<int32_t>& times)
{
    std::vector<std::pair<String, int32_t>> entries;
    for (int32_t t : times)
        entries.push_back({"Игрок " + std::to_string(t), t});
    return Table(entries);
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

// A fresh, empty working directory for one test, so "vurma.rek" is found where the program
// looks for it; the old one comes back afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : home_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchDirectory()
    {
        chmod(qPrintable(dir_.path()), 0700); // a test may have made it read-only
        QDir::setCurrent(home_);
    }

private:
    QString home_;
    QTemporaryDir dir_;
};
