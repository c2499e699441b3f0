// SPDX-License-Identifier: MIT
#pragma once
// Waiting for a child process on Linux, for the test driver's copies of a test program and for
// the Linux tests' own children.

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The child's exit status; -1 if it was killed, or did not end within limitMs and was.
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
