// Start to first shown frame of the desktop program, and its resident memory with the seed project
// (budgets: 300 ms, 120 MB). Each iteration starts this program again as a child that builds the
// window exactly as zelkora's main() does (offscreen, nothing remembered) and reports the moment its
// window finished painting for the first time, against the moment the parent started it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "core/persistence/local_store_path.hpp"
#include "host/app_session.hpp"
#include "host/single_copy.hpp"
#include "ui/main_window.hpp"

extern char** environ;

namespace {

constexpr const char* CHILD_ENV = "ZELKORA_BENCH_STARTUP_CHILD";

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// CPU time (user and system) the process has used so far, in milliseconds: on a busy machine the
// wall time also counts other processes' turns.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Reports "first-frame-ns rss-at-first-frame-kb rss-settled-kb cpu-ms" on standard output.
class FirstFrameProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint has been delivered and flushed.
            QTimer::singleShot(0, [] {
                const long long at = monotonicNs();
                const long rss = residentKb();
                const double cpu = cpuMs();
                QTimer::singleShot(500, [at, rss, cpu] {
                    std::printf("%lld %ld %ld %.1f\n", at, rss, residentKb(), cpu);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

int runChild(int argc, char** argv) {
    zelkora::installFatalStartHandler();
    QApplication app(argc, argv);
    zelkora::requireWindowSystem();
    zelkora::removeFatalStartHandler();
    // One running copy per data folder: the start asks for a running copy and listens, as main() does.
    zelkora::SingleCopy single(zelkora::SingleCopy::serverPathFor(zelkora::localStorePath()));
    if (single.start(std::nullopt) == zelkora::SingleCopy::Start::HandedOver) return 1;
    zelkora::AppSession session(app);
    FirstFrameProbe probe;
    session.window().installEventFilter(&probe);
    session.window().show();
    return app.exec();
}

void BM_StartToFirstFrame(benchmark::State& state) {
    QTemporaryDir data;  // nothing remembered: the seed project
    std::string exe(4096, '\0');
    exe.resize(static_cast<size_t>(std::max<ssize_t>(0, readlink("/proc/self/exe", exe.data(), exe.size()))));
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("QT_QPA_PLATFORM=", 0) == 0 || s.rfind("XDG_DATA_HOME=", 0) == 0) continue;
        envText.push_back(s);
    }
    envText.push_back("QT_QPA_PLATFORM=offscreen");
    envText.push_back("XDG_DATA_HOME=" + data.path().toStdString());
    envText.push_back(std::string(CHILD_ENV) + "=1");
    std::vector<char*> envp;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    double rssFirst = 0, rssSettled = 0, cpuTotal = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {exe.data(), nullptr};
        pid_t pid = 0;
        const long long started = monotonicNs();
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) return state.SkipWithError("spawn");
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        long long at = 0;
        long first = 0, settled = 0;
        double cpu = 0;
        if (std::sscanf(out.c_str(), "%lld %ld %ld %lf", &at, &first, &settled, &cpu) != 4)
            return state.SkipWithError("the child reported no frame");
        state.SetIterationTime(static_cast<double>(at - started) / 1e9);
        rssFirst = static_cast<double>(first) / 1024.0;
        rssSettled = static_cast<double>(settled) / 1024.0;
        cpuTotal += cpu;
    }
    state.counters["cpu_ms_to_first_frame"] = cpuTotal / static_cast<double>(state.iterations());
    state.counters["rss_first_frame_MB"] = rssFirst;
    state.counters["rss_settled_MB"] = rssSettled;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv(CHILD_ENV)) return runChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
