// The icon drawer as a program: a picture cut short by a full disk must be
// a failure, not a file that looks made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/build_tree.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs runa_icon OUTDIR (the scalable picture alone) with files limited to
// `limit` bytes, a write past it failing as on a full disk; its status.
int drawIcon(const fs::path& outdir, rlim_t limit) {
  const std::string program = runatest::built("runa_icon").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit size{limit, limit};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(120);
    ::execl(program.c_str(), program.c_str(), outdir.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Icon, APictureCutShortByAFullDiskIsAFailure) {
  const runatest::TempDir dir("runa-icon");
  ASSERT_EQ(drawIcon(dir / "whole", RLIM_INFINITY), 0);
  const auto size = fs::file_size(dir / "whole" / "runa.svg");
  ASSERT_GT(size, 1u);
  // One byte short: only the last of the picture's bytes find no room.
  EXPECT_EQ(drawIcon(dir / "short", size - 1), 1);
}

}  // namespace
