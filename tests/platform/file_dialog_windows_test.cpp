#include "platform/file_dialog_windows.h"

#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "tests/support/qt_printers.h"
#include "tests/support/windows_display.h"

namespace listtrim {
namespace {

using Microsoft::WRL::ComPtr;

struct DialogCase {
  const char* name;
  FileDialogRequest::Kind kind;
  const char16_t* filter;
  const char16_t* fileName;
  FILEOPENDIALOGOPTIONS set;    // options that must be set
  FILEOPENDIALOGOPTIONS unset;  // and those that must not
};

// Windows' common dialog, set up as the window asks of it, read back before
// it is shown: its options, the folder it opens in (one whose name has
// umlauts and a space), the name it offers and the entry chosen first.
TEST(CommonDialogTest, TakesTheFormsSettings) {
  if (!testing_support::WindowsOwnWindowsHere()) GTEST_SKIP() << "no window system here";
  const ComApartment apartment;
  const QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Müller Daten")));
  const QString folder = QDir::toNativeSeparators(root.filePath(QStringLiteral("Müller Daten")));
  const DialogCase cases[] = {
      {"save", FileDialogRequest::Kind::kSave, u"csv-Dateien|*.csv", u"gekürzt.csv",
       FOS_DONTADDTORECENT | FOS_FORCEFILESYSTEM | FOS_NOTESTFILECREATE,
       FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_ALLOWMULTISELECT | FOS_PICKFOLDERS},
      {"save without a name yet", FileDialogRequest::Kind::kSave, u"csv-Dateien|*.csv", u"",
       FOS_DONTADDTORECENT | FOS_NOTESTFILECREATE, FOS_OVERWRITEPROMPT},
      {"open", FileDialogRequest::Kind::kOpen, u"csv-Dateien|*.csv|Alle Dateien|*", u"user.csv",
       FOS_DONTADDTORECENT | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST,
       FOS_ALLOWMULTISELECT | FOS_PICKFOLDERS},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ComPtr<IFileDialog> dialog = MakeCommonDialog(
        {c.kind, nullptr, QString::fromUtf16(c.filter), folder, QString::fromUtf16(c.fileName)});
    ASSERT_NE(dialog, nullptr);
    FILEOPENDIALOGOPTIONS options = 0;
    ASSERT_TRUE(SUCCEEDED(dialog->GetOptions(&options)));
    EXPECT_EQ(options & c.set, c.set);
    EXPECT_EQ(options & c.unset, 0u);

    ComPtr<IShellItem> opensIn;
    ASSERT_TRUE(SUCCEEDED(dialog->GetFolder(&opensIn)));
    EXPECT_EQ(FileSystemName(opensIn.Get()), folder);

    wchar_t* offered = nullptr;
    if (SUCCEEDED(dialog->GetFileName(&offered)) && offered != nullptr) {
      EXPECT_EQ(QString::fromWCharArray(offered), QString::fromUtf16(c.fileName));
      ::CoTaskMemFree(offered);
    } else {
      EXPECT_EQ(QString::fromUtf16(c.fileName), QString());
    }
    UINT type = 0;
    ASSERT_TRUE(SUCCEEDED(dialog->GetFileTypeIndex(&type)));
    EXPECT_EQ(type, 1u);
  }
}

// With nothing else to go by, the dialogs open in the user's documents,
// not in the folder the program runs in, which is its own when it was
// started from the start menu.
TEST(CommonDialogTest, StartsInTheUsersDocuments) {
  wchar_t* documents = nullptr;
  ASSERT_TRUE(
      SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &documents)));
  const QString expected = QString::fromWCharArray(documents);
  ::CoTaskMemFree(documents);
  EXPECT_EQ(StartFolder(), expected);
  EXPECT_NE(QDir(StartFolder()).canonicalPath(),
            QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

}  // namespace
}  // namespace listtrim
