// Prints, as name=value lines:
//   startup_ms       garvo_gui started on a ready demo world, its settings naming the
//                    stand-in as the tool (offscreen), until its main window is first
//                    exposed (median of the rounds)
//   demo_startup_ms  garvo_gui --demo, which makes its own world, until the same moment
//   demo_ratio       demo_startup_ms / startup_ms
//   bare_startup_ms  the same for a bare Qt Widgets program showing one window of that size
//   startup_ratio    startup_ms / bare_startup_ms
//   rss_kb           resident memory of garvo_gui once every window exists (median)
//   bare_rss_kb      the same for the bare program
//   rss_ratio        rss_kb / bare_rss_kb
// Targets: startup_ratio and rss_ratio <= 1.3, demo_ratio <= 1.5. The programs take
// turns, so all meet the same state of the machine.
// Usage: bench_startup [ROUNDS | --short]   (--short: one round, to see it runs)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    long rssKb = 0;
};

long RssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Starts the program with its output on a pipe, waits for the line that says its
// window is shown, notes the time and memory, then ends it.
bool Measure(const std::string &program, const std::vector<std::string> &args,
             const std::vector<std::string> &env, Sample &sample)
{
    int out[2];
    if (::pipe(out) != 0)
        return false;
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char *> envp;
    for (std::string &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(rc));
        return false;
    }
    // The time is taken at the main window's first expose, the memory once every window
    // exists.
    std::string seen;
    bool shown = false;
    bool made = false;
    while (!made) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 30000) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
        if (!shown && seen.find("main window shown") != std::string::npos) {
            shown = true;
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        made = seen.find("every window made") != std::string::npos;
    }
    sample.rssKb = RssKb(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    if (!shown)
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
    return shown && made;
}

int Run(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::string command;
    for (const std::string &e : env)
        command += e + ' ';
    for (const std::string &a : args)
        command += '\'' + a + "' ";
    return std::system((command + ">/dev/null").c_str());
}

template <typename Get>
double Median(std::vector<Sample> samples, Get get)
{
    std::sort(samples.begin(), samples.end(),
              [&](const Sample &a, const Sample &b) { return get(a) < get(b); });
    return get(samples[samples.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int rounds = quick ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path bundle = GARVO_BUNDLE;
    char pattern[] = "/tmp/bench_startup-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path work = pattern;
    const std::string sim = (work / "sim").string();
    // A copy of the program's folder with settings that name the stand-in as the tool: a
    // user's ready world, which the build's own folder must not be made into.
    const std::filesystem::path program = work / "program";
    std::error_code copied;
    std::filesystem::copy(bundle, program, std::filesystem::copy_options::recursive, copied);
    std::filesystem::create_directories(work / "pc");
    {
        std::ofstream ini(program / "garvo_gui.ini", std::ios::trunc);
        ini << "[COMMON]\nTOOL=" << (program / "garvo-standin").string() << "\nISOPATH=" << (work / "pc").string()
            << "/\nTESKCONF=" << (work / "profile" / "garvo.conf").string() << "\n";
    }
    if (copied) {
        std::fprintf(stderr, "cannot copy %s: %s\n", bundle.c_str(), copied.message().c_str());
        return 1;
    }
    // The demo world, made once as --demo makes it; the program finds it through
    // GARVO_SIM, with settings and profile of the benchmark's own.
    if (Run({(program / "garvo-standin").string(), "sim_demo"}, {"GARVO_SIM=" + sim}) != 0) {
        std::fprintf(stderr, "the demo world could not be made\n");
        return 1;
    }
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen", "GARVO_REPORT_SHOWN=1", "GARVO_SIM=" + sim,
        "XDG_CONFIG_HOME=" + (work / "profile").string(),
        "XDG_RUNTIME_DIR=" + (work / "run").string()};
    std::filesystem::create_directories(work / "run");
    std::filesystem::permissions(work / "run", std::filesystem::perms::owner_all);
    // --demo makes its world in the temporary folder and removes it when it ends.
    std::filesystem::create_directories(work / "tmp");
    std::vector<std::string> demoEnv = env;
    demoEnv.push_back("TMPDIR=" + (work / "tmp").string());

    std::vector<Sample> real, demo, bare;
    // One start of each first, unmeasured, so that neither pays for a cold cache alone.
    for (int round = -1; round < rounds; ++round) {
        Sample a, d, b;
        if (!Measure((program / "garvo_gui").string(), {}, env, a) ||
            !Measure((program / "garvo_gui").string(), {"--demo"}, demoEnv, d) || !Measure(BARE_WINDOW, {}, env, b))
            return 1;
        if (round >= 0) {
            real.push_back(a);
            demo.push_back(d);
            bare.push_back(b);
        }
    }
    std::filesystem::remove_all(work);

    const auto ms = [](const Sample &s) { return s.ms; };
    const auto rss = [](const Sample &s) { return double(s.rssKb); };
    const double startup = Median(real, ms), bareStartup = Median(bare, ms), demoStartup = Median(demo, ms);
    const double rssKb = Median(real, rss), bareRssKb = Median(bare, rss);
    const double startupRatio = startup / bareStartup, rssRatio = rssKb / bareRssKb;
    const double demoRatio = demoStartup / startup;
    std::printf("startup_ms=%.1f   # baseline: bare_startup_ms\n", startup);
    std::printf("bare_startup_ms=%.1f\n", bareStartup);
    std::printf("startup_ratio=%.2f   # target <= 1.3\n", startupRatio);
    std::printf("demo_startup_ms=%.1f   # baseline: startup_ms\n", demoStartup);
    std::printf("demo_ratio=%.2f   # target <= 1.5\n", demoRatio);
    std::printf("rss_kb=%.0f   # baseline: bare_rss_kb\n", rssKb);
    std::printf("bare_rss_kb=%.0f\n", bareRssKb);
    std::printf("rss_ratio=%.2f   # target <= 1.3\n", rssRatio);
    const bool met = startupRatio <= 1.3 && rssRatio <= 1.3 && demoRatio <= 1.5;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
