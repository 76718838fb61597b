// A save's target on Windows: its facts, its own file opened to be
// overwritten, the new file that replaces it and the spare files for bytes
// on their way.
//
// There are no unnamed files: a replacement is named `.listtrim-...` in the
// target's folder from the start, and a spare file loses its name as soon as
// it is made. A file we write, other programs may read but not write while
// we do, which is the lock the in-place save takes; our own files let
// themselves be renamed and removed while open, as on Linux.
// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <cstring>
#include <string_view>
#include <utility>

#include "core/os/fresh_names.h"
#include "core/os/windows/calls.h"

namespace listtrim::os::side {
namespace {

// What a file made here is named while it needs a name.
constexpr std::string_view kReplacementPrefix = ".listtrim-";
constexpr std::string_view kSparePrefix = ".listtrim-copy-";

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// An existing file of the name, opened to be written: `access` and the
// sharing of a file we write (what we write, no other program writes).
Result<Handle> OpenToWrite(const std::string& name, DWORD access) {
  const SystemName wide(name);
  if (wide.Text() == nullptr) return SystemError{Call::kOpen, ERROR_FILENAME_EXCED_RANGE};
  HANDLE file = ::CreateFileW(wide.Text(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError(Call::kOpen);
  return HandleOf(file);
}

// A new file of the name, to read and write; DELETE, as it is renamed over
// its target or removed while open.
Result<Handle> CreateNew(const std::string& name) {
  const SystemName wide(name);
  if (wide.Text() == nullptr) return SystemError{Call::kCreate, ERROR_FILENAME_EXCED_RANGE};
  HANDLE file = ::CreateFileW(wide.Text(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError(Call::kCreate);
  return HandleOf(file);
}

// Removes the file of the name; our own open files let themselves be
// removed: the name goes at once, or where the file system keeps it, as the
// last handle closes.
void Remove(const std::string& name) {
  const SystemName wide(name);
  if (wide.Text() != nullptr) static_cast<void>(::DeleteFileW(wide.Text()));
}

// Gives a replacement the attributes of the file it replaces (the archive
// mark is set as on every file written).
Result<> KeepAttributes(const std::string& target, Handle replacement) {
  const SystemName wide(target);
  if (wide.Text() == nullptr) return SystemError{Call::kCreate, ERROR_FILENAME_EXCED_RANGE};
  const DWORD attributes = ::GetFileAttributesW(wide.Text());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError(Call::kCreate);
  FILE_BASIC_INFO basic{};  // times of 0 stay as they are
  basic.FileAttributes = attributes & kKeptAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(Native(replacement), FileBasicInfo, &basic, sizeof basic)) {
    return LastError(Call::kCreate);
  }
  return Done{};
}

// The system's folder for temporary files, in UTF-8; empty where it has none.
std::string TemporaryFolder() {
  std::array<wchar_t, MAX_PATH + 1> wide{};
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(wide.size()), wide.data());
  if (length == 0 || length >= wide.size()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr,
                                         0, nullptr, nullptr);
  std::string folder(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), folder.data(), size,
                        nullptr, nullptr);
  return folder;
}

// Whether a code says that the file system keeps no access lists.
bool NoAccessLists(DWORD code) {
  return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION;
}

// Whether an access list holds an entry of its own, not one its folder
// passed on.
bool HasOwnEntry(PACL list) {
  ACL_SIZE_INFORMATION size{};
  if (!::GetAclInformation(list, &size, sizeof size, AclSizeInformation)) return true;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(list, i, &entry)) return true;
    if ((static_cast<const ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0) return true;
  }
  return false;
}

// A file's access list, and whether it takes none from its folder.
class AccessList {
 public:
  explicit AccessList(const wchar_t* name)
      : code_(::GetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &list_, nullptr, &descriptor_)) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    protected_ = code_ == ERROR_SUCCESS &&
                 ::GetSecurityDescriptorControl(descriptor_, &control, &revision) != 0 &&
                 (control & SE_DACL_PROTECTED) != 0;
  }
  ~AccessList() { ::LocalFree(descriptor_); }
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;

  DWORD Code() const { return code_; }
  // Null where the file has none (the file system keeps none, or everyone
  // may do anything).
  PACL List() const { return list_; }
  bool Protected() const { return protected_; }
  bool operator==(const AccessList& other) const {
    return list_ != nullptr && other.list_ != nullptr && protected_ == other.protected_ &&
           list_->AclSize == other.list_->AclSize &&
           std::memcmp(list_, other.list_, list_->AclSize) == 0;
  }

 private:
  PACL list_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  DWORD code_;
  bool protected_ = false;
};

