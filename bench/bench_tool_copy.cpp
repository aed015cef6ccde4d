// Prints, as name=value lines:
//   image_mib           size of the image copied
//   tool_inject_s       garvo inject_cd of the image into a simulated console (median of 5)
//   tool_extract_s      garvo extract of it into a file (median of 5)
//   cp_twice_s          cp of the image, then cp of that copy (median of 5)
//   copy_vs_cp_ratio    (inject + extract) / cp twice
// Target: copy_vs_cp_ratio <= 1.25. The work folder (argument, default: a new folder in
// the current one) must have room for four copies of the image.
// Usage: bench_tool_copy [--short] [FOLDER]   (--short: 16 MiB, one round, to see it runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kImageMib = 512;
constexpr int kRounds = 5;
constexpr int kShortImageMib = 16;

// Runs a program with its output thrown away; the exit status, or -1.
int Run(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double Seconds(const std::vector<std::string> &args)
{
    const auto start = std::chrono::steady_clock::now();
    if (Run(args) != 0) {
        std::fprintf(stderr, "bench_tool_copy: %s failed\n", args[0].c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    const bool quick = argc > 1 && std::string(argv[1]) == "--short";
    const int folderArg = quick ? 2 : 1;
    const int imageMib = quick ? kShortImageMib : kImageMib;
    const int rounds = quick ? 1 : kRounds;
    const fs::path work = argc > folderArg ? fs::path(argv[folderArg])
                                       : fs::current_path() / "bench_tool_copy.work";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string sim = (work / "sim").string();
    setenv("GARVO_SIM", sim.c_str(), 1);
    const std::string tool = GARVO_TOOL;
    const std::string image = (work / "image.iso").string();
    const std::string out = (work / "out.iso").string();

    // The tool leaves the image's padding as a hole; a real image has every sector on the
    // disk, so the bench copies one that has.
    const std::string holey = (work / "holey.iso").string();
    if (Run({tool, "sim_image", holey, "SLES_512.00", "BENCH", "--dvd", "--size-mb", std::to_string(imageMib)}) != 0 ||
        Run({"cp", "--sparse=never", holey, image}) != 0 || !fs::remove(holey) ||
        Run({tool, "sim_console", "192.168.0.10", "40960"}) != 0 || Run({tool, "sim_rate", "0"}) != 0) {
        std::fprintf(stderr, "bench_tool_copy: set-up failed\n");
        return 1;
    }
    // Warm the page cache so that every timed run reads the image from memory alike.
    Seconds({"cp", image, out});

    std::vector<double> inject, extract, cp;
    auto toolRound = [&] {
        Run({"sync"}); // start from clean pages, so neither side pays for the other's writes
        inject.push_back(Seconds({tool, "inject_dvd", "192.168.0.10", "Bench", image, "SLES_512.00"}));
        extract.push_back(Seconds({tool, "extract", "192.168.0.10", "Bench", out}));
        Seconds({tool, "delete", "192.168.0.10", "Bench"});
        fs::remove(out);
    };
    auto cpRound = [&] {
        const std::string first = (work / "cp1.iso").string(), second = (work / "cp2.iso").string();
        Run({"sync"});
        cp.push_back(Seconds({"cp", image, first}) + Seconds({"cp", first, second}));
        fs::remove(first);
        fs::remove(second);
    };
    fs::remove(out);
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always meets the other's writeback.
        if (round % 2 == 0) {
            toolRound();
            cpRound();
        } else {
            cpRound();
            toolRound();
        }
    }
    const double toolTotal = Median(inject) + Median(extract);
    std::printf("image_mib=%d\n", imageMib);
    std::printf("tool_inject_s=%.3f\n", Median(inject));
    std::printf("tool_extract_s=%.3f\n", Median(extract));
    std::printf("cp_twice_s=%.3f\n", Median(cp));
    std::printf("copy_vs_cp_ratio=%.3f   # target <= 1.25; baseline: cp_twice_s\n",
                toolTotal / Median(cp));
    fs::remove_all(work);
    return 0;
}
