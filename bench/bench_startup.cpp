// Prints, as name=value lines:
//   startup_ms       garvo_gui started on a ready demo world, its settings naming the
//                    stand-in as the tool (offscreen), until its main window is first
//                    exposed (median of the rounds)
//   ready_ms         the same start until every window is made, when the user's input
//                    is taken up
//   demo_startup_ms  garvo_gui --demo, which makes its own world, until the first expose
//   demo_ratio       demo_startup_ms / startup_ms
//   bare_startup_ms  the same for a bare Qt Widgets program showing one window of that
//   bare_ready_ms    size (which is ready at its first expose)
//   startup_ratio    startup_ms / bare_startup_ms
//   ready_ratio      ready_ms / bare_ready_ms
//   rss_kb           resident memory of garvo_gui once every window exists (median)
//   bare_rss_kb      the same for the bare program
//   rss_ratio        rss_kb / bare_rss_kb
//   xcb_*            the start-up and ready figures again on X (xcb), on an Xvfb that
//                    the benchmark starts; left out, and said so, without Xvfb
// Targets: startup_ratio, ready_ratio and rss_ratio <= 1.3, demo_ratio <= 1.5, and the
// xcb ratios <= 1.3. The programs take turns, so all meet the same state of the machine.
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
    double ms = 0;       // the first expose of the main window
    double readyMs = 0;  // every window made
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
        if (made)
            sample.readyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

std::vector<std::string> With(std::vector<std::string> env, const std::vector<std::string> &more)
{
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// The medians of the rounds on one platform.
struct TFigures {
    double startup = 0, ready = 0, bareStartup = 0, bareReady = 0, demoStartup = 0;
    double rssKb = 0, bareRssKb = 0;
    double StartupRatio() const { return startup / bareStartup; }
    double ReadyRatio() const { return ready / bareReady; }
};

// The start-up and ready figures of one platform, their names after prefix; true when
// both ratios meet their target.
bool PrintTimes(const char *prefix, const TFigures &f)
{
    std::printf("%sstartup_ms=%.1f   # baseline: %sbare_startup_ms\n", prefix, f.startup, prefix);
    std::printf("%sbare_startup_ms=%.1f\n", prefix, f.bareStartup);
    std::printf("%sstartup_ratio=%.2f   # target <= 1.3\n", prefix, f.StartupRatio());
    std::printf("%sready_ms=%.1f   # baseline: %sbare_ready_ms\n", prefix, f.ready, prefix);
    std::printf("%sbare_ready_ms=%.1f\n", prefix, f.bareReady);
    std::printf("%sready_ratio=%.2f   # target <= 1.3\n", prefix, f.ReadyRatio());
    return f.StartupRatio() <= 1.3 && f.ReadyRatio() <= 1.3;
}

// The program, its demo start (withDemo) and the bare program take turns.
// One start of each first, unmeasured, so that neither pays for a cold cache alone.
bool Rounds(const std::string &gui, const std::vector<std::string> &env,
            const std::vector<std::string> &demoEnv, int rounds, bool withDemo, TFigures &figures)
{
    std::vector<Sample> real, demo, bare;
    for (int round = -1; round < rounds; ++round) {
        Sample a, d, b;
        if (!Measure(gui, {}, env, a) || (withDemo && !Measure(gui, {"--demo"}, demoEnv, d))
            || !Measure(BARE_WINDOW, {}, env, b))
            return false;
        if (round >= 0) {
            real.push_back(a);
            demo.push_back(d);
            bare.push_back(b);
        }
    }
    const auto ms = [](const Sample &s) { return s.ms; };
    const auto ready = [](const Sample &s) { return s.readyMs; };
    const auto rss = [](const Sample &s) { return double(s.rssKb); };
    figures.startup = Median(real, ms);
    figures.ready = Median(real, ready);
    figures.bareStartup = Median(bare, ms);
    figures.bareReady = Median(bare, ready);
    figures.demoStartup = Median(demo, ms);
    figures.rssKb = Median(real, rss);
    figures.bareRssKb = Median(bare, rss);
    return true;
}

// An X server of the benchmark's own, on a display number it picks itself.
class TXvfb {
public:
    TXvfb() = default;
    TXvfb(const TXvfb &) = delete;
    TXvfb &operator=(const TXvfb &) = delete;
    ~TXvfb()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end first: it may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                         "-screen", "0", "1280x1024x24"};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return false;
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        for (;;) {
            pollfd fd{fds[0], POLLIN, 0};
            if (::poll(&fd, 1, 20000) <= 0)
                break;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        display_ = ":" + number;
        return !number.empty();
    }
    std::string Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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
        "GARVO_REPORT_SHOWN=1", "GARVO_SIM=" + sim, "XDG_CONFIG_HOME=" + (work / "profile").string(),
        "XDG_RUNTIME_DIR=" + (work / "run").string()};
    std::filesystem::create_directories(work / "run");
    std::filesystem::permissions(work / "run", std::filesystem::perms::owner_all);
    // --demo makes its world in the temporary folder and removes it when it ends.
    std::filesystem::create_directories(work / "tmp");
    const std::string gui = (program / "garvo_gui").string();

    TFigures offscreen;
    bool ok = Rounds(gui, With(env, {"QT_QPA_PLATFORM=offscreen"}),
                     With(env, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + (work / "tmp").string()}),
                     rounds, true, offscreen);
    TFigures xcb;
    bool onX = false;
    if (ok) {
        TXvfb xvfb;
        onX = xvfb.Start();
        if (onX)
            ok = Rounds(gui, With(env, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + xvfb.Display()}), {},
                        rounds, false, xcb);
        else
            std::printf("# no Xvfb: the figures on X are left out\n");
    }
    std::filesystem::remove_all(work);
    if (!ok)
        return 1;

    bool met = PrintTimes("", offscreen);
    std::printf("demo_startup_ms=%.1f   # baseline: startup_ms\n", offscreen.demoStartup);
    std::printf("demo_ratio=%.2f   # target <= 1.5\n", offscreen.demoStartup / offscreen.startup);
    std::printf("rss_kb=%.0f   # baseline: bare_rss_kb\n", offscreen.rssKb);
    std::printf("bare_rss_kb=%.0f\n", offscreen.bareRssKb);
    std::printf("rss_ratio=%.2f   # target <= 1.3\n", offscreen.rssKb / offscreen.bareRssKb);
    met = met && offscreen.rssKb / offscreen.bareRssKb <= 1.3
          && offscreen.demoStartup / offscreen.startup <= 1.5;
    if (onX)
        met = PrintTimes("xcb_", xcb) && met;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
