#include "platform/file_dialog_windows.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <QDir>
#include <optional>
#include <string>
#include <vector>

#include "core/failure/failure.h"

namespace listtrim {
namespace {

using Microsoft::WRL::ComPtr;

std::wstring Wide(const QString& text) { return QDir::toNativeSeparators(text).toStdWString(); }

// The text Windows gave, which the caller frees.
QString TakeText(wchar_t* text) {
  if (text == nullptr) return {};
  QString taken = QString::fromWCharArray(text);
  ::CoTaskMemFree(text);
  return taken;
}

ComPtr<IShellItem> ItemNamed(const QString& name) {
  ComPtr<IShellItem> item;
  if (name.isEmpty() ||
      FAILED(::SHCreateItemFromParsingName(Wide(name).c_str(), nullptr, IID_PPV_ARGS(&item)))) {
    return nullptr;
  }
  return item;
}

// A failure of the dialog itself, which Windows has no I/O code for.
[[noreturn]] void DialogFailed(HRESULT result) {
  throw Exception(QStringLiteral("Der Dateidialog von Windows ist nicht verfügbar (0x%1)")
                      .arg(static_cast<unsigned long>(result), 8, 16, QLatin1Char('0'))
                      .toStdString());
}

}  // namespace

ComApartment::ComApartment()
    : joined_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (joined_) ::CoUninitialize();
}

QString FileSystemName(IShellItem* item) {
  wchar_t* name = nullptr;
  if (item == nullptr || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) return {};
  return TakeText(name);
}

ComPtr<IFileDialog> MakeCommonDialog(const FileDialogRequest& request) {
  const bool save = request.kind == FileDialogRequest::Kind::kSave;
  ComPtr<IFileDialog> dialog;
  if (FAILED(::CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return nullptr;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_DONTADDTORECENT;
  if (save) {
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN);
    options |= FOS_NOTESTFILECREATE;
  }
  dialog->SetOptions(options);

  // The texts stay where they are while the dialog copies them.
  std::vector<std::wstring> texts;
  std::vector<COMDLG_FILTERSPEC> types;
  const std::vector<FilterEntry> entries = FilterEntries(request.filter);
  texts.reserve(2 * entries.size());
  for (const FilterEntry& entry : entries) {
    texts.push_back(entry.description.toStdWString());
    texts.push_back(entry.patterns.toStdWString());
  }
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    types.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  }
  if (!types.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(1);
  }
  if (const ComPtr<IShellItem> folder = ItemNamed(request.folder)) dialog->SetFolder(folder.Get());
  if (!request.fileName.isEmpty()) dialog->SetFileName(request.fileName.toStdWString().c_str());
  return dialog;
}

std::optional<QString> RunFileDialog(FileDialogRequest& request) {
  const ComApartment apartment;
  const ComPtr<IFileDialog> dialog = MakeCommonDialog(request);
  if (!dialog) DialogFailed(REGDB_E_CLASSNOTREG);
  HWND owner = nullptr;
  if (request.owner != nullptr) owner = reinterpret_cast<HWND>(request.owner->window()->winId());
  const HRESULT shown = dialog->Show(owner);
  if (ComPtr<IShellItem> folder; SUCCEEDED(dialog->GetFolder(&folder))) {
    if (const QString name = FileSystemName(folder.Get()); !name.isEmpty()) request.folder = name;
  }
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(shown)) DialogFailed(shown);
  ComPtr<IShellItem> chosen;
  if (const HRESULT result = dialog->GetResult(&chosen); FAILED(result)) DialogFailed(result);
  // A file system item, as the dialog was told to allow no other.
  const QString name = FileSystemName(chosen.Get());
  if (name.isEmpty()) DialogFailed(E_UNEXPECTED);
  return name;
}

QString StartFolder() {
  wchar_t* documents = nullptr;
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &documents))) {
    ::CoTaskMemFree(documents);
    return QDir::homePath();
  }
  return TakeText(documents);
}

}  // namespace listtrim
