// Starts a program and measures its start-up in the X server it finds in DISPLAY:
//   mapwatch PROGRAM [ARGS...]
// prints "map_ms rss_kib idle_cpu_ms idle_run_us": the time from exec until its first
// top-level window is mapped, its resident memory one second later, and the CPU it uses in
// the three seconds after that (utime+stime ticks, and the scheduler's own count across
// threads, which sees even a short wake-up). Then it ends the program.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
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
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event); // blocks: no polling
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
            break;
    }
    const double mapped = Now() - start;

    sleep(1);
    const long rss = RssKiB(pid);
    const long ticks = CpuTicks(pid);
    const long long ns = RunNs(pid);
    sleep(3);
    const double idleMs = (CpuTicks(pid) - ticks) * 1000.0 / sysconf(_SC_CLK_TCK);
    const double idleUs = (RunNs(pid) - ns) / 1e3;

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.1f %ld %.0f %.0f\n", mapped, rss, idleMs, idleUs);
    return 0;
}
