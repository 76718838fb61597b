#pragma once

#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/file_dialog.h"

namespace listtrim {

// The program's file dialogs where Qt draws them (all but Windows): Qt's own
// widget dialog, so that its texts come from Qt's German translations, with
// German dates and sizes.

// Qt's name filters for a filter text (see FilterEntries): each entry
// becomes "description (patterns)".
QStringList NameFilters(const QString& filter);

// The locale a file dialog writes its dates and sizes in: the system's own
// where it is German (an Austrian or Swiss system keeps its format), German
// as written in Germany otherwise.
QLocale DialogLocale(const QLocale& system);

// Qt's file dialog writes its size and date columns in the system's locale,
// not the program's, so on a system set to English or to plain C the
// otherwise German dialog shows "447 bytes" and "3 Dec 2026". Given to
// QFileDialog::setProxyModel(), this model passes everything through and
// writes only those two columns in DialogLocale(QLocale::system()); nothing
// else in the program changes its locale.
class GermanFileDetails : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit GermanFileDetails(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QLocale locale_;
};

// Qt's dialog for `request`, not yet shown: an open or a save dialog (which
// asks nothing before an existing file is replaced) with its filters, in
// its folder, offering its name. Qt's file dialog reads its history, its
// last folder and its view from the user's configuration when it is made,
// and writes them back when it goes (QtProject.conf); from here on it finds
// nothing there and writes nothing, in the whole program.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request);

}  // namespace listtrim
