#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// One run of the program in a process of its own: its arguments (without the program) and
// the file that takes its standard error.
struct Job {
    std::string name;
    std::vector<std::string> args;
    std::filesystem::path log;
};

// The path of the running program, for running it again.
std::filesystem::path SelfExecutable();

// Runs the jobs, at most `parallel` at a time, each as a fresh process of `program`
// (standard output dropped, standard error to the job's log). Draws "runs done / to do"
// on `progress` when given. Returns the names of the jobs that failed, each with the last
// lines of its log.
std::vector<std::string> RunJobs(const std::filesystem::path& program, const std::vector<Job>& jobs,
                                 int parallel, std::ostream* progress);

// A shell word: quoted where the text needs it.
std::string ShellQuote(const std::string& text);

}  // namespace app
