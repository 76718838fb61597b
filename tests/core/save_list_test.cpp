/*
 * SaveList's output is read back byte for byte here, along with what a save does to an earlier
 * file, a symbolic link, a locked folder or a full disk. The fixture gives each test its own
 * folder and grid, and SaveError turns the outcome of a save into a text, with "no error" for
 * success. Where permissions matter, the save runs in a forked child that has given up root and
 * sends its text back through a pipe. Failure tests also list the folder, because a failed save
 * must leave no extra file behind.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

std::string SaveError(const CellGrid& liste, const std::string& name) {
  return testing_support::ErrorText([&] { SaveList(liste, name); });
}

// Names in `folder` other than `keep`: what a failed save must not leave.
std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // An empty `keep` equals no entry's name, so passing "" lists the whole folder.
    if (entry.path().filename() != keep) names.push_back(entry.path().filename());
  }
  return names;
}

class SaveListTest : public testing::Test {
 protected:
  TempFolder folder_;
  CellGrid liste_{8, 120, 18};
};

TEST_F(SaveListTest, RightAfterStartWritesFiveEmptyLines) {
  ASSERT_EQ(SaveError(liste_, folder_ / "out.csv"), "no error");
  std::string expected;
  // Seven semicolons separate eight empty fields; none follows the last field.
  for (int i = 0; i < 5; ++i) expected += ";;;;;;;\r\n";
  EXPECT_EQ(ReadFile(folder_ / "out.csv"), expected);
}

TEST_F(SaveListTest, WritesTheFirstEightColumnsOfEveryRowAsLoaded) {
  WriteFile(folder_ / "in.csv",
            "Nr;Name;\"Ort; Stadt\";d;e;f;g;Pfad;i\r\n"
            "1; M\xfcller ;\"K\xf6ln\";;;;;/srv/a/b.pdf;hidden\n"
            "2;\"x\"\"y\";z\n");
  LoadList(liste_, folder_ / "in.csv");
  CutPathColumn(liste_);
  ASSERT_EQ(SaveError(liste_, folder_ / "out.csv"), "no error");
  // The ninth field of each line is gone, the outer quotes and the blanks around the name are
  // dropped, and the doubled quote inside x""y stays doubled. The cut has turned /srv/a/b.pdf into
  // /srv/a, and the header's Pfad is untouched.
  EXPECT_EQ(ReadFile(folder_ / "out.csv"),
            "Nr;Name;Ort; Stadt;d;e;f;g;Pfad\r\n"
            "1;M\xfcller;K\xf6ln;;;;;/srv/a\r\n"
            "2;x\"\"y;z;;;;;\r\n");
}

TEST_F(SaveListTest, ReplacesAnEarlierFileAndKeepsItsPermissionBits) {
  const std::string name = folder_ / "out.csv";
  // The earlier text is much longer than the new one, so any of it left behind the new line would
  // show in the comparison.
  WriteFile(name, std::string(1000, 'x'));
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  liste_.SetRowCount(1);
  liste_.SetCell(0, 0, "a");
  ASSERT_EQ(SaveError(liste_, name), "no error");
  // The second save meets a file that SaveList itself wrote, so the permission bits have to
  // survive two saves in a row.
  liste_.SetCell(7, 0, "h");
  ASSERT_EQ(SaveError(liste_, name), "no error");
  EXPECT_EQ(ReadFile(name), "a;;;;;;;h\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(Leftovers(folder_.Path(), "out.csv").empty());
}

TEST_F(SaveListTest, WritesThroughASymbolicLink) {
  std::filesystem::create_directory(folder_.Path() / "real");
  WriteFile(folder_ / "real/list.csv", "old");
  std::filesystem::create_symlink("real/list.csv", folder_.Path() / "link.csv");
  liste_.SetRowCount(1);
  ASSERT_EQ(SaveError(liste_, folder_ / "link.csv"), "no error");
  // A save that put a new file in place of the name would turn the link into a plain file;
  // is_symlink looks at the link and does not follow it.
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path() / "link.csv"));
  EXPECT_EQ(ReadFile(folder_ / "real/list.csv"), ";;;;;;;\r\n");
}

TEST_F(SaveListTest, RefusesNamesThatCannotBeAFile) {
  std::filesystem::create_directory(folder_.Path() / "sub");
  EXPECT_EQ(SaveError(liste_, folder_ / "missing/out.csv"), "Ungültiger Dateiname");
  EXPECT_EQ(SaveError(liste_, folder_ / "sub"), "Dateizugriff verweigert");
  EXPECT_EQ(SaveError(liste_, ""), "Ungültiger Dateiname");
  EXPECT_EQ(Leftovers(folder_.Path(), "sub"), std::vector<std::string>{});
}

// Runs SaveList in a child process without root's rights, so that folder
// permissions hold also when the tests run as root. Returns the error text.
std::string SaveUnprivileged(const CellGrid& liste, const std::string& name) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  // The child gets the grid as part of its copy of the process, so only the error text has to
  // travel back.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // The group goes first, because a process that has given up root's user id may no longer
    // change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    const std::string text = SaveError(liste, name);
    const bool written = ::write(pipe[1], text.data(), text.size()) == ssize_t(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[256];
  // The read returns 0 only when no write end is open any more, which is why the parent closes its
  // own before this loop.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

TEST_F(SaveListTest, AFolderThatRefusesNewFiles) {
  const std::filesystem::path locked = folder_.Path() / "locked";
  std::filesystem::create_directory(locked);
  const std::string readOnly = (locked / "read-only.csv").string();
  const std::string writable = (locked / "writable.csv").string();
  WriteFile(readOnly, "earlier");
  WriteFile(writable, "earlier");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  // Under another user id the child must be able to pass through the outer folder to reach the
  // locked one.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  liste_.SetRowCount(1);

  EXPECT_EQ(SaveUnprivileged(liste_, (locked / "new.csv").string()), "Dateizugriff verweigert");
  EXPECT_EQ(SaveUnprivileged(liste_, readOnly), "Dateizugriff verweigert");
  EXPECT_EQ(ReadFile(readOnly), "earlier");
  // A file that may be written is written in place.
  EXPECT_EQ(SaveUnprivileged(liste_, writable), "no error");
  EXPECT_EQ(ReadFile(writable), ";;;;;;;\r\n");
  ::chmod(locked.c_str(), 0755);
  // Only the two files written at the start may be there: neither new.csv nor a helper file.
  EXPECT_EQ(Leftovers(locked, "").size(), 2u);
}

TEST_F(SaveListTest, AReadOnlyFileIsNotReplaced) {
  const std::string name = folder_ / "read-only.csv";
  WriteFile(name, "earlier");
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  // The folder itself lets everyone create and rename files, so the refusal can only come from the
  // mode of the file.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  EXPECT_EQ(SaveUnprivileged(liste_, name), "Dateizugriff verweigert");
  EXPECT_EQ(ReadFile(name), "earlier");
  EXPECT_TRUE(Leftovers(folder_.Path(), "read-only.csv").empty());
}

TEST_F(SaveListTest, AFullDiskLeavesTheEarlierFile) {
  const std::filesystem::path small = folder_.Path() / "small";
  std::filesystem::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: "
                 << std::error_code(errno, std::generic_category()).message();
  }
  const std::string name = (small / "list.csv").string();
  WriteFile(name, "earlier list\r\n");
  liste_.SetRowCount(3);
  // The cell alone holds 200,000 bytes, about three times what the 64k file system takes.
  liste_.SetCell(3, 1, std::string(200'000, 'x'));
  const std::string error = SaveError(liste_, name);
  // File and folder are read before the unmount, since the contents of a tmpfs vanish with it.
  const std::string after = ReadFile(name);
  const auto leftovers = Leftovers(small, "list.csv");
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_EQ(after, "earlier list\r\n");
  EXPECT_TRUE(leftovers.empty());
}

}  // namespace
}  // namespace listtrim
