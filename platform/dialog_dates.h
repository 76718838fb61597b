#pragma once

#include <QIdentityProxyModel>
#include <QLocale>
#include <QObject>
#include <QVariant>

namespace listtrim {

// The locale a file dialog writes its dates in: the system's own where it
// is German (an Austrian or Swiss system keeps its format), German as
// written in Germany otherwise.
QLocale DialogDateLocale(const QLocale& system);

// Qt's file dialog writes its date column in the system's locale, not the
// program's, so on a system set to English or to plain C the otherwise
// German dialog shows dates like "3 Dec 2026". Given to
// QFileDialog::setProxyModel(), this model passes everything through and
// writes only that column in DialogDateLocale(QLocale::system()). Sizes and
// all other numbers keep the system's format, and nothing else in the
// program changes its locale.
class GermanFileDates : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit GermanFileDates(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QLocale locale_;
};

}  // namespace listtrim
