#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Starting outside programs: always with an argument vector, never through a shell.
namespace winapi {

// Starts `program` (an absolute path) with `args` as arguments 1 onwards, in the program's own
// folder and in a process group of its own, input from /dev/null. The caller waits for it.
// Answers its process id, -1 when it cannot be started.
pid_t SpawnProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

// As SpawnProgram, without waiting: a thread of this process reaps the program when it ends.
// False when it cannot be started.
bool StartProgramDetached(const std::filesystem::path& program,
                          const std::vector<std::string>& args);

}  // namespace winapi
