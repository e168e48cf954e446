/*
 * Runs a list of jobs as child processes, keeping a limited number alive at once and collecting
 * the ones that fail. The main loop fills the free slots, blocks until a child ends, records its
 * result and goes round again until every job is counted as done. A job's log file links the two
 * sides: the child writes its standard error there, and the parent reads the end of it back when
 * the job fails.
 */
#include "app/sim/SweepRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

extern char** environ;

namespace app {

namespace {

void DrawBar(std::ostream& out, size_t done, size_t total, size_t running) {
    const int width = 40;
    // With 3 of 8 runs done, 40 * 3 / 8 gives 15 marks; an empty job list draws a full bar instead
    // of dividing by zero.
    const int filled = total ? static_cast<int>(width * done / total) : width;
    out << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
        << fmt::format("{}/{} runs done, {} running ", done, total, running) << std::flush;
}

// Keeps the last three lines that are neither empty nor hold a carriage return, which leaves out
// bars redrawn in place as DrawBar does. A log that cannot be opened gives an empty string.
std::string LogTail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find('\r') == std::string::npos)
            lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
        out += "\n    " + lines[i];
    return out;
}

pid_t Spawn(const std::filesystem::path& program, const Job& job) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, job.log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), job.args.begin(), job.args.end());
    // The pointers refer to the strings in `words`, so that list must be complete before they are
    // taken and must outlive the spawn call.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, and it does not search PATH,
    // so `program` has to be a usable path.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

}  // namespace

// Follows the Linux /proc link; on failure the error code overload yields an empty path instead of
// throwing.
std::filesystem::path SelfExecutable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::vector<std::string> RunJobs(const std::filesystem::path& program, const std::vector<Job>& jobs,
                                 int parallel, std::ostream* progress) {
    std::vector<std::string> failures;
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    if (progress)
        DrawBar(*progress, 0, jobs.size(), 0);
    while (done < jobs.size()) {
        while (next < jobs.size() && running.size() < static_cast<size_t>(parallel)) {
            const pid_t pid = Spawn(program, jobs[next]);
            if (pid < 0) {
                // A job that never started still counts as done, or the outer loop would wait for
                // it for ever.
                failures.push_back(jobs[next].name + ": cannot start " + program.string());
                ++done;
            } else {
                running[pid] = next;
            }
            ++next;
        }
        // Nothing is left to wait for when the last jobs all failed to start; the loop condition
        // then ends the run.
        if (running.empty())
            continue;
        int status = 0;
        // Waits for whichever child ends first, so slots free up, and failures are listed, in
        // order of finishing and not of the job list.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const auto it = running.find(pid);
        if (it == running.end())
            continue;
        // The job index has to be read before the map entry is erased.
        const Job& job = jobs[it->second];
        running.erase(it);
        ++done;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failures.push_back(job.name + ": " +
                               (WIFEXITED(status)
                                    ? fmt::format("exit status {}", WEXITSTATUS(status))
                                    : fmt::format("killed by signal {}", WTERMSIG(status))) +
                               LogTail(job.log));
        if (progress)
            DrawBar(*progress, done, jobs.size(), running.size());
    }
    if (progress)
        *progress << "\n";
    return failures;
}

std::string ShellQuote(const std::string& text) {
    if (!text.empty() &&
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_-./=:,+@") == std::string::npos)
        return text;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'. Empty text becomes '' so that the argument does
    // not vanish.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace app