// Gives `replacement` the access rights of `target`, whose place it takes,
// where the target has rights of its own (its owner shared it with others,
// or kept it from them): a new file has only those its folder passes on.
// Nothing to do where the target has only its folder's or the replacement's
// already, has no access list (a file system without them), or is not there
// yet. Where the rights cannot be read or given, the rename fails with that
// reason; refused (ERROR_ACCESS_DENIED), the save writes in place, which
// keeps them.
Result<> KeepAccessRights(const wchar_t* target, const wchar_t* replacement) {
  const AccessList old(target);
  const DWORD got = old.Code();
  if (got == ERROR_FILE_NOT_FOUND || got == ERROR_PATH_NOT_FOUND || NoAccessLists(got)) {
    return Done{};
  }
  if (got != ERROR_SUCCESS) return SystemError{Call::kReplace, static_cast<int>(got)};
  PACL list = old.List();
  const bool kept = old.Protected();
  DWORD put = ERROR_SUCCESS;
  if (list != nullptr && (kept || HasOwnEntry(list)) && !(AccessList(replacement) == old)) {
    // The folder's entries, where the target takes them, come from the
    // folder again: it is the same folder.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (kept ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    put = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(replacement), SE_FILE_OBJECT, what, nullptr,
                                  nullptr, list, nullptr);
  }
  if (put != ERROR_SUCCESS && !NoAccessLists(put)) {
    return SystemError{Call::kReplace, static_cast<int>(put)};
  }
  return Done{};
}

}  // namespace

Result<FileFacts> TargetFacts(const Target& target) { return FactsOf(target.name.c_str()); }

// A read-only file is not written, though Windows would let its folder's
// rights replace it. (Only real Windows refuses to replace a read-only file
// itself: wine lets root do it.)
bool MayWrite(const Target& target) {
  const SystemName wide(target.name);
  if (wide.Text() == nullptr) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.Text());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// A device or a pipe's end, as a redirection opens it: not created, not cut.
Result<Handle> OpenStream(const Target& target) { return OpenToWrite(target.name, GENERIC_WRITE); }

// The sharing of a file we write is the lock of a save in place.
Result<Handle> OpenToOverwrite(const Target& target) {
  return OpenToWrite(target.name, GENERIC_READ | GENERIC_WRITE);
}

Result<Replacement> MakeReplacement(const Target& target, bool exists) {
  Replacement made;
  std::string fresh;
  std::string name;
  const auto file = UnderFreshName(kReplacementPrefix, fresh, [&](const std::string& base) {
    name = BesideIt(target.name, base);
    return CreateNew(name);
  });
  if (!file) return file.Error();
  made.file = *file;
  made.name = std::move(name);
  if (!exists) return made;
  if (const auto kept = KeepAttributes(target.name, made.file); !kept) {
    DropReplacement(made, target);
    return kept.Error();
  }
  return made;
}

// The name is replaced in one step, and written through to the disk before
// the call returns: no flush of the folder's names is left to do. The new
// file has the old one's attributes by then, and its access rights.
Result<> Replace(Replacement& replacement, const Target& target, bool /*exists*/) {
  const SystemName source(replacement.name);
  const SystemName destination(target.name);
  Result<> replaced = Done{};
  if (source.Text() == nullptr || destination.Text() == nullptr) {
    replaced = SystemError{Call::kReplace, ERROR_FILENAME_EXCED_RANGE};
  } else {
    replaced = KeepAccessRights(destination.Text(), source.Text());
    if (replaced && !::MoveFileExW(source.Text(), destination.Text(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      replaced = LastError(Call::kReplace);
    }
  }
  if (!replaced) Remove(replacement.name);
  replacement.name.clear();
  return replaced;
}

void DropReplacement(Replacement& replacement, const Target& /*target*/) {
  CloseQuietly(replacement.file);
  if (!replacement.name.empty()) Remove(replacement.name);
  replacement.name.clear();
}

// The temporary folder alone: the target's file system shares no blocks
// with a copy of ours, and its folder would only hold a name meanwhile.
Result<Handle> SpareFile(const Target& /*target*/, int place) {
  if (place != 0) return SystemError{Call::kCreate, SystemError::kNoSuchPlace};
  const std::string folder = TemporaryFolder();
  if (folder.empty()) return LastError(Call::kCreate);
  std::string fresh;
  std::string name;
  auto file = UnderFreshName(kSparePrefix, fresh, [&](const std::string& base) {
    name = folder + base;
    return CreateNew(name);
  });
  if (file) Remove(name);
  return file;
}

}  // namespace listtrim::os::side
