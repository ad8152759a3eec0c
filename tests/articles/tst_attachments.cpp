// An article's picture and document rows on the database: adding with the running position,
// the refusals, moving by exchanging positions, in-place changes found by their key, deleting;
// and which files may be handed to the desktop.
#include "articles/attachments.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QFile>
#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

// Makes the kind pointer usable as a QTest data column.
Q_DECLARE_METATYPE(const AttachmentKind*)

class TestAttachments : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // One session is shared by all slots; each slot clears the table and sets the counter first.
    std::unique_ptr<app::Session> m_session;

    // Builds the attachment list of one kind over the session's lager connection.
    Attachments list(const AttachmentKind* kind) const { return Attachments(m_session->lager(), *kind); }
    // Empties the kind's table and sets its counter column in ALSYSTEM, so the next add gets
    // position counter + 1.
    void clear(const AttachmentKind* kind, int counter = 0) {
        test::sql(m_session->lager(), QStringLiteral("DELETE FROM %1").arg(kind->table));
        test::sql(m_session->lager(), QStringLiteral("UPDATE ALSYSTEM SET %1 = :P1").arg(kind->counterColumn),
                  {counter});
    }
    int counter(const AttachmentKind* kind) const {
        return test::scalar(m_session->lager(),
                            QStringLiteral("SELECT %1 FROM ALSYSTEM").arg(kind->counterColumn))
            .toInt();
    }
    static QStringList paths(const QList<AttachmentRow>& rows) {
        QStringList out;
        for (const AttachmentRow& r : rows)
            out << r.path;
        return out;
    }
    // A shared data function, so that a slot runs once for pictures and once for documents.
    static void kinds() {
        QTest::addColumn<const AttachmentKind*>("kind");
        QTest::newRow("Bilder") << &AttachmentKind::pictures();
        QTest::newRow("Dokumente") << &AttachmentKind::documents();
    }

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }
    // Only the session is released here; the installation lives until the test object is
    // destroyed.
    void cleanupTestCase() { m_session.reset(); }

    // Each new row gets the global counter + 1 and leaves the counter there, whatever the
    // article; the remark is the file name and the date the day of assignment.
    void addTakesTheNextPosition_data() { kinds(); }
    void addTakesTheNextPosition() {
        QFETCH(const AttachmentKind*, kind);
        // With the counter at 41, the adds get 42, 43 and 44 whichever article they are for.
        clear(kind, 41);
        const QDate day(2026, 3, 14);
        const Attachments a = list(kind);
        QCOMPARE(a.add(QStringLiteral("A1"), QStringLiteral("/daten/bilder/eins.jpg"), day).position, 42);
        QCOMPARE(a.add(QStringLiteral("A2"), QStringLiteral("/daten/bilder/zwei.jpg"), day).position, 43);
        QCOMPARE(a.add(QStringLiteral("A1"), QStringLiteral("/daten/drei.pdf"), day).position, 44);
        QCOMPARE(counter(kind), 44);
        // list returns only A1's rows, in position order: 42 and 44.
        const QList<AttachmentRow> rows = a.list(QStringLiteral("A1"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (AttachmentRow{QStringLiteral("A1"), 42, QStringLiteral("eins.jpg"),
                                            QStringLiteral("/daten/bilder/eins.jpg"), day}));
        QCOMPARE(rows.at(1).position, 44);
    }

    // Refusals write nothing and leave the counter; a path is stored whole up to 255 characters.
    void addRefusals_data() {
        QTest::addColumn<const AttachmentKind*>("kind");
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("path");
        // message is 0 when the add succeeds, and otherwise the message id expected for the kind.
        QTest::addColumn<int>("message"); // 0: added
        QTest::addColumn<bool>("listed"); // the article has a row with the path afterwards
        const QString base = QStringLiteral("/daten/a.jpg");
        // One slash, 250 x and ".jpg" give 1 + 250 + 4 = 255 characters; the extra slash below
        // makes 256.
        const QString at255 = QLatin1Char('/') + QString(250, QLatin1Char('x')) + QStringLiteral(".jpg");
        const QString at256 = QLatin1Char('/') + at255;
        for (const AttachmentKind* k : {&AttachmentKind::pictures(), &AttachmentKind::documents()}) {
            const QByteArray t = k->table.toLatin1();
            QTest::addRow("%s same path, same article", t.constData())
                << k << "A1" << base << k->alreadyAssigned << true;
            // The same path is allowed for another article.
            QTest::addRow("%s same path, other article", t.constData()) << k << "A2" << base << 0 << true;
            QTest::addRow("%s 255 characters", t.constData()) << k << "A1" << at255 << 0 << true;
            QTest::addRow("%s 256 characters", t.constData())
                << k << "A1" << at256 << k->pathTooLong << false;
            QTest::addRow("%s not storable", t.constData())
                << k << "A1" << QStringLiteral("/daten/\u20ac.jpg") << k->addFailed << false;
        }
    }
    void addRefusals() {
        QFETCH(const AttachmentKind*, kind);
        QFETCH(QString, article);
        QFETCH(QString, path);
        QFETCH(int, message);
        // With the counter at 7, the first add gets 8. A second add that succeeds moves the
        // counter to 9, while a refusal leaves it at 8.
        clear(kind, 7);
        const Attachments a = list(kind);
        // Without a date argument, add still succeeds.
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("/daten/a.jpg")).ok());
        const AttachmentOutcome o = a.add(article, path);
        QCOMPARE(o.message, message);
        QCOMPARE(o.ok(), message == 0);
        QCOMPARE(counter(kind), message == 0 ? 9 : 8);
        QFETCH(bool, listed);
        // For "same path, same article" the path stays listed because of the first add.
        QCOMPARE(paths(a.list(article)).contains(path), listed);
        if (o.ok())
            QCOMPARE(paths(a.list(article)).last(), path);
    }

    // Up at the first row and down at the last change nothing; otherwise the row changes
    // places with its neighbour and is then at the neighbour's place.
    void move_data() {
        QTest::addColumn<const AttachmentKind*>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("message");
        // current is the row index the moved row ends at, or -1 when nothing moved.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("order");
        for (const AttachmentKind* k : {&AttachmentKind::pictures(), &AttachmentKind::documents()}) {
            const QByteArray t = k->table.toLatin1();
            QTest::addRow("%s first up", t.constData())
                << k << 0 << true << int(msg::TabellenanfangKeinTausch) << -1 << "abc";
            QTest::addRow("%s last down", t.constData())
                << k << 2 << false << int(msg::TabellenendeKeinTausch) << -1 << "abc";
            // Moving c up swaps it with b: the order becomes acb and c is at index 1.
            QTest::addRow("%s last up", t.constData()) << k << 2 << true << 0 << 1 << "acb";
            QTest::addRow("%s first down", t.constData()) << k << 0 << false << 0 << 1 << "bac";
        }
    }
    void move() {
        QFETCH(const AttachmentKind*, kind);
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(int, message);
        QFETCH(int, current);
        QFETCH(QString, order);
        // After clearing with counter 0, A1 gets positions 1, 2 and 3, and A2's row gets 4.
        clear(kind);
        const Attachments a = list(kind);
        for (const char* p : {"a", "b", "c"})
            QVERIFY(a.add(QStringLiteral("A1"), QLatin1String(p)).ok());
        // another article's rows lie between and are not touched
        QVERIFY(a.add(QStringLiteral("A2"), QStringLiteral("b")).ok());
        // All remarks are made equal, so the rows to exchange cannot be told apart by remark.
        test::sql(m_session->lager(), QStringLiteral("UPDATE %1 SET BEMERKUNG = 'gleich'").arg(kind->table));
        const Attachments::Move m = a.move(a.list(QStringLiteral("A1")), row, up);
        QCOMPARE(m.moved, message == 0);
        QCOMPARE(m.message, message);
        QCOMPARE(m.current, current);
        QCOMPARE(paths(a.list(QStringLiteral("A1"))).join(QString()), order);
        // A2's row keeps position 4 after A1's exchange.
        QCOMPARE(a.list(QStringLiteral("A2")).at(0).position, 4);
    }

    // A failed exchange rolls back the first update as well.
    void moveFailsWhole_data() { kinds(); }
    void moveFailsWhole() {
        QFETCH(const AttachmentKind*, kind);
        clear(kind);
        const Attachments a = list(kind);
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("a")).ok());
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("b")).ok());
        QList<AttachmentRow> rows = a.list(QStringLiteral("A1"));
        // Positions are a = 1 and b = 2. Row 0 now has a path that does not exist, so one of the
        // two updates finds no row.
        rows[0].path = QStringLiteral("weg"); // deleted meanwhile: its update hits no row
        const Attachments::Move m = a.move(rows, 1, true);
        QVERIFY(!m.moved);
        QCOMPARE(m.message, kind->swapFailed);
        // b still has position 2, so the exchange left no half-done update behind.
        QCOMPARE(a.list(QStringLiteral("A1")).at(1).position, 2);
    }

    // An in-place change is saved to the row it was read from, found by article and path: a
    // second row with the same remark stays as it was; a path the article already has is refused.
    void saveFindsTheRowByItsKey_data() { kinds(); }
    void saveFindsTheRowByItsKey() {
        QFETCH(const AttachmentKind*, kind);
        clear(kind);
        const Attachments a = list(kind);
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("/x/eins.jpg")).ok());
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("/y/eins.jpg")).ok()); // same remark
        QVERIFY(a.add(QStringLiteral("A2"), QStringLiteral("/x/eins.jpg")).ok());
        const QList<AttachmentRow> before = a.list(QStringLiteral("A1"));
        // Both A1 rows have the remark "eins.jpg", so a lookup by remark could hit the wrong one.
        QCOMPARE(before.at(0).remark, before.at(1).remark);

        AttachmentRow changed = before.at(1);
        changed.remark = QStringLiteral("Rückseite");
        changed.path = QStringLiteral("/z/eins.jpg");
        changed.date = QDate(2024, 2, 29);
        // save takes the row as it was read and the changed row; the old article and path find the
        // row to update.
        QVERIFY(a.save(before.at(1), changed).ok());
        QList<AttachmentRow> after = a.list(QStringLiteral("A1"));
        QCOMPARE(after.at(0), before.at(0));
        QCOMPARE(after.at(1), changed);
        // A2's row with the same old path is not touched.
        QCOMPARE(a.list(QStringLiteral("A2")).at(0).path, QStringLiteral("/x/eins.jpg"));

        AttachmentRow clash = after.at(1);
        clash.path = after.at(0).path;
        // Taking a path the article already has is refused, as is one of 256 characters; neither
        // refusal changes anything.
        QCOMPARE(a.save(after.at(1), clash).message, kind->alreadyAssigned);
        clash.path = QString(256, QLatin1Char('p'));
        QCOMPARE(a.save(after.at(1), clash).message, kind->pathTooLong);
        QCOMPARE(a.list(QStringLiteral("A1")), after);
    }

    // Deleting removes the one row and never the file.
    void removeLeavesTheFile() {
        // The temporary directory and its file are removed when the slot ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bild.jpg"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const AttachmentKind* kind = &AttachmentKind::pictures();
        clear(kind);
        const Attachments a = list(kind);
        QVERIFY(a.add(QStringLiteral("A1"), file).ok());
        QVERIFY(a.add(QStringLiteral("A1"), QStringLiteral("/anderes.jpg")).ok());
        QVERIFY(a.add(QStringLiteral("A2"), file).ok());
        // Only A1's row with that path goes; A2's row for the same file stays.
        a.remove(QStringLiteral("A1"), file);
        QCOMPARE(paths(a.list(QStringLiteral("A1"))), QStringList{QStringLiteral("/anderes.jpg")});
        QCOMPARE(a.list(QStringLiteral("A2")).size(), 1);
        QVERIFY(QFile::exists(file));
    }

    // Only existing regular files that are neither programs nor launchers go to the desktop.
    void fileCheck() {
        QTemporaryDir dir;
        // Writes a small file starting with a PDF header and optionally sets the owner's execute
        // bit. It returns an empty string if the file cannot be created.
        const auto make = [&](const QString& name, bool executable) {
            const QString path = dir.filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            f.write("%PDF-1.4\n");
            f.close();
            if (executable)
                f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
            return path;
        };
        const QString pdf = make(QStringLiteral("blatt.pdf"), false);
        QCOMPARE(checkFileToOpen(pdf), FileCheck::Openable);
        QCOMPARE(checkFileToOpen(QString()), FileCheck::Missing);
        QCOMPARE(checkFileToOpen(dir.filePath(QStringLiteral("fehlt.pdf"))), FileCheck::Missing);
        // A directory is refused, not reported missing.
        QCOMPARE(checkFileToOpen(dir.path()), FileCheck::Refused);
        // The execute bit refuses the file even though it has a .pdf name.
        QCOMPARE(checkFileToOpen(make(QStringLiteral("skript.pdf"), true)), FileCheck::Refused);
        // A .desktop file is refused even without the execute bit.
        QCOMPARE(checkFileToOpen(make(QStringLiteral("start.desktop"), false)), FileCheck::Refused);
        const QString link = dir.filePath(QStringLiteral("verweis.pdf"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("start.desktop")), link));
        // A symbolic link with a .pdf name that points to the .desktop file is refused as well.
        QCOMPARE(checkFileToOpen(link), FileCheck::Refused);
    }
};

// Runs under a QCoreApplication, as no windows are shown.
QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
