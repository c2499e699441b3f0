// SPDX-License-Identifier: MIT
// Starts a program and measures its start-up in the X server it finds in DISPLAY:
//   mapwatch PROGRAM [ARGS...]
// prints "map_ms rss_kib idle_cpu_ms idle_run_us": the time from exec until its first
// top-level window is mapped, its resident memory one second later, and the CPU it uses in
// the three seconds after that (utime+stime ticks, and the scheduler's own count across
// threads, which sees even a short wake-up). Then it ends the program. It fails when the
// program cannot start, ends before its window is mapped, or shows none within 30 s.

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long RssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// utime + stime in clock ticks: fields 14 and 15, counted after the command's closing parenthesis.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const char* p = std::strrchr(text.c_str(), ')');
    if (!p)
        return -1; // the program is gone
    long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
}

// Nanoseconds on a CPU, summed over the program's threads.
long long RunNs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long sum = 0;
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1; // the program is gone
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        long long ns = 0;
        std::ifstream(tasks + "/" + entry->d_name + "/schedstat") >> ns;
        sum += ns;
    }
    closedir(dir);
    return sum;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mapwatch PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mapwatch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False); // listening before the program starts

    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mapwatch: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "mapwatch: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    const auto stop = [pid] {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    };
    // Waits, blocked in poll, for either the map notice or the program's end.
    const int exited = int(syscall(SYS_pidfd_open, pid, 0)); // glibc 2.36: <sys/pidfd.h> is not usable from C++
    if (exited < 0) {
        std::perror("mapwatch: pidfd_open");
        return stop();
    }
    const double deadline = start + 30000;
    bool shown = false, ended = false;
    for (;;) {
        while (!shown && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            shown = event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect;
        }
        if (shown)
            break;
        if (ended) {
            int status = 0;
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "mapwatch: %s ended (status %d) before showing a window\n", argv[1],
                         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            return 1;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {exited, POLLIN, 0}};
        const int left = int(deadline - Now());
        const int ready = left > 0 ? poll(fds, 2, left) : 0;
        if (ready == 0) {
            std::fprintf(stderr, "mapwatch: %s showed no window within 30 s\n", argv[1]);
            return stop();
        }
        if (ready < 0 && errno != EINTR) {
            std::perror("mapwatch: poll");
            return stop();
        }
        ended = ready > 0 && fds[1].revents;
    }
    close(exited);
    const double mapped = Now() - start;

    sleep(1);
    const long rss = RssKiB(pid);
    const long ticks = CpuTicks(pid);
    const long long ns = RunNs(pid);
    sleep(3);
    const double idleMs = (CpuTicks(pid) - ticks) * 1000.0 / sysconf(_SC_CLK_TCK);
    const double idleUs = (RunNs(pid) - ns) / 1e3;
    if (waitpid(pid, nullptr, WNOHANG) != 0) {
        std::fprintf(stderr, "mapwatch: %s ended during the measurement\n", argv[1]);
        return 1;
    }

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.1f %ld %.0f %.0f\n", mapped, rss, idleMs, idleUs);
    return 0;
}
