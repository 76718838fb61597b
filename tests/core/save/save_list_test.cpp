#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/save/output_file.h"
#include "core/steps/list_steps.h"
#include "core/steps/step_progress.h"
#include "tests/support/error_text.h"
#include "tests/support/in_child.h"
#include "tests/support/reference.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/scoped_mount.h"
#include "tests/support/scoped_posix_calls.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// What the system said about the last failed call.
std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

std::string SaveError(const CellGrid& liste, const std::string& name) {
  return testing_support::ErrorText([&] { SaveList(liste, name); });
}

// Names in `folder` other than `keep`: what a failed save must not leave.
std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename());
  }
  return names;
}

class SaveListTest : public testing::Test {
 protected:
  TempFolder folder_;
  CellGrid liste_ = reference::WindowGrid();
};

TEST_F(SaveListTest, RightAfterStartWritesFiveEmptyLines) {
  ASSERT_EQ(SaveError(liste_, folder_ / "out.csv"), "no error");
  std::string expected;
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
  EXPECT_EQ(ReadFile(folder_ / "out.csv"),
            "Nr;Name;Ort; Stadt;d;e;f;g;Pfad\r\n"
            "1;M\xfcller;K\xf6ln;;;;;/srv/a\r\n"
            "2;x\"\"y;z;;;;;\r\n");
}

// Many rows of every length, some longer than the file's 1 MiB buffer and
// some with more or fewer than eight fields: lines fall across the buffer's
// ends and across several writeback steps, and the file still holds each
// row's first eight cells joined, as the cells read them.
TEST_F(SaveListTest, LinesAcrossTheBufferEndsAreWrittenWhole) {
  std::mt19937 random(14122026);
  const int rows = 60'000;
  liste_.SetRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const int fields = r % 20'000 == 7 ? 9 : static_cast<int>(random() % 12);
    for (int c = 0; c < fields; ++c) {
      const std::size_t length = r % 20'000 == 7 && c == 3 ? (std::size_t{3} << 19) : random() % 60;
      liste_.SetCell(c, r, std::string(length, static_cast<char>('a' + (r + c) % 26)));
    }
  }
  const std::string expected = reference::SavedText(liste_);
  ASSERT_GT(expected.size(), std::size_t{12} << 20);
  ASSERT_EQ(SaveError(liste_, folder_ / "out.csv"), "no error");
  EXPECT_TRUE(ReadFile(folder_ / "out.csv") == expected) << "the saved file differs";
}

TEST_F(SaveListTest, ReplacesAnEarlierFileAndKeepsItsPermissionBits) {
  const std::string name = folder_ / "out.csv";
  WriteFile(name, std::string(1000, 'x'));
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  liste_.SetRowCount(1);
  liste_.SetCell(0, 0, "a");
  ASSERT_EQ(SaveError(liste_, name), "no error");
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
  return testing_support::TextFromChild(
      [] { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); },
      [&] { return SaveError(liste, name); });
}

TEST_F(SaveListTest, AFolderThatRefusesNewFiles) {
  const std::filesystem::path locked = folder_.Path() / "locked";
  std::filesystem::create_directory(locked);
  const std::string readOnly = (locked / "read-only.csv").string();
  const std::string writable = (locked / "writable.csv").string();
  WriteFile(readOnly, "earlier");
  WriteFile(writable, "earlier");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  liste_.SetRowCount(1);

  EXPECT_EQ(SaveUnprivileged(liste_, (locked / "new.csv").string()), "Dateizugriff verweigert");
  EXPECT_EQ(SaveUnprivileged(liste_, readOnly), "Dateizugriff verweigert");
  EXPECT_EQ(ReadFile(readOnly), "earlier");
  // A file that may be written is written in place.
  EXPECT_EQ(SaveUnprivileged(liste_, writable), "no error");
  EXPECT_EQ(ReadFile(writable), ";;;;;;;\r\n");
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(Leftovers(locked, "").size(), 2u);
}

TEST_F(SaveListTest, AReadOnlyFileIsNotReplaced) {
  const std::string name = folder_ / "read-only.csv";
  WriteFile(name, "earlier");
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  EXPECT_EQ(SaveUnprivileged(liste_, name), "Dateizugriff verweigert");
  EXPECT_EQ(ReadFile(name), "earlier");
  EXPECT_TRUE(Leftovers(folder_.Path(), "read-only.csv").empty());
}

