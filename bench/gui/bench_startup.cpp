// Start to first shown frame of the real zelkora program, against a bare Qt Widgets window started
// the same way in the same run (bench/bare_window). Each iteration starts both as child processes
// (offscreen, nothing remembered, ZELKORA_FIRST_FRAME set) and takes the moment each reports its
// first painted frame, against the moment it was started, and the CPU time both used to it. Goals:
// time and resident memory at the first frame at most twice the bare window's, and at most 50 MB
// resident after 3 s idle. A third child, the floor window (bench/floor_window), links the
// libraries the program's first frame needs and draws a line of text with Qt and one with Pango:
// the floor_window_* figures say how much of the start those libraries take before any of ours.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/first_frame_probe.hpp"

extern char** environ;

namespace {

struct Start {
    double ms = 0;         // start to first frame
    double rssMB = 0;      // resident at the first frame
    double idleMB = 0;     // resident after the idle time, when asked for
    double libraries = 0;  // shared objects mapped at the first frame
    double cpuMs = 0;      // CPU time used to the first frame
    bool ok = false;
};

// Starts program with the probe and reads what it reports.
Start startOnce(const char* program, const QString& dataHome, int idleMs) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("QT_QPA_PLATFORM=", 0) == 0 || s.rfind("XDG_DATA_HOME=", 0) == 0 ||
            s.rfind("ZELKORA_FIRST_FRAME=", 0) == 0)
            continue;
        envText.push_back(s);
    }
    envText.push_back("QT_QPA_PLATFORM=offscreen");
    envText.push_back("XDG_DATA_HOME=" + dataHome.toStdString());
    envText.push_back("ZELKORA_FIRST_FRAME=" + std::to_string(idleMs));
    std::vector<char*> envp;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    Start result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string exe = program;
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = 0;
    const long long started = zelkora::first_frame::monotonicNs();
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return result;
    }
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long at = 0;
    long rss = 0, idle = 0;
    std::size_t libraries = 0;
    double cpu = 0;
    const int read = std::sscanf(out.c_str(), "%lld %ld %zu %lf %ld", &at, &rss, &libraries, &cpu, &idle);
    if (read < 4) return result;
    result.ms = static_cast<double>(at - started) / 1e6;
    result.rssMB = static_cast<double>(rss) / 1024.0;
    result.idleMB = read == 5 ? static_cast<double>(idle) / 1024.0 : 0;
    result.libraries = static_cast<double>(libraries);
    result.cpuMs = cpu;
    result.ok = true;
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StartToFirstFrame(benchmark::State& state) {
    QTemporaryDir ours, bare;  // nothing remembered: the seed project
    std::vector<double> oursMs, bareMs, oursRss, bareRss, oursCpu, bareCpu, floorMs, floorRss, floorCpu;
    Start oursIdle, bareIdle, floorFirst;
    bool first = true;
    for (auto _ : state) {
        // The first iteration also waits for the idle figure; the others end at the first frame.
        const int idleMs = first ? 3000 : 0;
        const Start b = startOnce(ZELKORA_BARE_WINDOW, bare.path(), idleMs);
        const Start o = startOnce(ZELKORA_PROGRAM, ours.path(), idleMs);
        const Start f = startOnce(ZELKORA_FLOOR_WINDOW, bare.path(), 0);
        if (!o.ok || !b.ok || !f.ok) return state.SkipWithError("a child reported no frame");
        if (first) {
            oursIdle = o;
            bareIdle = b;
            floorFirst = f;
            first = false;
        }
        state.SetIterationTime(o.ms / 1e3);
        oursMs.push_back(o.ms);
        bareMs.push_back(b.ms);
        oursRss.push_back(o.rssMB);
        bareRss.push_back(b.rssMB);
        oursCpu.push_back(o.cpuMs);
        bareCpu.push_back(b.cpuMs);
        floorMs.push_back(f.ms);
        floorRss.push_back(f.rssMB);
        floorCpu.push_back(f.cpuMs);
    }
    state.counters["bare_window_ms"] = median(bareMs);
    state.counters["ratio_to_bare_window"] = median(oursMs) / median(bareMs);
    state.counters["rss_first_frame_MB"] = median(oursRss);
    state.counters["bare_window_rss_MB"] = median(bareRss);
    state.counters["rss_ratio_to_bare_window"] = median(oursRss) / median(bareRss);
    state.counters["rss_idle_3s_MB"] = oursIdle.idleMB;
    state.counters["bare_window_rss_idle_3s_MB"] = bareIdle.idleMB;
    state.counters["shared_libraries"] = oursIdle.libraries;
    state.counters["bare_window_shared_libraries"] = bareIdle.libraries;
    state.counters["cpu_ms_to_first_frame"] = median(oursCpu);
    // CPU time does not grow with the machine's load as the wall time does.
    state.counters["bare_window_cpu_ms"] = median(bareCpu);
    state.counters["cpu_ratio_to_bare_window"] = median(oursCpu) / median(bareCpu);
    state.counters["floor_window_ms"] = median(floorMs);
    state.counters["floor_window_cpu_ms"] = median(floorCpu);
    state.counters["floor_window_rss_MB"] = median(floorRss);
    state.counters["floor_window_shared_libraries"] = floorFirst.libraries;
    state.counters["ratio_to_floor_window"] = median(oursMs) / median(floorMs);
    state.counters["floor_ratio_to_bare_window"] = median(floorMs) / median(bareMs);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
