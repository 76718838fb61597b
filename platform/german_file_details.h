#pragma once

#include <QIdentityProxyModel>
#include <QLocale>
#include <QModelIndex>
#include <QObject>
#include <QVariant>

namespace listtrim {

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

}  // namespace listtrim
