// The article sub-tabs "Bilder" and "Dokumente" offscreen: the picture viewer with pictures made
// by the test, the buttons' messages, moving and saving in the grid, opening documents.
#include "anhangliste.h"
#include "articles/attachments.h"
#include "bilderseite.h"
#include "boxanswerer.h"
#include "dokumenteseite.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tolvex;
using articles::AttachmentKind;
using articles::Attachments;

namespace {

class Artikel : public ui::CurrentArticle {
public:
    QString nummer;
    QString number() const override { return nummer; }
    articles::ArticleListModel* list() const override { return nullptr; }
    void select(int) override {}
    void focusList() override {}
    void set(const QString& n) {
        nummer = n;
        Q_EMIT changed();
    }
};

QString shown(int number) {
    return settings::displayText(settings::message(number));
}

} // namespace

class TestBilderSeite : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    QTemporaryDir m_dir;
    QString m_jpg, m_bmp;

    Attachments bilder() const { return Attachments(m_session->lager(), AttachmentKind::pictures()); }
    Attachments dokumente() const { return Attachments(m_session->lager(), AttachmentKind::documents()); }
    QString file(const QString& name, bool executable = false) const {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    static bool settled(ui::BildBetrachter* v) { return !v->isLoading(); }

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_jpg = m_dir.filePath(QStringLiteral("klein.jpg"));
        m_bmp = m_dir.filePath(QStringLiteral("klein.bmp"));
        QVERIFY(image.save(m_jpg));
        QVERIFY(image.save(m_bmp));
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("klein.tif"))));
    }
    void init() {
        test::sql(m_session->lager(), QStringLiteral("DELETE FROM Bilder"));
        test::sql(m_session->lager(), QStringLiteral("DELETE FROM Dokumente"));
    }
    void cleanupTestCase() { m_session.reset(); }

    // A ".bmp" picture is stretched to the viewer, any other at its natural size; a double
    // click switches; the file name stands right-aligned below.
    void viewerModes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bmp");
        QTest::newRow("bmp stretched") << "klein.bmp" << true;
        QTest::newRow("jpg natural") << "klein.jpg" << false;
        QTest::newRow("tif natural") << "klein.tif" << false;
    }
    void viewerModes() {
        QFETCH(QString, name);
        QFETCH(bool, bmp);
        QVERIFY(bilder().add(QStringLiteral("B1"), m_dir.filePath(name)).ok());
        Artikel artikel;
        artikel.nummer = QStringLiteral("B1");
        ui::BilderSeite page(*m_session, artikel);
        page.resize(640, 560);
        page.show();
        ui::BildBetrachter* v = page.betrachter();
        QTRY_VERIFY(v->hasPicture() && settled(v));
        QCOMPARE(v->fileName()->text(), name);
        QVERIFY(v->fileName()->alignment() & Qt::AlignRight);
        QWidget* viewport = v->findChild<QScrollArea*>()->viewport();
        for (bool stretched : {bmp, !bmp}) {
            QCOMPARE(v->isStretched(), stretched);
            // stretched: decoded at the viewer's size (again once the layout has settled)
            QTRY_COMPARE(v->picture()->pixmap().size(), stretched ? viewport->size() : QSize(40, 30));
            QCOMPARE(v->picture()->hasScaledContents(), stretched);
            if (stretched == bmp) {
                QTest::mouseDClick(v->picture(), Qt::LeftButton);
                QTRY_VERIFY(settled(v) && v->isStretched() != bmp);
            }
        }
    }

    // The list reads only while shown; a picture still decoding when the article changes is
    // dropped, and an article without pictures clears the viewer.
    void followsTheArticleWhileShown() {
        QVERIFY(bilder().add(QStringLiteral("B1"), m_bmp).ok());
        Artikel artikel;
        ui::BilderSeite page(*m_session, artikel);
        page.resize(640, 560);
        artikel.set(QStringLiteral("B1"));
        QCOMPARE(page.liste()->model()->rowCount(), 0); // hidden: not read
        page.show();
        QCOMPARE(page.liste()->model()->rowCount(), 1);
        artikel.set(QStringLiteral("B2")); // before the first picture is decoded
        QCOMPARE(page.liste()->model()->rowCount(), 0);
        QTRY_VERIFY(settled(page.betrachter()));
        QTest::qWait(50);
        QVERIFY(!page.betrachter()->hasPicture());
        QVERIFY(page.betrachter()->fileName()->text().isEmpty());
    }

    // Empty lists: the showing and deleting buttons inform.
    void emptyLists() {
        Artikel artikel;
        artikel.nummer = QStringLiteral("B1");
        ui::BilderSeite bilderSeite(*m_session, artikel);
        ui::DokumenteSeite dokSeite(*m_session, artikel);
        bilderSeite.show();
        dokSeite.show();
        test::BoxAnswerer ok({}, QMessageBox::Ok);
        bilderSeite.bildZeigen();
        dokSeite.dokumentZeigen();
        bilderSeite.liste()->loeschen();
        dokSeite.liste()->loeschen();
        QCOMPARE(ok.texts, (QStringList{shown(msg::KeinBildGespeichert), shown(msg::KeinDokumentGespeichert),
                                        shown(msg::BildzuordnungLoeschenFehler),
                                        shown(msg::DokumentzuordnungLoeschenFehler)}));
    }

    // "Bild neu" then "Bildpfad in Datenbank": the pending picture is added once and becomes the
    // current row; pressing again reports it as assigned. A picture that cannot be loaded stays
    // pending; no pending picture or a too long one is reported.
    void addPendingPicture() {
        Artikel artikel;
        artikel.nummer = QStringLiteral("B1");
        ui::BilderSeite page(*m_session, artikel);
        page.resize(640, 560);
        page.show();
        test::BoxAnswerer ok({}, QMessageBox::Ok);
        page.bildpfadInDatenbank();
        page.bildGewaehlt(QLatin1Char('/') + QString(255, QLatin1Char('x')));
        QTRY_VERIFY(settled(page.betrachter()) && ok.texts.size() == 2);
        page.bildpfadInDatenbank();
        page.bildGewaehlt(m_jpg);
        QTRY_VERIFY(page.betrachter()->hasPicture());
        page.bildpfadInDatenbank();
        page.bildpfadInDatenbank();
        QCOMPARE(ok.texts, (QStringList{shown(msg::KeineNeueBildinfo), shown(msg::BildLadenFehler),
                                        shown(msg::BildpfadZuLang), shown(msg::BildinfoSpeichernFehler)}));
        QCOMPARE(page.pendingPicture(), m_jpg);
        QCOMPARE(page.liste()->model()->rowCount(), 1);
        QCOMPARE(page.liste()->current()->path, m_jpg);
        QCOMPARE(page.liste()->current()->remark, QStringLiteral("klein.jpg"));
    }

    // Moving up makes the moved row current one place higher; at the first row it informs.
    // Saving an edit goes to the edited row only, even when another has the same remark; a
    // refused edit is discarded.
    void moveAndSaveInTheGrid() {
        for (const QString& p :
             {QStringLiteral("/a/x.jpg"), QStringLiteral("/b/x.jpg"), QStringLiteral("/c/x.jpg")})
            QVERIFY(bilder().add(QStringLiteral("B1"), p).ok());
        Artikel artikel;
        artikel.nummer = QStringLiteral("B1");
        ui::BilderSeite page(*m_session, artikel);
        page.show();
        ui::AnhangListe* liste = page.liste();
        test::BoxAnswerer ok({}, QMessageBox::Ok);
        liste->setCurrentRow(2);
        liste->nachOben();
        QCOMPARE(liste->currentRow(), 1);
        QCOMPARE(liste->current()->path, QStringLiteral("/c/x.jpg"));
        QCOMPARE(liste->model()->readRow(2).path, QStringLiteral("/b/x.jpg"));
        liste->setCurrentRow(0);
        liste->nachOben();
        QCOMPARE(liste->currentRow(), 0);
        QCOMPARE(ok.texts, QStringList{shown(msg::TabellenanfangKeinTausch)});

        ui::AnhangModel* model = liste->model();
        liste->setCurrentRow(1);
        QVERIFY(model->setData(model->index(1, ui::AnhangModel::Bemerkung), QStringLiteral("Rückseite")));
        liste->speichern();
        QCOMPARE(bilder().list(QStringLiteral("B1")).at(1).remark, QStringLiteral("Rückseite"));
        QCOMPARE(bilder().list(QStringLiteral("B1")).at(0).remark, QStringLiteral("x.jpg"));

        QVERIFY(model->setData(model->index(1, ui::AnhangModel::Pfad), QStringLiteral("/a/x.jpg")));
        liste->speichern();
        QCOMPARE(ok.texts.last(), shown(msg::BildinfoSpeichernFehler));
        QCOMPARE(model->data(model->index(1, ui::AnhangModel::Pfad)).toString(), QStringLiteral("/c/x.jpg"));
        QCOMPARE(bilder().list(QStringLiteral("B1")).at(1).path, QStringLiteral("/c/x.jpg"));
    }

    // Only existing regular files that are no programs go to the desktop; a failing hand-over
    // shows 37. Deleting a row leaves the file.
    void openDocuments() {
        const QString pdf = file(QStringLiteral("blatt.pdf"));
        const QString programm = file(QStringLiteral("programm.pdf"), true);
        for (const QString& p : {pdf, programm, m_dir.filePath(QStringLiteral("fehlt.pdf"))})
            QVERIFY(dokumente().add(QStringLiteral("D1"), p).ok());
        Artikel artikel;
        artikel.nummer = QStringLiteral("D1");
        ui::DokumenteSeite page(*m_session, artikel);
        QStringList opened;
        bool works = true;
        page.setOpener([&](const QString& path) {
            opened << path;
            return works;
        });
        page.show();
        test::BoxAnswerer ok({}, QMessageBox::Ok);
        for (int row : {0, 1, 2}) {
            page.liste()->setCurrentRow(row);
            page.dokumentZeigen();
        }
        works = false;
        page.liste()->setCurrentRow(0);
        page.dokumentZeigen();
        const QString canonical = QFileInfo(pdf).canonicalFilePath();
        QCOMPARE(opened, (QStringList{canonical, canonical}));
        QCOMPARE(ok.texts, (QStringList{settings::message(msgkey::AnhangWirdNichtGeoeffnet).arg(programm),
                                        shown(msg::DokumentNichtLadbar), shown(msg::DokumentLadenFehler)}));

        ok.answer({QMessageBox::Yes});
        page.liste()->loeschen();
        QCOMPARE(page.liste()->model()->rowCount(), 2);
        QVERIFY(QFile::exists(pdf));

        // the same file again is reported, not added
        page.dokumentGewaehlt(programm);
        QCOMPARE(ok.texts.last(), shown(msg::DokumentinfoSpeichernFehler));
        page.dokumentGewaehlt(pdf);
        QCOMPARE(page.liste()->model()->rowCount(), 3);
        QCOMPARE(page.liste()->current()->path, pdf);
    }
};

QTEST_MAIN(TestBilderSeite)
#include "tst_bilderseite.moc"
