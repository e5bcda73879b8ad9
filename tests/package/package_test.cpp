// The Debian package as a user gets it: unpacked (dpkg-deb -x) into a
// temporary root and run from there, never from /usr. The package is
// named by RUNA_PACKAGE; `make package-test` builds it and runs this.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/text.h"
#include "harness.h"
#include "tests/support/menu_titles.h"
#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Result {
  int status = -1;
  std::string out, err;
};

// A command line run by the shell, its output kept apart.
Result shell(const std::string& command, const fs::path& scratch) {
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  const int raw = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null").c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readFile(out);
  result.err = readFile(err);
  return result;
}

std::string gunzip(const fs::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string text;
  char chunk[4096];
  for (int n; (n = gzread(file, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  gzclose(file);
  return text;
}

std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* package = std::getenv("RUNA_PACKAGE");
    if (package == nullptr || !fs::is_regular_file(package)) return;
    scratch_ = std::make_unique<runatest::TempDir>("runa-package");
    work_ = scratch_->path();
    const fs::path deb = fs::absolute(package);
    if (shell("dpkg-deb -x '" + deb.string() + "' '" + (work_ / "root").string() + "'", work_).status != 0) return;
    version_ = shell("dpkg-deb -f '" + deb.string() + "' Version", work_).out;
    while (!version_.empty() && version_.back() == '\n') version_.pop_back();
    ready_ = true;
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(ready_) << "RUNA_PACKAGE must name a .deb that dpkg-deb can unpack (make package-test)";
  }

  static fs::path root() { return work_ / "root"; }
  static Result run(const std::string& command) { return shell((root() / "usr/bin").string() + "/" + command, work_); }

  static inline std::unique_ptr<runatest::TempDir> scratch_;
  static inline fs::path work_;
  static inline std::string version_;
  static inline bool ready_ = false;
};

TEST_F(Package, InstallsTheCommandsTheProgramTheTextsAndWhatTheDesktopNeeds) {
  for (const char* path :
       {"usr/bin/runa", "usr/bin/runadata", "usr/libexec/runa/runa", "usr/share/runa/runabaza.dat",
        "usr/share/runa/runalect.dat", "usr/share/runa/runahelp.dat", "usr/share/man/man1/runa.1.gz",
        "usr/share/man/man1/runadata.1.gz", "usr/share/man/ru/man1/runa.1.gz",
        "usr/share/man/ru/man1/runadata.1.gz", "usr/share/applications/runa.desktop",
        "usr/share/icons/hicolor/scalable/apps/runa.svg", "usr/share/icons/hicolor/48x48/apps/runa.png",
        "usr/share/icons/hicolor/256x256/apps/runa.png", "usr/share/doc/runa/copyright"})
    EXPECT_TRUE(fs::is_regular_file(root() / path)) << path;
  EXPECT_EQ(listing(root() / "usr/share/runa"),
            (std::set<std::string>{"runabaza.dat", "runalect.dat", "runahelp.dat"}));
}

struct Invocation {
  const char* command;
  int status;
  const char* out;  // what stdout starts with; "" when it must be empty
  const char* err;  // what stderr holds; "" when it must be empty
};

class Commands : public Package, public testing::WithParamInterface<Invocation> {};

TEST_P(Commands, FollowTheUsualConventions) {
  const Invocation& call = GetParam();
  const Result result = run(call.command);
  EXPECT_EQ(result.status, call.status) << result.err;
  if (*call.out == '\0') EXPECT_EQ(result.out, "");
  else EXPECT_EQ(result.out.rfind(call.out, 0), 0u) << result.out;
  if (*call.err == '\0') EXPECT_EQ(result.err, "");
  else EXPECT_NE(result.err.find(call.err), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Package, Commands,
    testing::Values(Invocation{"runa --help", 0, "Usage: runa", ""},
                    Invocation{"runa --frobnicate", 2, "",
                               "runa: unrecognized option '--frobnicate'\nTry 'runa --help' for more information.\n"},
                    Invocation{"runa topic", 2, "", "runa: extra operand 'topic'\nTry 'runa --help'"},
                    Invocation{"runa --find кровищи", 1, "", ""},
                    Invocation{"runa --open 16", 2, "", "runa: not a place: '16'"},
                    Invocation{"runadata --help", 0, "usage: runadata build", ""},
                    Invocation{"runadata --frobnicate", 2, "",
                               "runadata: unrecognized option '--frobnicate'\nTry 'runadata --help'"},
                    Invocation{"runadata check -x", 2, "", "runadata: unrecognized option '-x'"}));

// The package's version is the one the commands, the manual pages and the
// AppStream record give.
TEST_F(Package, EveryPartGivesThePackagesVersion) {
  ASSERT_FALSE(version_.empty());
  EXPECT_EQ(run("runa --version").out.rfind("runa (RUNA) " + version_ + "\n", 0), 0u);
  EXPECT_EQ(run("runadata --version").out.rfind("runadata (RUNA) " + version_ + "\n", 0), 0u);
  for (const char* page : {"man1/runa.1.gz", "man1/runadata.1.gz", "ru/man1/runa.1.gz", "ru/man1/runadata.1.gz"}) {
    const std::string text = gunzip(root() / "usr/share/man" / page);
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(firstLine.find("\"RUNA " + version_ + "\""), std::string::npos) << page << ": " << firstLine;
  }
  bool found = false;
  for (const auto& entry : fs::directory_iterator(root() / "usr/share/metainfo")) {
    found = true;
    EXPECT_NE(readFile(entry.path()).find("<release version=\"" + version_ + "\""), std::string::npos)
        << entry.path();
  }
  EXPECT_TRUE(found) << "no AppStream record";
}

TEST_F(Package, TheDesktopEntryAndTheAppStreamRecordValidate) {
  const Result desktop = shell("desktop-file-validate '" + (root() / "usr/share/applications/runa.desktop").string() + "'", work_);
  EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
  EXPECT_EQ(desktop.out.find("error"), std::string::npos) << desktop.out;
  for (const auto& entry : fs::directory_iterator(root() / "usr/share/metainfo")) {
    const Result appstream = shell("appstreamcli validate --no-net '" + entry.path().string() + "'", work_);
    EXPECT_EQ(appstream.status, 0) << appstream.out << appstream.err;
  }
}

// Started from the unpacked root where no data files are, the launcher runs
// the program in the user's folder, linked to the package's texts: the menu,
// a topic, and a failure (F9 with no spooler to find) logged in that folder,
// none in the package's data folder.
TEST_F(Package, RunsFromTheUnpackedRootAndLogsInTheUsersFolder) {
  const fs::path dataHome = work_ / "data-home";
  const fs::path shared = root() / "usr/share/runa";
  const auto before = listing(shared);
  fs::permissions(shared, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  // What the launcher runs besides the shell's builtins, and no print
  // spooler, whatever this machine has.
  const SearchPath launcherOnly({"dirname", "readlink", "mkdir", "ln"});
  TerminalOptions options;
  options.program = root() / "usr/bin/runa";
  options.path = launcherOnly.value();
  options.withData = false;
  options.environment = {"HOME=" + (work_ / "home").string(), "XDG_DATA_HOME=" + dataHome.string()};
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  const auto allTitles = [&] {
    for (const char* title : runatest::kMenuTitles)
      if (!t.contains(fromUtf8(title))) return false;
    return true;
  };
  EXPECT_TRUE(t.waitUntil(allTitles)) << t.dump();

  t.send("\r");
  ASSERT_TRUE(t.waitUntil([&] { return t.contains(U"-печать"); })) << t.dump();
  EXPECT_TRUE(t.contains(U"Гемограмма")) << t.dump();

  t.send("\x1b[20~");  // F9
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 68);

  const fs::path folder = dataHome / "runa";
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"}) {
    EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    EXPECT_TRUE(fs::equivalent(folder / name, shared / name)) << name;
  }
  const std::string log = readFile(folder / "runa-!!!.err");
  EXPECT_NE(log.find(runa::dos("Ошибка N 68 в строке")), std::string::npos) << "no record of error 68 in the log";
  EXPECT_EQ(listing(shared), before) << "the package's data folder was written to";
  EXPECT_FALSE(fs::exists(t.directory() / "runa-!!!.err"));
}

}  // namespace
}  // namespace e2e
