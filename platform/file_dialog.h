#pragma once

#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace listtrim {

// What the program's file dialogs, "Öffnen" and "Speichern unter", have in
// common: Qt's own dialog, so that its texts come from Qt's German
// translations; German dates and sizes; name filters; and nothing kept from
// one run to the next.

// The name filters of a file dialog from a filter text of the form
// "description|patterns|description|patterns...": each pair becomes one
// entry "description (patterns)".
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

// One of the program's file dialogs, modal over `owner`, with the entries of
// `filter` (see NameFilters). Qt's file dialog reads its history, its last
// folder and its view from the user's configuration when it is made, and
// writes them back when it goes (QtProject.conf); from here on it finds
// nothing there and writes nothing, in the whole program. The program's
// dialogs keep their last folder for the run only, in their own objects.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const QString& filter);

// Shows a prepared dialog modally; the chosen file name, or nothing when the
// user cancels. Tests put another in its place, which answers the dialog
// without a modal dialog blocking them.
using FileDialogRunner = std::function<std::optional<QString>(QFileDialog& dialog)>;
std::optional<QString> RunFileDialog(QFileDialog& dialog);

}  // namespace listtrim
