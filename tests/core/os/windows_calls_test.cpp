// The core's files on Windows: the table's calls through the steps that use
// them, against the system (under wine here; what only Windows itself can
// confirm is marked).
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/list/cell_grid.h"
#include "core/os/system_calls.h"
#include "core/os/windows/console_events.h"
#include "core/read/text_file.h"
#include "core/steps/list_steps.h"
#include "core/steps/list_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/reference.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::TempFolder;

constexpr const char* kEarlier = "earlier list\r\n";
constexpr const char* kList = "Kopf;b;c;d;e;f;g;Pfad\r\nx;y;z;;;;;/a/b/c\n1;2;3;4;5;6;7;/q\r\n";
constexpr const char* kSaved = "Kopf;b;c;d;e;f;g;Pfad\r\nx;y;z;;;;;/a/b/c\r\n1;2;3;4;5;6;7;/q\r\n";

std::wstring Wide(const std::string& text) {
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The name as the system takes it whatever its length.
std::wstring Long(const std::string& name) { return LR"(\\?\)" + Wide(name); }

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Another program's handle on a file: `access` and the sharing it allows.
class Held {
 public:
  Held(const std::string& name, DWORD access, DWORD share)
      : handle_(::CreateFileW(Long(name).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "cannot hold " << name;
  }
  ~Held() { ::CloseHandle(handle_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  HANDLE handle_;
};

void Put(const std::string& name, const std::string& bytes) {
  HANDLE file = ::CreateFileW(Long(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write " << name;
  DWORD put = 0;
  EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
  ::CloseHandle(file);
}

std::string Got(const std::string& name) {
  HANDLE file = ::CreateFileW(Long(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

// Which file a name stands for: the same after a save in place, another
// after a replace.
std::uint64_t FileId(const std::string& name) {
  HANDLE file = ::CreateFileW(Long(name).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  return known ? (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow : 0;
}

// A path from a name in UTF-8 (a plain string is taken in the ANSI code page).
std::filesystem::path PathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Loaded(CellGrid& liste, const std::string& name) {
  return ErrorText([&] { LoadList(liste, name); });
}

std::string Saved(const std::string& name) {
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(3);
  const char* rows[3][8] = {{"Kopf", "b", "c", "d", "e", "f", "g", "Pfad"},
                            {"x", "y", "z", "", "", "", "", "/a/b/c"},
                            {"1", "2", "3", "4", "5", "6", "7", "/q"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) liste.SetCell(c, r, rows[r][c]);
  }
  return ErrorText([&] { SaveList(liste, name); });
}

TEST(WindowsErrors, TheSystemsCodesReachTheFileLayer) {
  struct Case {
    int code;
    int ioCode;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 2, "Datei nicht gefunden"},
      {ERROR_PATH_NOT_FOUND, 3, "Ungültiger Dateiname"},
      {ERROR_INVALID_NAME, 3, "Ungültiger Dateiname"},
      {ERROR_INVALID_DRIVE, 3, "Ungültiger Dateiname"},
      {ERROR_BAD_PATHNAME, 3, "Ungültiger Dateiname"},
      {ERROR_FILENAME_EXCED_RANGE, 3, "Ungültiger Dateiname"},
      {ERROR_DIRECTORY, 3, "Ungültiger Dateiname"},
      {ERROR_TOO_MANY_OPEN_FILES, 4, "Zu viele geöffnete Dateien"},
      {ERROR_ACCESS_DENIED, 5, "Dateizugriff verweigert"},
      {ERROR_SHARING_VIOLATION, 32, "E/A-Fehler 32"},
      {ERROR_LOCK_VIOLATION, 33, "E/A-Fehler 33"},
      {ERROR_WRITE_PROTECT, 19, "Das Gerät nimmt keine Daten an"},
      {ERROR_NOT_READY, 21, "Das Gerät ist nicht bereit"},
      {ERROR_BROKEN_PIPE, 109, "Der Leser am anderen Ende der Pipe hat sie geschlossen"},
      {ERROR_NO_DATA, 109, "Der Leser am anderen Ende der Pipe hat sie geschlossen"},
      {ERROR_FILE_TOO_LARGE, 223, "Die Grenze für die Dateigröße ist erreicht"},
      {ERROR_HANDLE_DISK_FULL, 101, "Zu wenig Speicherplatz"},
      {ERROR_DISK_FULL, 101, "Zu wenig Speicherplatz"},
      {os::SystemError::kEndedEarly, io_code::kWriteFault, "E/A-Fehler 29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const os::SystemError error{os::Call::kWrite, c.code};
    EXPECT_EQ(error.IoCode(io_code::kWriteFault), c.ioCode);
    EXPECT_EQ(EInOutError(error, io_code::kWriteFault).what(), std::string(c.text));
  }
}

TEST(WindowsErrors, ConditionsFromTheSystemsCodes) {
  struct Case {
    os::Call call;
    int code;
    os::Condition condition;
    bool is;
  };
  using os::Call;
  using os::Condition;
  const Case cases[] = {
      {Call::kOpen, ERROR_FILE_NOT_FOUND, Condition::kMissing, true},
      {Call::kOpen, ERROR_PATH_NOT_FOUND, Condition::kMissing, true},
      {Call::kOpen, ERROR_ACCESS_DENIED, Condition::kMissing, false},
      {Call::kOpen, ERROR_FILE_EXISTS, Condition::kExists, true},
      {Call::kOpen, ERROR_ALREADY_EXISTS, Condition::kExists, true},
      {Call::kOpen, ERROR_ACCESS_DENIED, Condition::kDenied, true},
      {Call::kOpen, ERROR_SHARING_VIOLATION, Condition::kDenied, false},
      // Only a replace is refused for the sake of a target held open.
      {Call::kReplace, ERROR_SHARING_VIOLATION, Condition::kBusy, true},
      {Call::kReplace, ERROR_ACCESS_DENIED, Condition::kBusy, true},
      {Call::kOpen, ERROR_SHARING_VIOLATION, Condition::kBusy, false},
      {Call::kSync, ERROR_INVALID_HANDLE, Condition::kUnsupported, true},
      {Call::kSync, ERROR_INVALID_FUNCTION, Condition::kUnsupported, true},
      {Call::kWrite, ERROR_INVALID_HANDLE, Condition::kUnsupported, false},
      {Call::kCopy, ERROR_NOT_SUPPORTED, Condition::kUnsupported, true},
      {Call::kCreate, os::SystemError::kNoSuchPlace, Condition::kNoSuchPlace, true},
      {Call::kRead, os::SystemError::kStoppedBySignal, Condition::kStopped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + ": " + std::to_string(c.code));
    EXPECT_EQ((os::SystemError{c.call, c.code}.Is(c.condition)), c.is);
  }
}

// Each way a list opens or cannot be opened, with the text the user sees and
// the rows it leaves. A list loads while other programs hold it open, also
// for writing, as Excel holds the lists it shows; one that changes while it
// is read fails as a sharing violation does, with the rows read so far (a
// row begun shows what it held before). The grid's row 1 held "vorher".
TEST(WindowsFiles, AListLoadsWhileOthersHoldItOpenOrLeavesTheGrid) {
  TempFolder folder;
  const std::string name = Utf8(folder.Path() / "liste.csv");
  struct Case {
    const char* what;
    std::string name;
    std::function<std::unique_ptr<Held>()> hold;
    // Done to the list by another program once the first bytes are read.
    std::function<void()> change;
    Streams streams;
    const char* error;
    int rows;
    const char* cell;  // Cells[7, 1]
  };
  const auto hold = [&](DWORD access, DWORD share) {
    return [&name, access, share] { return std::make_unique<Held>(name, access, share); };
  };
  const auto rewrite = [&](std::uint64_t at, const std::string& bytes, bool cut) {
    return [&name, at, bytes, cut] {
      HANDLE file = ::CreateFileW(Long(name).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER offset{};
      offset.QuadPart = static_cast<LONGLONG>(at);
      DWORD put = 0;
      EXPECT_TRUE(::SetFilePointerEx(file, offset, nullptr, FILE_BEGIN));
      EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
      if (cut) {
        EXPECT_TRUE(::SetEndOfFile(file));
      }
      ::CloseHandle(file);
    };
  };
  const std::uint64_t listSize = std::strlen(kList);
  const Case cases[] = {
      {"a file that is not there", Utf8(folder.Path() / "fehlt.csv"), nullptr, nullptr,
       Streams::kRefused, "Datei nicht gefunden", 5, "vorher"},
      {"a folder that is not there", Utf8(folder.Path() / "fehlt" / "liste.csv"), nullptr, nullptr,
       Streams::kRefused, "Ungültiger Dateiname", 5, "vorher"},
      {"a name Windows does not take", Utf8(folder.Path() / "li<ste>.csv"), nullptr, nullptr,
       Streams::kRefused, "Ungültiger Dateiname", 5, "vorher"},
      // As on Linux: the window refuses anything but a file, the batch mode
      // says what it is.
      {"a folder", Utf8(folder.Path()), nullptr, nullptr, Streams::kRefused,
       "Dateizugriff verweigert", 5, "vorher"},
      {"a folder, read as a stream", Utf8(folder.Path()), nullptr, nullptr, Streams::kRead,
       "Ist ein Ordner", 5, "vorher"},
      {"a device", "NUL", nullptr, nullptr, Streams::kRefused, "Dateizugriff verweigert", 5,
       "vorher"},
      {"a list another program reads, sharing it", name, hold(GENERIC_READ, FILE_SHARE_READ),
       nullptr, Streams::kRefused, "no error", 3, "/a/b/c"},
      {"a list open in Excel", name, hold(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ), nullptr,
       Streams::kRefused, "no error", 3, "/a/b/c"},
      {"a list open in Excel, read as a stream", name,
       hold(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ), nullptr, Streams::kRead, "no error", 3,
       "/a/b/c"},
      {"a list another program writes, sharing it", name,
       hold(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), nullptr, Streams::kRefused,
       "no error", 3, "/a/b/c"},
      {"a list that grows while it is read", name, nullptr,
       rewrite(listSize, "neu;;;;;;;/n\r\n", false), Streams::kRefused, "E/A-Fehler 32", 4,
       "/a/b/c"},
      {"a list cut short while it is read", name, nullptr, rewrite(10, "", true), Streams::kRefused,
       "E/A-Fehler 32", 2, "vorher"},
      {"a list written anew to the same length while it is read", name, nullptr,
       rewrite(0, kList, false), Streams::kRead, "E/A-Fehler 32", 3, "/a/b/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(name, kList);
    // Written long ago, so that any write from now on gives it a new time.
    HANDLE written = ::CreateFileW(Long(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const FILETIME longAgo{0, 0x01c0'0000};
    EXPECT_TRUE(::SetFileTime(written, nullptr, nullptr, &longAgo));
    ::CloseHandle(written);
    CellGrid liste = reference::WindowGrid();
    liste.SetCell(7, 1, "vorher");
    const auto held = c.hold ? c.hold() : nullptr;
    testing_support::ScopedCalls calls;
    static std::function<void()> change;
    change = c.change;
    if (change) {
      // The first line and two bytes of the next, then the change.
      calls->read = [](os::Handle handle, char* buffer, std::size_t size) {
        const auto got = os::OwnCalls().read(handle, buffer, std::min<std::size_t>(size, 25));
        if (change) std::exchange(change, nullptr)();
        return got;
      };
    }
    EXPECT_EQ(ErrorText([&] {
                InputFile file(c.name, c.streams);
                LoadList(liste, file);
              }),
              c.error);
    EXPECT_EQ(liste.RowCount(), c.rows);
    EXPECT_EQ(liste.Cell(7, 1), std::string_view(c.cell));
  }
}

// Whatever stops a save, the earlier file stays byte for byte and nothing is
// left beside it; where it goes through, the target holds the new list. A
// target that is not to be replaced (a second name, a program holding it that
// lets others write but not rename it) is written in place.
TEST(WindowsFiles, ASaveReplacesTheWholeFileOrLeavesTheEarlierOne) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<Held>(const std::string&)> hold;
    DWORD attributes;
    int writeFails;  // the system's code for every write, or 0
    const char* error;
    bool inPlace = false;
  };
  const auto secondName = [](const std::string& name) {
    EXPECT_TRUE(
        ::CreateHardLinkW(Long(name + ".zweiter Name").c_str(), Long(name).c_str(), nullptr));
    return std::unique_ptr<Held>();
  };
  const Case cases[] = {
      {"a plain file", nullptr, FILE_ATTRIBUTE_NORMAL, 0, "no error"},
      {"a file with a second name", secondName, FILE_ATTRIBUTE_NORMAL, 0, "no error", true},
      {"a file with a second name, a full disk", secondName, FILE_ATTRIBUTE_NORMAL, ERROR_DISK_FULL,
       "Zu wenig Speicherplatz"},
      {"held open by a program that lets others write, but not rename it",
       [](const std::string& name) {
         return std::make_unique<Held>(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
       },
       FILE_ATTRIBUTE_NORMAL, 0, "no error", true},
      {"a read-only file", nullptr, FILE_ATTRIBUTE_READONLY, 0, "Dateizugriff verweigert"},
      {"held open for writing by another program",
       [](const std::string& name) {
         return std::make_unique<Held>(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
       },
       FILE_ATTRIBUTE_NORMAL, 0, "E/A-Fehler 32"},
      // Excel's way with a list it shows: reading and writing it, letting
      // others only read.
      {"held open in Excel",
       [](const std::string& name) {
         return std::make_unique<Held>(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
       },
       FILE_ATTRIBUTE_NORMAL, 0, "E/A-Fehler 32"},
      {"held open for reading by a program that lets none write",
       [](const std::string& name) {
         return std::make_unique<Held>(name, GENERIC_READ, FILE_SHARE_READ);
       },
       FILE_ATTRIBUTE_NORMAL, 0, "E/A-Fehler 32"},
      {"a full disk", nullptr, FILE_ATTRIBUTE_NORMAL, ERROR_DISK_FULL, "Zu wenig Speicherplatz"},
      {"a full disk, as a handle says it", nullptr, FILE_ATTRIBUTE_NORMAL, ERROR_HANDLE_DISK_FULL,
       "Zu wenig Speicherplatz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string name = Utf8(folder.Path() / "liste.csv");
    Put(name, kEarlier);
    ASSERT_TRUE(::SetFileAttributesW(Long(name).c_str(), c.attributes));
    const auto held = c.hold ? c.hold(name) : nullptr;
    const std::uint64_t id = FileId(name);
    testing_support::ScopedCalls calls;
    static int failure = 0;
    failure = c.writeFails;
    if (failure != 0) {
      calls->write = [](os::Handle, const char*, std::size_t) -> os::Result<std::size_t> {
        return os::SystemError{os::Call::kWrite, failure};
      };
    }
    EXPECT_EQ(Saved(name), c.error);
    const std::string text = std::string(c.error) == "no error" ? kSaved : kEarlier;
    EXPECT_EQ(Got(name), text);
    if (std::string(c.error) == "no error") {
      EXPECT_EQ(FileId(name) == id, c.inPlace);
    }
    std::vector<std::string> names = {"liste.csv"};
    if (Got(name + ".zweiter Name") != "(none)") {
      EXPECT_EQ(Got(name + ".zweiter Name"), text);
      names.push_back("liste.csv.zweiter Name");
    }
    EXPECT_EQ(NamesIn(folder.Path()), names);
    ::SetFileAttributesW(Long(name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The batch mode with one name for input and output: the list, still open
// for reading, is replaced by the whole new one.
TEST(WindowsFiles, AListStreamedIntoItselfIsReplacedWhole) {
  TempFolder folder;
  const std::string name = Utf8(folder.Path() / "liste.csv");
  Put(name, kList);
  EXPECT_EQ(ErrorText([&] {
              InputFile file(name, Streams::kRead);
              StreamList(file, name, 0);
            }),
            "no error");
  EXPECT_EQ(Got(name), kSaved);
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"liste.csv"});
}

// A new file to read and write, as the system's own handle for the table.
os::Handle NewFile(const std::string& name) {
  HANDLE file = ::CreateFileW(Long(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot make " << name;
  return os::Handle(reinterpret_cast<std::intptr_t>(file));
}

// Offsets and lengths beyond 4 GiB; a copy to or from an offset leaves the
// place where the next plain write goes, as the in-place save needs.
TEST(WindowsFiles, OffsetsBeyond4GiB) {
  TempFolder folder;
  const os::SystemCalls& calls = os::Calls();
  const os::Handle file = NewFile(Utf8(folder.Path() / "gross.csv"));
  const os::Handle beside = NewFile(Utf8(folder.Path() / "nah.csv"));
  constexpr std::uint64_t kFar = (std::uint64_t{5} << 30) + 7;
  ASSERT_TRUE(calls.write(beside, "fern", 4));
  ASSERT_TRUE(calls.write(file, "Kopf", 4));
  const auto farPut = calls.copy(beside, 0, file, kFar, 4);
  ASSERT_TRUE(farPut);
  EXPECT_EQ(*farPut, 4u);
  ASSERT_TRUE(calls.write(file, ";x\n", 3));
  const auto facts = calls.facts(file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->kind, os::FileFacts::Kind::kRegular);
  EXPECT_EQ(facts->size, kFar + 4);
  // The same file by its name, another by another.
  const auto byName = calls.factsOf(Utf8(folder.Path() / "gross.csv").c_str());
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->device, facts->device);
  EXPECT_EQ(byName->inode, facts->inode);
  Put(Utf8(folder.Path() / "klein.csv"), "k");
  const auto other = calls.factsOf(Utf8(folder.Path() / "klein.csv").c_str());
  ASSERT_TRUE(other);
  EXPECT_EQ(other->device, facts->device);
  EXPECT_NE(other->inode, facts->inode);
  // Back from far away, and from the start, each over what `beside` held; a
  // copy ends where the file does.
  const auto got = calls.copy(file, kFar, beside, 0, 8);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4u);
  const auto head = calls.copy(file, 0, beside, 4, 7);
  ASSERT_TRUE(head);
  EXPECT_EQ(*head, 7u);
  const auto at = calls.position(file);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, 7u);
  EXPECT_TRUE(calls.truncate(file, 0));
  EXPECT_TRUE(calls.close(file));
  EXPECT_TRUE(calls.close(beside));
  EXPECT_EQ(Got(Utf8(folder.Path() / "nah.csv")), "fernKopf;x\n");
}

// A save in place keeps its copy of the old bytes in the temporary folder,
// whose name may hold any letter (it is under the user's own folder).
TEST(WindowsFiles, AnInPlaceSaveKeepsItsCopyInATemporaryFolderOfAnyName) {
  TempFolder folder;
  const std::string temporary = Utf8(folder.Path() / "Temp von Jürgen Groß");
  ASSERT_TRUE(::CreateDirectoryW(Long(temporary).c_str(), nullptr));
  wchar_t earlier[MAX_PATH + 1] = {};
  const DWORD earlierLength = ::GetEnvironmentVariableW(L"TMP", earlier, MAX_PATH + 1);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", Wide(temporary).c_str()));
  const std::string name = Utf8(folder.Path() / "liste.csv");
  Put(name, kEarlier);
  ASSERT_TRUE(::CreateHardLinkW(Long(name + ".zweiter Name").c_str(), Long(name).c_str(), nullptr));
  const std::string error = Saved(name);
  ::SetEnvironmentVariableW(L"TMP", earlierLength > 0 ? earlier : nullptr);
  EXPECT_EQ(error, "no error");
  EXPECT_EQ(Got(name + ".zweiter Name"), kSaved);
  EXPECT_EQ(NamesIn(PathOf(temporary)), std::vector<std::string>{});
}

// A disk that is full for real (the small one the tests mount, where they run
// as root): a save that does not fit fails with "Zu wenig Speicherplatz",
// replacing or in place, and leaves the earlier list as it was.
TEST(WindowsFiles, AFullDiskLeavesTheEarlierList) {
  char disk[1024] = {};
  std::string folder;
  if (::GetEnvironmentVariableA("LISTTRIM_SMALL_DISK", disk, sizeof disk) > 0) {
    folder = std::string("Z:") + disk;
    std::replace(folder.begin(), folder.end(), '/', '\\');
  }
  if (folder.empty() || Got(folder + "\\.mounted") == "(none)") {
    GTEST_SKIP() << "no small disk: it is mounted where the tests run as root";
  }
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(2);
  liste.SetCell(7, 1, std::string(std::size_t{200} << 10, 'x'));
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "in place" : "replacing");
    const std::string name = folder + "\\liste.csv";
    Put(name, kEarlier);
    if (secondName) {
      ASSERT_TRUE(
          ::CreateHardLinkW(Long(name + ".zweiter Name").c_str(), Long(name).c_str(), nullptr));
    }
    EXPECT_EQ(ErrorText([&] { SaveList(liste, name); }), "Zu wenig Speicherplatz");
    EXPECT_EQ(Got(name), kEarlier);
    std::vector<std::string> names = {".mounted", "liste.csv"};
    if (secondName) names.push_back("liste.csv.zweiter Name");
    EXPECT_EQ(NamesIn(PathOf(folder)), names);
    ::DeleteFileW(Long(name).c_str());
    ::DeleteFileW(Long(name + ".zweiter Name").c_str());
  }
}

// A file's access list in the text form of security descriptors (SDDL).
std::wstring AccessRights(const std::string& name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Long(name).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"(none)";
  }
  wchar_t* text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
  std::wstring rights = text != nullptr ? text : L"(none)";
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return rights;
}

void GiveAccessRights(const std::string& name, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  EXPECT_EQ(::SetNamedSecurityInfoW(
                const_cast<wchar_t*>(Long(name).c_str()), SE_FILE_OBJECT,
                DACL_SECURITY_INFORMATION |
                    ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION),
                nullptr, nullptr, list, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(descriptor);
}

// The new file takes the attributes of the one it replaces, and the access
// rights its owner gave it (here: everyone may change it, as a list shared
// in an office; wine keeps only what the Linux file's mode bits can hold,
// and only everyone's full access of these differs from a new file's). A
// read-only file is refused above; only real Windows refuses to rename over
// one (wine lets root do it).
TEST(WindowsFiles, AReplacedFileKeepsItsAttributesAndAccessRights) {
  struct Case {
    DWORD attributes;
    const wchar_t* rights;  // given to the file before the save, or none
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, nullptr},
      {FILE_ATTRIBUTE_HIDDEN, nullptr},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, nullptr},
      {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr},
      // Its own list, the folder's no longer passed on.
      {FILE_ATTRIBUTE_ARCHIVE, L"D:P(A;;FA;;;WD)"},
      // An entry of its own beside the folder's.
      {FILE_ATTRIBUTE_HIDDEN, L"D:(A;;FA;;;WD)"},
  };
  constexpr DWORD kLooked = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    TempFolder folder;
    const std::string name = Utf8(folder.Path() / "liste.csv");
    Put(Utf8(folder.Path() / "neu.csv"), kEarlier);
    const std::wstring newFiles = AccessRights(Utf8(folder.Path() / "neu.csv"));
    Put(name, kEarlier);
    if (c.rights != nullptr) {
      GiveAccessRights(name, c.rights);
      ASSERT_NE(AccessRights(name), newFiles) << "rights that a new file has anyway";
    }
    const std::wstring rights = AccessRights(name);
    ASSERT_TRUE(::SetFileAttributesW(Long(name).c_str(), c.attributes));
    // What the file system keeps of them (wine keeps no "not indexed"); a
    // file written anew is marked for the next backup, as Windows marks it.
    const DWORD before = ::GetFileAttributesW(Long(name).c_str()) & kLooked;
    const std::uint64_t id = FileId(name);
    EXPECT_EQ(Saved(name), "no error");
    EXPECT_EQ(Got(name), kSaved);
    EXPECT_NE(FileId(name), id) << "written in place, not replaced";
    EXPECT_EQ(::GetFileAttributesW(Long(name).c_str()) & kLooked, before | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(AccessRights(name), rights);
    ::SetFileAttributesW(Long(name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// Names reach the system in UTF-16, and beyond 260 characters too: a list is
// saved under such a name, loaded again, and found under that name.
TEST(WindowsFiles, NamesWithUmlautsAndLongerThan260Characters) {
  TempFolder folder;
  const std::string deep = Utf8(folder.Path()) + "\\" + std::string(120, 'o') + "\\" +
                           std::string(120, 'p') + "\\Ordner mit Umlauten äöü";
  ASSERT_TRUE(::CreateDirectoryW(Long(Utf8(folder.Path()) + "\\" + std::string(120, 'o')).c_str(),
                                 nullptr));
  ASSERT_TRUE(::CreateDirectoryW(
      Long(Utf8(folder.Path()) + "\\" + std::string(120, 'o') + "\\" + std::string(120, 'p'))
          .c_str(),
      nullptr));
  ASSERT_TRUE(::CreateDirectoryW(Long(deep).c_str(), nullptr));
  const std::string names[] = {
      Utf8(folder.Path()) + "\\Größe – Übersicht ß €.csv",
      Utf8(folder.Path()) + "/schräg/../Größe mit Schrägstrich.csv",
      deep + "\\" + std::string(80, 'l') + " ÄÖÜ.csv",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Saved(name), "no error");
    CellGrid liste = reference::WindowGrid();
    EXPECT_EQ(Loaded(liste, name), "no error");
    EXPECT_EQ(liste.RowCount(), 3);
    EXPECT_EQ(liste.Cell(7, 1), "/a/b/c");
    EXPECT_EQ(liste.Cell(0, 2), "1");
    // Saved again over itself: replaced, not beside.
    EXPECT_EQ(Saved(name), "no error");
  }
  EXPECT_EQ(Got(names[0]), kSaved);
  EXPECT_EQ(Got(Utf8(folder.Path()) + "\\Größe mit Schrägstrich.csv"), kSaved);
  EXPECT_EQ(Got(names[2]), kSaved);
  EXPECT_GT(names[2].size(), 300u);
  const std::vector<std::string> expected = {"Größe mit Schrägstrich.csv",
                                             "Größe – Übersicht ß €.csv", std::string(120, 'o')};
  EXPECT_EQ(NamesIn(folder.Path()), expected);
}

// A pipe in and a pipe out, as a console's redirections give them: the
// bytes go through unchanged, no carriage return added, no byte 26 taken for
// the end inside a line, the same as from file to file.
TEST(WindowsStreams, PipesCarryTheSameBytesAsFiles) {
  std::string list = "Kopf;;;;;;;/k/o\n";
  for (int i = 0; i < 20000; ++i) {
    list +=
        "a;b\x1a"
        "c;d;e;f;g;h;/x/y/" +
        std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  }
  TempFolder folder;
  const std::string input = Utf8(folder.Path() / "liste.csv");
  const std::string output = Utf8(folder.Path() / "neu.csv");
  Put(input, list);
  {
    InputFile file(input);
    EXPECT_EQ(ErrorText([&] { StreamList(file, output, 1); }), "no error");
  }
  const std::string expected = Got(output);
  // A device named as the output takes the stream, as a redirection there would.
  EXPECT_EQ(ErrorText([&] {
              InputFile file(input, Streams::kRead);
              StreamList(file, "NUL", 1);
            }),
            "no error");
  // Every line, each ended once by CR LF.
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 20001u);
  EXPECT_EQ(expected.find("\r\r"), std::string::npos);
  EXPECT_NE(expected.find("a;b\x1a"
                          "c;d;e;f;g;h;/x/y\r\n"),
            std::string::npos);

  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  ASSERT_TRUE(::CreatePipe(&inRead, &inWrite, nullptr, 0));
  ASSERT_TRUE(::CreatePipe(&outRead, &outWrite, nullptr, 0));
  std::thread feeder([&] {
    DWORD put = 0;
    // In pieces, as a program before us in the pipe writes.
    for (std::size_t at = 0; at < list.size(); at += 1000) {
      ::WriteFile(inWrite, list.data() + at,
                  static_cast<DWORD>(std::min<std::size_t>(1000, list.size() - at)), &put, nullptr);
    }
    ::CloseHandle(inWrite);
  });
  std::string streamed;
  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      streamed.append(buffer, got);
    }
  });
  HANDLE earlierOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_TRUE(::SetStdHandle(STD_OUTPUT_HANDLE, outWrite));
  std::string error;
  {
    DescriptorSource source(os::Handle(reinterpret_cast<std::intptr_t>(inRead)));
    error = ErrorText([&] { StreamList(source, os::StandardOutput(), 1); });
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, earlierOutput);
  ::CloseHandle(outWrite);
  feeder.join();
  reader.join();
  ::CloseHandle(inRead);
  ::CloseHandle(outRead);
  EXPECT_EQ(error, "no error");
  EXPECT_TRUE(streamed == expected)
      << streamed.size() << " bytes, " << expected.size() << " expected";
}

// The child of the test below: started again with LISTTRIM_CONSOLE_TARGET
// naming a list and LISTTRIM_CONSOLE_EVENT an event, in a console of its
// own, it streams from a pipe that never ends into that list and, while the
// read waits, presses Ctrl+C in its console or has the guard told that the
// console closed, as Windows tells it. The guard should end it as the event
// would; it ends with 1 where the stream came back, 4 where no key could be
// pressed, 5 where the event did nothing. Told that the read waits where no
// cancel reaches it, the guard gives up in time: where the handler returns,
// the child ends as Windows would end it then, with 6 within 4 seconds, else
// with 7.
const bool kConsoleChild = [] {
  wchar_t target[4096] = {};
  wchar_t event[64] = {};
  if (::GetEnvironmentVariableW(L"LISTTRIM_CONSOLE_TARGET", target, 4096) == 0 ||
      ::GetEnvironmentVariableW(L"LISTTRIM_CONSOLE_EVENT", event, 64) == 0) {
    return false;
  }
  const std::wstring which = event;
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, nullptr, 0)) ::ExitProcess(2);
  const std::string lines = "Kopf;;;;;;;/a/b\r\nx;;;;;;;/c/d\r\n";
  DWORD put = 0;
  ::WriteFile(write, lines.data(), static_cast<DWORD>(lines.size()), &put, nullptr);
  if (which == L"close, stuck") {
    // A read that no cancel ends, once the lines are read; for as long as
    // the child lives.
    os::CallsForTesting().read = [](os::Handle handle, char* buffer, std::size_t size) {
      static bool first = true;
      if (!std::exchange(first, false)) ::Sleep(INFINITE);
      return os::OwnCalls().read(handle, buffer, size);
    };
  }
  std::thread presser([which] {
    ::Sleep(500);
    if (which == L"Ctrl+C") {
      if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) ::ExitProcess(4);
    } else {
      const auto start = std::chrono::steady_clock::now();
      NoteConsoleEvent(CTRL_CLOSE_EVENT);
      const bool inTime = std::chrono::steady_clock::now() - start < std::chrono::seconds(4);
      ::TerminateProcess(::GetCurrentProcess(), inTime ? 6 : 7);
    }
    ::Sleep(5000);
    ::ExitProcess(5);
  });
  presser.detach();
  try {
    DescriptorSource source(os::Handle(reinterpret_cast<std::intptr_t>(read)));
    StreamList(source, Utf8(std::filesystem::path(target)), 1);
  } catch (...) {
  }
  ::ExitProcess(1);
}();

// Ctrl+C in the batch mode's console, or the console closed, ends a stream
// that waits for its input at once, as the program would end without a guard
// (STATUS_CONTROL_C_EXIT), with the earlier list kept and nothing beside it.
// Where the save cannot be cleaned up in time, the guard lets the system end
// the program well before Windows would, the earlier list kept all the same
// (its new file may be left beside it). Wine presses no Ctrl+Break and sends
// no event for a closed console, which a program cannot close for a test:
// the guard is told of that here as Windows would tell it.
TEST(WindowsSignals, ConsoleEventsLeaveTheEarlierList) {
  struct Case {
    const wchar_t* event;
    DWORD status;
    bool cleanedUp;
  };
  const Case cases[] = {
      {L"Ctrl+C", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), true},
      {L"close", static_cast<DWORD>(STATUS_CONTROL_C_EXIT), true},
      {L"close, stuck", 6, false},
  };
  wchar_t program[MAX_PATH + 1] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH + 1), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(std::filesystem::path(c.event)));
    TempFolder folder;
    const std::string name = Utf8(folder.Path() / "liste.csv");
    Put(name, kEarlier);
    ::SetEnvironmentVariableW(L"LISTTRIM_CONSOLE_TARGET", Wide(name).c_str());
    ::SetEnvironmentVariableW(L"LISTTRIM_CONSOLE_EVENT", c.event);
    std::wstring commandLine = L"core_test --gtest_list_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const bool started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE,
                                          CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableW(L"LISTTRIM_CONSOLE_TARGET", nullptr);
    ::SetEnvironmentVariableW(L"LISTTRIM_CONSOLE_EVENT", nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(::WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::TerminateProcess(child.hProcess, 3);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Got(name), kEarlier);
    if (c.cleanedUp) {
      EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"liste.csv"});
    }
  }
}

// Pages grow in their reserved range or move to a larger one, with their
// bytes; the new ones read as zero.
TEST(WindowsMemory, PagesGrowWithTheirBytes) {
  const os::SystemCalls& calls = os::Calls();
  const auto mapped = calls.mapPages(4096, os::Pages::kSmall);
  ASSERT_TRUE(mapped);
  auto* pages = static_cast<unsigned char*>(*mapped);
  std::memset(pages, 7, 4096);
  std::size_t size = 4096;
  for (const std::size_t newSize :
       {std::size_t{65536}, std::size_t{1} << 20, std::size_t{300} << 20, std::size_t{700} << 20}) {
    SCOPED_TRACE(newSize);
    const auto grown = calls.remapPages(pages, size, newSize, os::Pages::kSmall);
    ASSERT_TRUE(grown);
    pages = static_cast<unsigned char*>(*grown);
    EXPECT_EQ(pages[0], 7);
    EXPECT_EQ(pages[4095], 7);
    EXPECT_EQ(pages[4096], 0);
    EXPECT_EQ(pages[newSize - 1], 0);
    pages[newSize - 1] = 1;  // committed: writable to the end
    pages[newSize - 1] = 0;
    size = newSize;
  }
  calls.unmapPages(pages, size);
}

}  // namespace
}  // namespace listtrim