// A tmpfs of 64 KB: a disk that fills up.
class SmallDisk : public testing_support::ScopedMount {
 public:
  explicit SmallDisk(std::filesystem::path where)
      : ScopedMount(std::move(where), "tmpfs", 64 << 10) {}
};

// The ways a save writes its target: a new file takes its place, or its own
// bytes are overwritten, as for a folder that takes no new file or a file
// with a second name.
enum class SaveRoute { kReplace, kLockedFolder, kHardLink };

std::string RouteName(const testing::TestParamInfo<SaveRoute>& param) {
  switch (param.param) {
    case SaveRoute::kReplace:
      return "Replace";
    case SaveRoute::kLockedFolder:
      return "LockedFolder";
    case SaveRoute::kHardLink:
      return "HardLink";
  }
  return "";
}

class SaveRouteTest : public SaveListTest, public testing::WithParamInterface<SaveRoute> {
 protected:
  // Makes the existing file `name`, alone in its folder, be saved by the
  // route; returns the names the folder then holds beside it.
  std::vector<std::string> Prepare(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    switch (GetParam()) {
      case SaveRoute::kReplace:
        return {};
      case SaveRoute::kLockedFolder:
        EXPECT_EQ(::chmod(name.c_str(), 0666), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
        EXPECT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
        return {};
      case SaveRoute::kHardLink:
        std::filesystem::create_hard_link(name, folder / "other-name.csv");
        return {"other-name.csv"};
    }
    return {};
  }
  // A locked folder holds also for root: the save runs as another user.
  std::string Save(const std::string& name) {
    return GetParam() == SaveRoute::kLockedFolder ? SaveUnprivileged(liste_, name)
                                                  : SaveError(liste_, name);
  }
};

// The disk fills up while the list is written: a new file is dropped, and
// in place the room is found missing before a byte of the old list is
// overwritten.
TEST_P(SaveRouteTest, AFullDiskLeavesTheEarlierFile) {
  const std::filesystem::path small = folder_.Path() / "small";
  SmallDisk disk(small);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Why();
  const std::filesystem::path locked = small / "locked";
  std::filesystem::create_directory(locked);
  const std::string name = (locked / "list.csv").string();
  const std::string earlier = "earlier list\r\n";
  WriteFile(name, earlier);
  liste_.SetRowCount(3);
  liste_.SetCell(3, 1, std::string(200'000, 'x'));
  const std::vector<std::string> beside = Prepare(name);
  const std::string error = Save(name);
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_EQ(ReadFile(name), earlier);
  EXPECT_EQ(std::filesystem::file_size(name), earlier.size());
  EXPECT_EQ(Leftovers(locked, "list.csv"), beside);
  for (const std::string& other : beside) EXPECT_EQ(ReadFile((locked / other).string()), earlier);
}

INSTANTIATE_TEST_SUITE_P(Routes, SaveRouteTest,
                         testing::Values(SaveRoute::kReplace, SaveRoute::kLockedFolder,
                                         SaveRoute::kHardLink),
                         RouteName);

// The routes that write over the target's own bytes.
class SaveInPlaceTest : public SaveRouteTest {};

// Saving a longer and then a shorter list in place: each time the file holds
// exactly the new list.
TEST_P(SaveInPlaceTest, HoldsExactlyTheNewList) {
  const std::filesystem::path locked = folder_.Path() / "locked";
  std::filesystem::create_directory(locked);
  const std::string name = (locked / "list.csv").string();
  WriteFile(name, std::string(1000, '#'));
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  const std::vector<std::string> beside = Prepare(name);
  const auto save = [&] { return Save(name); };

  liste_.SetRowCount(200);
  liste_.SetCell(7, 100, std::string(5000, 'p'));
  std::string longer;
  for (int r = 0; r < 200; ++r)
    longer += r == 100 ? ";;;;;;;" + std::string(5000, 'p') + "\r\n" : ";;;;;;;\r\n";
  ASSERT_EQ(save(), "no error");
  EXPECT_EQ(ReadFile(name), longer);

  liste_.SetRowCount(2);
  liste_.SetCell(0, 1, "kurz");
  ASSERT_EQ(save(), "no error");
  EXPECT_EQ(ReadFile(name), ";;;;;;;\r\nkurz;;;;;;;\r\n");
  for (const std::string& other : beside) {
    EXPECT_EQ(ReadFile((locked / other).string()), ";;;;;;;\r\nkurz;;;;;;;\r\n");
  }
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Routes, SaveInPlaceTest,
                         testing::Values(SaveRoute::kLockedFolder, SaveRoute::kHardLink),
                         RouteName);

// Fills the disk under `folder` with a file of its own, then gives back
// `freePages` pages of 4 KB.
void FillDiskBut(const std::filesystem::path& folder, int freePages) {
  const std::string filler = (folder / "filler").string();
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string page(4096, 'f');
  off_t size = 0;
  while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) size += 4096;
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(::ftruncate(fd, size - off_t{4096} * freePages), 0);
  ::close(fd);
}

// Room is made for the whole list, separators and line ends included, to its
// last page: a list of 3652 empty rows is 32,868 bytes, 100 bytes into its
// ninth page. The file holds one page; eight more fit, seven do not.
TEST_F(SaveListTest, InPlaceTheRoomMadeIsTheWholeList) {
  const std::filesystem::path small = folder_.Path() / "small";
  SmallDisk disk(small);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Why();
  const std::string name = (small / "list.csv").string();
  const std::string earlier = "earlier list\r\n";
  liste_.SetRowCount(3652);
  for (const int freePages : {7, 8}) {
    SCOPED_TRACE(freePages);
    WriteFile(name, earlier);
    std::filesystem::remove(small / "other-name.csv");
    std::filesystem::create_hard_link(name, small / "other-name.csv");
    FillDiskBut(small, freePages);
    const std::string error = SaveError(liste_, name);
    std::filesystem::remove(small / "filler");
    if (freePages == 7) {
      EXPECT_EQ(error, "Zu wenig Speicherplatz");
      EXPECT_EQ(ReadFile(name), earlier);
    } else {
      EXPECT_EQ(error, "no error");
      EXPECT_EQ(std::filesystem::file_size(name), 3652u * 9u);
    }
    EXPECT_EQ(Leftovers(small, "list.csv"), std::vector<std::string>{"other-name.csv"});
  }
}

// Another user's file keeps its owner, group and bits: root gives them to
// the new file that replaces it; a user who may write it but cannot give a
// new file its owner writes it in place.
TEST_F(SaveListTest, KeepsTheOwnerOfAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct Case {
    const char* name;
    uid_t owner;  // and group
    mode_t mode;
    bool byAnotherUser;
    bool inPlace;
  };
  const Case cases[] = {
      {"replaced-by-root", 65534, 0600, false, false},
      {"written-in-place-by-a-user", 0, 0666, true, true},
  };
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  liste_.SetRowCount(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path sub = folder_.Path() / c.name;
    std::filesystem::create_directory(sub);
    ASSERT_EQ(::chmod(sub.c_str(), 0777), 0);
    const std::string name = (sub / "list.csv").string();
    WriteFile(name, "earlier");
    ASSERT_EQ(::chown(name.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    ASSERT_EQ(c.byAnotherUser ? SaveUnprivileged(liste_, name) : SaveError(liste_, name),
              "no error");
    EXPECT_EQ(ReadFile(name), ";;;;;;;\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.owner);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_TRUE(Leftovers(sub, "list.csv").empty());
  }
}

// Kinds of file that are no list: saving refuses them and leaves them be.
TEST_F(SaveListTest, RefusesATargetThatIsNoRegularFile) {
  struct Case {
    const char* name;
    mode_t type;
    bool needsRoot;
  };
  const Case cases[] = {
      {"fifo", S_IFIFO, false},
      {"null-device", S_IFCHR, true},
      {"socket", S_IFSOCK, false},
  };
  liste_.SetRowCount(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) {
      std::cerr << c.name << " left out: only root makes device nodes\n";
      continue;
    }
    const std::string name = folder_ / c.name;
    const dev_t device = c.type == S_IFCHR ? makedev(1, 3) : 0;
    ASSERT_EQ(::mknod(name.c_str(), c.type | 0666, device), 0) << ErrnoText();
    const std::string link = name + "-link";
    std::filesystem::create_symlink(name, link);
    EXPECT_EQ(SaveError(liste_, name), "Dateizugriff verweigert");
    EXPECT_EQ(SaveError(liste_, link), "Dateizugriff verweigert");
    struct stat info {};
    ASSERT_EQ(::lstat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    EXPECT_EQ(info.st_rdev, device);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::filesystem::remove(name);
    std::filesystem::remove(link);
    EXPECT_TRUE(Leftovers(folder_.Path(), "").empty());
  }
}

// A name that stands for an open descriptor is written as a stream at the
// descriptor's position: the file behind it is neither replaced nor cut,
// whatever it is (a file that has a name, one that lost it, a pipe), and
// no file named after the link appears.
TEST_F(SaveListTest, ADescriptorIsWrittenAsAStreamAtItsPosition) {
  struct Case {
    const char* name;
    const char* prefix;  // how the descriptor is named
    bool deleted;        // the file behind it has no name any more
    bool pipe;
    bool memory;  // a memfd, which never had a name
  };
  const Case cases[] = {
      {"proc-self-fd", "/proc/self/fd/", false, false, false},
      {"dev-fd", "/dev/fd/", false, false, false},
      {"deleted-file", "/proc/self/fd/", true, false, false},
      {"pipe", "/dev/fd/", false, true, false},
      {"memfd", "/proc/self/fd/", false, false, true},
  };
  liste_.SetRowCount(2);
  liste_.SetCell(0, 1, "neu");
  const std::string list = ";;;;;;;\r\nneu;;;;;;;\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder_ / "stream.csv";
    WriteFile(file, "vorher\n");
    int fds[2] = {-1, -1};
    if (c.pipe) {
      ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    } else if (c.memory) {
      fds[1] = ::memfd_create("liste", MFD_CLOEXEC);
      ASSERT_EQ(::write(fds[1], "vorher\n", 7), 7);
      fds[0] = ::open(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      fds[1] = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      fds[0] = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (c.deleted) std::filesystem::remove(file);
    }
    ASSERT_GE(fds[1], 0);
    const std::string error = SaveError(liste_, c.prefix + std::to_string(fds[1]));
    ::close(fds[1]);
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(fds[0]);
    EXPECT_EQ(error, "no error");
    EXPECT_EQ(bytes, c.pipe ? list : "vorher\n" + list);
    EXPECT_EQ(Leftovers(folder_.Path(), "stream.csv"), std::vector<std::string>{});
    std::filesystem::remove(file);
  }
}

// A descriptor opened only for reading takes no list, and its file stays.
TEST_F(SaveListTest, ADescriptorOpenForReadingIsRefused) {
  const std::string file = folder_ / "list.csv";
  WriteFile(file, "earlier");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(SaveError(liste_, "/proc/self/fd/" + std::to_string(fd)), "Dateizugriff verweigert");
  ::close(fd);
  EXPECT_EQ(ReadFile(file), "earlier");
}

// What readlink gives for "link.csv" once the link was changed after lstat
// measured it: a longer text than lstat's size.
constexpr std::string_view kChangedLinkText =
    "real/list.csv.the-link-now-names-this-longer-name.csv";

ssize_t ReadChangedLink(const char* path, char* buffer, std::size_t size) {
  if (!std::string_view(path).ends_with("/link.csv")) return ::readlink(path, buffer, size);
  const std::size_t length = std::min(size, kChangedLinkText.size());
  std::memcpy(buffer, kChangedLinkText.data(), length);
  return static_cast<ssize_t>(length);
}

TEST_F(SaveListTest, ALinkLongerThanItsSizeSaidIsFollowedToItsWholeText) {
  std::filesystem::create_directory(folder_.Path() / "real");
  WriteFile(folder_ / "real/list.csv", "decoy");
  WriteFile(folder_ / std::string(kChangedLinkText), "earlier");
  std::filesystem::create_symlink("real/list.csv", folder_.Path() / "link.csv");
  liste_.SetRowCount(1);
  std::string error;
  {
    const testing_support::ScopedPosixCalls calls;
    calls->readlink = &ReadChangedLink;
    error = SaveError(liste_, folder_ / "link.csv");
  }
  EXPECT_EQ(error, "no error");
  EXPECT_EQ(ReadFile(folder_ / std::string(kChangedLinkText)), ";;;;;;;\r\n");
  EXPECT_EQ(ReadFile(folder_ / "real/list.csv"), "decoy");
  EXPECT_EQ(Leftovers(folder_.Path() / "real", "list.csv"),
            std::vector<std::string>{std::filesystem::path(kChangedLinkText).filename()});
}

// The bits of a new file come from the umask, or from the folder's default
// ACL where it has one, which the kernel applies over the umask.
TEST_F(SaveListTest, ANewFileGetsTheBitsTheSystemGivesIt) {
  struct Case {
    const char* name;
    mode_t umask;
    bool othersNothingByAcl;
    mode_t expected;
  };
  const Case cases[] = {
      {"usual-umask", 022, false, 0644},
      {"private-umask", 077, false, 0600},
      {"default-acl", 022, true, 0640},
  };
  liste_.SetRowCount(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path sub = folder_.Path() / c.name;
    std::filesystem::create_directory(sub);
    if (c.othersNothingByAcl) {
      // user::rw-, group::r--, other::--- in the kernel's xattr layout.
      const unsigned char acl[] = {2,    0, 0, 0,                           // version
                                   0x01, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,   // user
                                   0x04, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,   // group
                                   0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};  // other
      if (::setxattr(sub.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) != 0) {
        std::cerr << "no default ACL here: " << ErrnoText() << "\n";
        continue;
      }
    }
    const mode_t before = ::umask(c.umask);
    const std::string error = SaveError(liste_, (sub / "new.csv").string());
    ::umask(before);
    ASSERT_EQ(error, "no error");
    struct stat info {};
    ASSERT_EQ(::stat((sub / "new.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(Leftovers(sub, "new.csv"), std::vector<std::string>{});
  }
}

// Says to stop at its `stopAt`th report, and counts the reports.
class StopAtReport : public StepProgress {
 public:
  explicit StopAtReport(int stopAt) : stopAt_(stopAt) {}
  bool Report(std::uint64_t, std::uint64_t) override { return ++reports_ != stopAt_; }
  int Reports() const { return reports_; }

 private:
  int stopAt_;
  int reports_ = 0;
};

class SaveStopTest : public SaveListTest {
 protected:
  static std::string Row(int r) { return std::string(300, static_cast<char>('a' + r % 26)); }
  // 10,000 rows of about 310 bytes: more than the write buffer before the
  // second report.
  void SetUp() override {
    liste_.SetRowCount(10'000);
    for (int r = 0; r < 10'000; ++r) liste_.SetCell(0, r, Row(r));
    WriteFile(name_, earlier_);
  }
  std::string Stop(int stopAt) {
    StopAtReport progress(stopAt);
    return testing_support::ErrorText([&] { SaveList(liste_, name_, &progress); });
  }
  std::string Saved() const {
    std::string bytes;
    for (int r = 0; r < 10'000; ++r) bytes += Row(r) + ";;;;;;;\r\n";
    return bytes;
  }

  const std::string name_ = folder_ / "list.csv";
  const std::string earlier_ = "earlier list\r\n";
};

// A stop is honoured at any point: before the first write and after old
// bytes were overwritten in place, the earlier file is left as it was, on
// either route; not stopped, the save holds the whole list.
TEST_F(SaveStopTest, AStoppedSaveLeavesTheEarlierFile) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replace");
    WriteFile(name_, earlier_);
    std::vector<std::string> beside;
    if (inPlace) {
      std::filesystem::create_hard_link(name_, folder_.Path() / "other-name.csv");
      beside = {"other-name.csv"};
    }
    for (int stopAt : {1, 2, 3}) {
      SCOPED_TRACE(stopAt);
      EXPECT_EQ(Stop(stopAt), "Abgebrochen");
      EXPECT_EQ(ReadFile(name_), earlier_);
      EXPECT_EQ(Leftovers(folder_.Path(), "list.csv"), beside);
      for (const std::string& other : beside) EXPECT_EQ(ReadFile(folder_ / other), earlier_);
    }
    EXPECT_EQ(Stop(0), "no error");
    EXPECT_TRUE(ReadFile(name_) == Saved()) << "the saved list differs";
    EXPECT_EQ(Leftovers(folder_.Path(), "list.csv"), beside);
    for (const std::string& other : beside) std::filesystem::remove(folder_.Path() / other);
  }
}

}  // namespace
}  // namespace listtrim
