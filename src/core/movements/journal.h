#pragma once

// The article's journal of one booking kind for the grid of its tab ("Wareneingänge",
// "Warenausgänge", "Warenumbuchungen"), newest first, with the captions and visible columns the
// settings give.

#include "app/systemsettings.h"
#include "booking.h"
#include "db/connection.h"

#include <QSet>
#include <QSqlQueryModel>

namespace tolvex::movements {

// "SELECT * FROM Eingang WHERE Artikelnummer = :Artikelnummer ORDER BY Lieferdatum Descending,
// Uhrzeit Descending" and its twins.
QString journalStatement(Kind kind);

// LETZTER_WE, LETZTER_WA or LETZTE_UMB of the article ("Letzter Wareneingang:" ...); invalid when
// empty or unreadable.
QDate lastMovement(const db::Connection& lager, Kind kind, const QString& artikelnummer);

class JournalModel : public QSqlQueryModel {
    Q_OBJECT
public:
    JournalModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Reads the article's rows; a failure leaves the grid empty.
    void load(const db::Connection& lager, const app::SettingsRow& alsystem, const QString& artikelnummer);
    void clearRows();

    // Columns the grid hides: the surrogate key, remarks beyond the visible count, the price of
    // receipts without a price field.
    bool isHidden(int column) const;
    // ARTIKELNUMMER, LIEFERDATUM / UMBUCHDATUM and UHRZEIT of a row: what identifies it for printing.
    PrintRequest printRequest(int row, bool withSerials) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Kind m_kind;
    QHash<QString, QString> m_captions;
    QSet<QString> m_hidden;
};

} // namespace tolvex::movements
