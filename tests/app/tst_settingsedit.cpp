// The settings dialogs' core: the edit buffer that writes only what was changed, the entry
// widths, the lookup tables with the location-type check, and the layout reset.
#include "app/settingsedit.h"
#include "articles/layouts.h"
#include "articles/lookuptables.h"
#include "db/query.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;

class TestSettingsEdit : public QObject {
    Q_OBJECT

    static const articles::LookupTable& tableNamed(const QString& caption) {
        // A linear search by caption; qFatal aborts the whole process when no table has that
        // caption, so a renamed caption stops the run instead of returning an invalid reference.
        for (const articles::LookupTable& t : articles::warehouseLookupTables())
            if (t.caption == caption)
                return t;
        qFatal("no lookup table %s", qPrintable(caption));
    }

private Q_SLOTS:
    // Another workstation advances a counter and changes the password while the dialog is open;
    // saving the dialog's own change keeps both, and the session's copy carries the saved value.
    void savesOnlyChangedColumns() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        // Start values are written straight to the database and then reloaded into the session, so
        // the edit buffer's baseline matches the stored row.
        test::sql(s->lager(), QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = 10, WANUMMER = 20, "
                                             "BEZEICHNUNG_FREIFELD1 = 'alt', BEZEICHNUNG_P = 'HASH1'"));
        s->settings() = app::SettingsRow::load(s->lager(), QStringLiteral("ALSYSTEM"));
        app::SettingsEdit edit(s->lager(), QStringLiteral("ALSYSTEM"), s->settings());

        edit.set(QStringLiteral("BEZEICHNUNG_FREIFELD1"), QStringLiteral("Farbe"));
        // Setting a column to the value it already has (10) or empty to empty is not a change.
        // changedColumns does not list columns in the order the set calls were made.
        edit.set(QStringLiteral("WENUMMER"), 10.0);                            // shown value, untouched
        edit.set(QStringLiteral("WANUMMER"), 25.0);                            // changed by the user
        edit.set(QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG"), QString()); // empty stays empty
        QCOMPARE(edit.changedColumns(),
                 QStringList({QStringLiteral("WANUMMER"), QStringLiteral("BEZEICHNUNG_FREIFELD1")}));

        // A separate connection plays the other workstation and changes the row after the edit
        // buffer took its baseline.
        db::Connection other = inst.openLager(QStringLiteral("other"));
        test::sql(other, QStringLiteral(
                             "UPDATE ALSYSTEM SET WENUMMER = 11, WANUMMER = 21, BEZEICHNUNG_P = 'HASH2'"));
        // save writes only WANUMMER and BEZEICHNUNG_FREIFELD1: WENUMMER keeps the other side's 11,
        // WANUMMER becomes 25 over the other side's 21, and the password hash stays HASH2.
        edit.save();

        QCOMPARE(test::scalar(other, QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).toInt(), 11);
        QCOMPARE(test::scalar(other, QStringLiteral("SELECT WANUMMER FROM ALSYSTEM")).toInt(), 25);
        QCOMPARE(test::scalar(other, QStringLiteral("SELECT BEZEICHNUNG_P FROM ALSYSTEM")).toString(),
                 QStringLiteral("HASH2"));
        QCOMPARE(test::scalar(other, QStringLiteral("SELECT BEZEICHNUNG_FREIFELD1 FROM ALSYSTEM")).toString(),
                 QStringLiteral("Farbe"));
        // The session's settings copy carries the saved value, and the buffer is empty afterwards.
        QCOMPARE(s->settings().text(QStringLiteral("BEZEICHNUNG_FREIFELD1")), QStringLiteral("Farbe"));
        QVERIFY(!edit.hasChanges());

        // Emptying a number writes NULL ("no numbers are proposed"); the password is not editable.
        edit.set(QStringLiteral("WUNUMMER"), QVariant(QMetaType(QMetaType::Double)));
        edit.set(QStringLiteral("WENUMMER"), 3.0);
        edit.discard();
        QVERIFY(!edit.hasChanges());
        // The password column and unknown columns are refused with DbError as soon as set is
        // called, not when saving.
        QVERIFY_THROWS_EXCEPTION(db::DbError, edit.set(QStringLiteral("BEZEICHNUNG_P"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, edit.set(QStringLiteral("KEINE_SPALTE"), QStringLiteral("x")));
    }

    // The private row: a flag and the colour numbers.
    void savesTheWorkstationRow() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        // The same editor works on the workstation's private row through the private connection
        // and the rights copy.
        app::SettingsEdit edit(s->privat(), QStringLiteral("ALSYSTEMPRV"), s->rights());
        edit.set(QStringLiteral("MELDUNG2"), QStringLiteral("N"));
        // colourNumber packs the first argument into the low byte and the third into the high
        // byte: 0x12, 0x34, 0x56 gives 0x563412.
        edit.set(QStringLiteral("FARBE_INFOZEILE_FONT"), app::colourNumber(0x12, 0x34, 0x56));
        edit.save();
        QCOMPARE(test::scalar(s->privat(), QStringLiteral("SELECT MELDUNG2 FROM ALSYSTEMPRV")).toString(),
                 QStringLiteral("N"));
        QCOMPARE(
            test::scalar(s->privat(), QStringLiteral("SELECT FARBE_INFOZEILE_FONT FROM ALSYSTEMPRV")).toInt(),
            0x563412);
        // The rights copy is updated with the saved colour as well.
        QCOMPARE(s->rights().integer(QStringLiteral("FARBE_INFOZEILE_FONT")), 0x563412);
    }

    void entryWidths_data() {
        // Rows give the table, the column and the expected entry width; 0 means the column is not
        // a text. Numbered columns such as …3 or …10 take the width of their family.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("description caption") << "ALSYSTEM"
                                             << "BEZEICHNUNG_ARTIKELBEZEICHNUNG3" << 19;
        QTest::newRow("free field caption") << "ALSYSTEM"
                                            << "BEZEICHNUNG_FREIFELD10" << 18;
        QTest::newRow("number caption") << "ALSYSTEM"
                                        << "BEZEICHNUNG_WU_NUMMER" << 11;
        QTest::newRow("clerk") << "ALSYSTEM"
                               << "SACHBEARBEITER10" << 20;
        QTest::newRow("remark caption") << "ALSYSTEM"
                                        << "BEZEICHNUNG_WA_BEMERKUNG10" << 20;
        // Table names are passed as written here ("ALSYSTEM", "AKSystem").
        QTest::newRow("company") << "ALSYSTEM"
                                 << "FIRMA_LAND" << 30;
        QTest::newRow("customer free field") << "AKSystem"
                                             << "NAME_FREIFELD10" << 15;
        QTest::newRow("order free field") << "AKSystem"
                                          << "NAME_AUFTRAG_FREIFELD4" << 20;
        QTest::newRow("not a text") << "ALSYSTEM"
                                    << "WENUMMER" << 0;
    }
    void entryWidths() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        QCOMPARE(app::entryWidth(table, column), width);
    }

    // A text longer than its entry is cut to the entry's width before it is written.
    void longTextIsCut() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        app::SettingsEdit edit(s->lager(), QStringLiteral("ALSYSTEM"), s->settings());
        // "Lieferschein-Nr." has 16 characters; the number caption's entry holds 11, so
        // "Lieferschei" is what gets stored.
        edit.set(QStringLiteral("BEZEICHNUNG_WE_NUMMER"), QStringLiteral("Lieferschein-Nr."));
        edit.save();
        QCOMPARE(
            test::scalar(s->lager(), QStringLiteral("SELECT BEZEICHNUNG_WE_NUMMER FROM ALSYSTEM")).toString(),
            QStringLiteral("Lieferschei"));
    }

    // A location type stays while an article requires it (same word in other case, or a
    // longer type beginning with it); it goes when the articles require only other types.
    void deleteLocationType_data() {
        // An entry stays when some article's required type equals it ignoring case or starts with
        // it; a type that only ends with it ("Hochregal") does not count, and "_" is matched
        // literally rather than as a SQL single-character wildcard.
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("same word") << QStringList{QStringLiteral("Regal")} << "Regal" << false;
        QTest::newRow("other case") << QStringList{QStringLiteral("rEGAL")} << "Regal" << false;
        QTest::newRow("longer type") << QStringList{QStringLiteral("Regalfach")} << "Regal" << false;
        QTest::newRow("other types only")
            << QStringList{QStringLiteral("Palette"), QStringLiteral("Kühl"), QString()} << "Regal" << true;
        QTest::newRow("type ends with it") << QStringList{QStringLiteral("Hochregal")} << "Regal" << true;
        QTest::newRow("underscore is no wildcard") << QStringList{QStringLiteral("AxB")} << "A_B" << true;
    }
    void deleteLocationType() {
        QFETCH(QStringList, required);
        QFETCH(QString, entry);
        QFETCH(bool, deleted);
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        test::sql(s->lager(), QStringLiteral("INSERT INTO LAGERORTTYP (LAGERORTTYP) VALUES (:P1)"), {entry});
        // One article per required type, numbered 100, 101 and so on; an empty string in the list
        // is stored as a NULL type.
        for (int i = 0; i < required.size(); ++i)
            test::sql(s->lager(),
                      QStringLiteral(
                          "INSERT INTO Stammdaten (ARTIKELNUMMER, ERFORD_LAGERORTTYP) VALUES (:P1, :P2)"),
                      {QString::number(100 + i), required.at(i).isEmpty()
                                                     ? QVariant(QMetaType(QMetaType::QString))
                                                     : QVariant(required.at(i))});
        const articles::LookupTable& types = tableNamed(QStringLiteral("Lagerorttypen"));
        // StillRequired leaves the row in place (count 1); Deleted removes it (count 0).
        QCOMPARE(articles::deleteLookupEntry(s->lager(), types, entry),
                 deleted ? articles::LookupDeletion::Deleted : articles::LookupDeletion::StillRequired);
        QCOMPARE(test::scalar(s->lager(), QStringLiteral("SELECT COUNT(*) FROM LAGERORTTYP")).toInt(),
                 deleted ? 0 : 1);
    }

    // A group still used is deleted, the article keeps its text; a remark goes only for its field.
    void deleteWithoutCheck() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        // The article group table has no usage check: the group goes even though an article names
        // it, and the article keeps its text.
        test::sql(s->lager(), QStringLiteral("INSERT INTO ARTIKELGRUPPEN (GRUPPE) VALUES ('Schrauben')"));
        test::sql(s->lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, GRUPPE) VALUES ('1', 'Schrauben')"));
        // The same remark is stored for field B1 and for field B2, so a deletion can be seen to
        // touch only one field.
        for (const char* field : {"B1", "B2"})
            test::sql(
                s->lager(),
                QStringLiteral("INSERT INTO WA_BEMERKUNGEN (WELCHES_FELD, BEMERKUNG) VALUES (:P1, 'eilig')"),
                {QLatin1String(field)});

        QCOMPARE(articles::deleteLookupEntry(s->lager(), tableNamed(QStringLiteral("Artikelgruppe")),
                                             QStringLiteral("Schrauben")),
                 articles::LookupDeletion::Deleted);
        QCOMPARE(test::scalar(s->lager(), QStringLiteral("SELECT COUNT(*) FROM ARTIKELGRUPPEN")).toInt(), 0);
        QCOMPARE(test::scalar(s->lager(), QStringLiteral("SELECT GRUPPE FROM Stammdaten")).toString(),
                 QStringLiteral("Schrauben"));

        const articles::LookupTable& remarks2 = tableNamed(QStringLiteral("Warenausgang / Bemerkung2"));
        QCOMPARE(remarks2.fieldCode, QStringLiteral("B2"));
        // The lookup table for remark 2 shows only rows whose field code is B2: exactly one row.
        QSqlQuery rows = articles::openLookupTable(s->lager(), remarks2);
        QVERIFY(rows.next());
        QCOMPARE(rows.value(QStringLiteral("BEMERKUNG")).toString(), QStringLiteral("eilig"));
        QVERIFY(!rows.next());
        // The open result set is released before the deletion runs on the same connection.
        rows = QSqlQuery();
        // Only the B2 row goes; the B1 row with the same text is left.
        articles::deleteLookupEntry(s->lager(), remarks2, QStringLiteral("eilig"));
        QCOMPARE(
            test::scalar(s->lager(), QStringLiteral("SELECT WELCHES_FELD FROM WA_BEMERKUNGEN")).toString(),
            QStringLiteral("B1"));
    }

    // The reset deletes every saved layout and marks this session only.
    void resetLayouts() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = inst.openSession();
        // A second session on the same installation shows that the reset marker belongs to one
        // session.
        std::unique_ptr<app::Session> other = inst.openSession();
        // One saved column layout for the first grid gives the reset something to delete from
        // Feldpositionen.
        articles::saveLayout(s->privat(), articles::gridKeys().first(), {{QStringLiteral("GRUPPE"), 80, 0}});
        articles::resetLayouts(*s);
        QCOMPARE(test::scalar(s->privat(), QStringLiteral("SELECT COUNT(*) FROM Feldpositionen")).toInt(), 0);
        QVERIFY(s->layoutsReset());
        QVERIFY(!other->layoutsReset());
    }
};

QTEST_GUILESS_MAIN(TestSettingsEdit)
#include "tst_settingsedit.moc"
