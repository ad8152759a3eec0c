// Fixture of the movement-list tests: the booking fixture with the staging tables of the private
// database and the record of booked lines emptied before each test.
#pragma once

#include "movements/movementlist.h"
#include "movfixture.h"

namespace tolvex::test {

class ListFixture : public BookingFixture {
public:
    const db::Connection& privat() const { return session->privat(); }

    void resetLists() {
        reset();
        for (auto mode :
             {movements::ListMode::Scanner, movements::ListMode::Issue, movements::ListMode::Receipt})
            movements::clearList(privat(), mode);
        sql(lager(), QStringLiteral("DELETE FROM LISTENBUCHUNG"));
    }

    // A line of `mode` as the list shows it: kind, article, location, quantity (and for a
    // transfer the target), today.
    movements::ListLine line(const QString& kind, const QString& artikel, int lager, const QString& ort,
                             const QVariant& menge) const {
        movements::ListLine l;
        l.vorgang = kind;
        l.datum = QDate::currentDate();
        l.artikelnummer = artikel;
        l.lager = lager;
        l.lagerort = ort;
        l.menge = menge;
        return l;
    }
    void append(movements::ListMode mode, movements::ListLine l) {
        l.zaehler = movements::nextPosition(privat(), mode);
        movements::appendLine(privat(), mode, l);
    }

    // A line as text: kind|lager|ort|lager2|ort2|menge|preis|clerk|remark1|number|customer|serial|
    // shelf life|position|booked. Numbers in German format, empty when null.
    static QString text(const movements::ListLine& l) {
        auto num = [](const QVariant& v) {
            return v.isNull() ? QString()
                              : QString::number(v.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
        };
        return QStringList{l.vorgang,
                           num(l.lager),
                           l.lagerort,
                           num(l.lager2),
                           l.lagerort2,
                           num(l.menge),
                           num(l.preis),
                           l.sachbearbeiter,
                           l.bemerkungen[0],
                           l.eauNummer,
                           l.kundennummer,
                           l.serienchargennummer,
                           l.haltbarkeitsdatum,
                           QString::number(l.zaehler),
                           l.gebucht}
            .join(QLatin1Char('|'));
    }
};

} // namespace tolvex::test
