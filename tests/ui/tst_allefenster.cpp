// Every window the main window can reach, opened on a small screen (1366 x 768 less a task bar of
// 40 px: 1366 x 728 available), one row each: the window with its frame fits the available area,
// the grids it shows give each caption its whole width and show no raw column names, and Qt's own
// buttons and tooltips speak German.
//
// With TOLVEX_BILDSCHIRMFOTOS=<folder> each window's picture is saved there as <row>.png
// (scripts/screenshots.sh runs this test on a virtual display for that).
#include "app/session.h"
#include "fenstergroesse.h"
#include "hauptformular.h"
#include "qtdeutsch.h"
#include "spaltenbreiten.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace tolvex;

namespace {

// Qt's English texts of standard buttons and of the print preview's tools.
const QStringList kEnglish = {
    QStringLiteral("Cancel"),        QStringLiteral("Yes"),       QStringLiteral("No"),
    QStringLiteral("Apply"),         QStringLiteral("Close"),     QStringLiteral("Save"),
    QStringLiteral("Open"),          QStringLiteral("Print"),     QStringLiteral("Help"),
    QStringLiteral("Reset"),         QStringLiteral("Discard"),   QStringLiteral("Abort"),
    QStringLiteral("Retry"),         QStringLiteral("Ignore"),    QStringLiteral("Yes to All"),
    QStringLiteral("No to All"),     QStringLiteral("Save All"),  QStringLiteral("Restore Defaults"),
    QStringLiteral("Zoom in"),       QStringLiteral("Zoom out"),  QStringLiteral("Page setup"),
    QStringLiteral("First page"),    QStringLiteral("Last page"), QStringLiteral("Next page"),
    QStringLiteral("Previous page"), QStringLiteral("Fit width"), QStringLiteral("Fit page"),
    QStringLiteral("Portrait"),      QStringLiteral("Landscape"), QStringLiteral("Show Details...")};

QString plain(QString text) {
    return text.remove(QLatin1Char('&')).trimmed();
}

bool isWindowOfInterest(QWidget* w) {
    return w->isWindow() && w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip &&
           w->windowType() != Qt::Popup;
}

// A window that comes and goes on its own while the work runs.
bool isPassing(QWidget* w) {
    return qobject_cast<QProgressDialog*>(w) != nullptr;
}

// The object a step names, in the newest window first: an action, a button or a tab by object
// name or by its text.
QObject* findStep(const QList<QPointer<QWidget>>& windows, const QString& step) {
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* w = windows.at(i);
        if (!w)
            continue;
        for (QAction* a : w->findChildren<QAction*>())
            if (a->objectName() == step || plain(a->text()) == step)
                return a;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->objectName() == step || plain(b->text()) == step)
                return b;
    }
    return nullptr;
}

// Makes the tab with this title current in the window; false when it has none.
bool showTab(QWidget* window, const QString& title) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (plain(tabs->tabText(i)) == title) {
                tabs->setCurrentIndex(i);
                return true;
            }
    return false;
}

// Runs the steps of one row: each step is triggered (queued, so that a modal window's own loop
// runs), and the window it opens is waited for; the last one is handed to `check`, then every
// window opened is closed again, newest first.
class Walk : public QObject {
public:
    Walk(QWidget* main, QStringList steps, std::function<void(QWidget*)> check)
        : m_steps(std::move(steps)), m_check(std::move(check)) {
        m_windows << main;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (isWindowOfInterest(w))
                m_known << w;
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(20);
        m_elapsed.start();
        next();
    }

    bool done = false;
    QString failure;

private:
    void next() {
        // the window the step opened has gone again by itself: wait on for the next one
        if (m_windows.size() > 1 && (!m_windows.last() || !m_windows.last()->isVisible())) {
            m_windows.removeLast();
            --m_step;
            m_waiting = true;
            return;
        }
        if (m_step == m_steps.size()) {
            m_check(m_windows.last());
            finish();
            return;
        }
        const QString step = m_steps.at(m_step);
        // "Reiter:<title>" shows a tab of the newest window; no window opens
        if (step.startsWith(QLatin1String("Reiter:"))) {
            if (!showTab(m_windows.last(), step.mid(7))) {
                failure = QStringLiteral("no tab \"%1\"").arg(step.mid(7));
                finish();
                return;
            }
            ++m_step;
            QTimer::singleShot(150, this, [this] { next(); });
            return;
        }
        QObject* target = findStep(m_windows, step);
        if (!target) {
            failure = QStringLiteral("nothing named \"%1\"").arg(step);
            finish();
            return;
        }
        m_waiting = true;
        m_elapsed.restart();
        if (auto* a = qobject_cast<QAction*>(target))
            QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(static_cast<QAbstractButton*>(target), &QAbstractButton::click,
                                      Qt::QueuedConnection);
    }

    void tick() {
        if (done || !m_waiting)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!isWindowOfInterest(w) || m_known.contains(w) || isPassing(w))
                continue;
            m_known << w;
            m_windows << w;
            m_waiting = false;
            ++m_step;
            // the window's first events (layout, model reads) before it is looked at
            QTimer::singleShot(150, this, [this] { next(); });
            return;
        }
        if (m_elapsed.elapsed() > 8000) {
            failure = QStringLiteral("\"%1\" opened no window").arg(m_steps.at(m_step));
            finish();
        }
    }

    void finish() {
        done = true;
        m_timer.stop();
        // newest first; a closed modal window ends its loop, the next one is closed after it
        for (qsizetype i = m_windows.size() - 1; i >= 1; --i) {
            QPointer<QWidget> w = m_windows.at(i);
            if (w && w->isVisible())
                QTimer::singleShot(int(m_windows.size() - i) * 30, w.data(), [w] {
                    if (w)
                        w->close();
                });
        }
    }

    QStringList m_steps;
    std::function<void(QWidget*)> m_check;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_known;
    qsizetype m_step = 0;
    bool m_waiting = false;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

// What is wrong with the window as shown: a list of findings, empty when it reads well.
QStringList findingsOf(QWidget* w) {
    QStringList found;
    const QRect available = w->screen()->availableGeometry();
    const QMargins frame = ui::assumedFrame();
    // a maximized window's frame lies within the area the window manager gives it; offscreen
    // there is no window manager, its title bar is assumed
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    const QRect outer = w->isMaximized() ? w->geometry()
                        : offscreen      ? w->geometry().marginsAdded(frame)
                                         : w->frameGeometry();
    if (!available.contains(outer))
        found << QStringLiteral("window %1x%2 at %3,%4 (with its frame) outside %5x%6")
                     .arg(w->width())
                     .arg(w->height())
                     .arg(outer.x())
                     .arg(outer.y())
                     .arg(available.width())
                     .arg(available.height());
    const QSize minimum = w->minimumSize().expandedTo(w->minimumSizeHint()).grownBy(frame);
    if (minimum.width() > available.width() || minimum.height() > available.height())
        found << QStringLiteral("smallest size %1x%2 (with its frame) larger than the screen")
                     .arg(minimum.width())
                     .arg(minimum.height());
    for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible())
            continue;
        QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(view))
            header = t->horizontalHeader();
        else if (auto* t = qobject_cast<QTreeView*>(view))
            header = t->header();
        if (!header || header->isHidden() || !view->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // the caption of a selected column is drawn in bold
        QFont boldFont = header->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
            const QString where = view->objectName() + QLatin1Char('/') + caption;
            if (ui::showsColumnName(view->model(), c))
                found << QStringLiteral("column name as caption: ") + where;
            const int needed = bold.horizontalAdvance(caption) + 2 * margin;
            if (header->sectionSize(c) < needed)
                found << QStringLiteral("caption cut: %1 (%2 of %3 px)")
                             .arg(where)
                             .arg(header->sectionSize(c))
                             .arg(needed);
        }
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && kEnglish.contains(plain(b->text())))
            found << QStringLiteral("English button: ") + b->text();
    for (QAction* a : w->findChildren<QAction*>())
        if (kEnglish.contains(plain(a->text())) || kEnglish.contains(plain(a->toolTip())))
            found << QStringLiteral("English tool: ") + a->text() + QLatin1Char('/') + a->toolTip();
    return found;
}

void savePicture(QWidget* w, const QString& row) {
    const QString folder = qEnvironmentVariable("TOLVEX_BILDSCHIRMFOTOS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // on a real display the whole screen, with the window manager's frame; offscreen the window
    const QPixmap picture = QGuiApplication::platformName() == QLatin1String("offscreen")
                                ? w->grab()
                                : w->screen()->grabWindow(0);
    picture.save(QDir(folder).filePath(row + QStringLiteral(".png")));
}

} // namespace

class TestAlleFenster : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    std::unique_ptr<ui::HauptFormular> m_main;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!ui::loadQtTranslations().isEmpty(), "Qt's German translations are not installed");
        ui::installWindowFitting();
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openCustomerSession();
        for (const char* right :
             {"RIGHTS", "WEWA_BUCHEN", "EK_ZEIGEN", "STATISTIK_ZEIGEN", "BILD_ZEIGEN", "DOKUMENT_ZEIGEN",
              "MEMO_ZEIGEN", "BESTELLWESEN_ZEIGEN", "KUNDEN_ZEIGEN", "SERCHARGE_ZEIGEN"})
            m_session->rights().setValue(QLatin1String(right), QStringLiteral("J"));
        m_main = std::make_unique<ui::HauptFormular>(*m_session);
        m_main->resize(1280, 800); // as the program does before it maximizes
        m_main->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void cleanupTestCase() {
        m_main.reset();
        m_session.reset();
        m_inst.reset();
    }

    // One row per window: the steps that open it from the main window (object names or texts of
    // actions and buttons, each in the window the step before opened).
    void window_data() {
        QTest::addColumn<QStringList>("steps");
        const auto row = [](const char* name, QStringList steps) { QTest::newRow(name) << steps; };
        row("hauptformular", {});
        row("tabellesuchen", {"Reiter:Tabelle/Suchen"});
        row("wareneingang", {"Reiter:Wareneingang"});
        row("warenausgang", {"Reiter:Warenausgang"});
        row("warenumbuchung", {"Reiter:Warenumbuchung"});
        row("lieferantenpool", {"Reiter:Lieferantenpool"});
        row("vorgabewerte", {"Reiter:Vorgabewerte"});
        row("statistik", {"Reiter:Statistik"});
        row("buchungsvorlagen", {"Reiter:Wareneingang", "Buch.vorlage"});
        row("warenbewegungen", {"SpeedBtnWarenbewegungen"});
        row("seriennummern", {"ActionSerienChargen"});
        row("lagerorte", {"ActionStammdatenLagerorte"});
        row("lagerortgenerator", {"ActionStammdatenLagerorte", "Lager Definition"});
        row("lagerortetabelle", {"ActionStammdatenLagerorte", "Reiter:Tabellarisch"});
        row("lagerorteartikel", {"ActionStammdatenLagerorte", "Reiter:Zugeordnete Artikel"});
        row("lagerortebewegungen", {"ActionStammdatenLagerorte", "Reiter:Warenbewegungen"});
        row("lagerortegrafik", {"ActionStammdatenLagerorte", "Grafik"});
        row("lieferanten", {"ActionStammdatenLieferanten"});
        row("kunden", {"ActionStammdatenKunden"});
        row("kundeneinstellungen", {"ActionStammdatenKunden", "ActionKundenEinstellungen"});
        row("kundentabelle", {"ActionStammdatenKunden", "Reiter:Tabelle/Suchen"});
        row("kundenwarenausgaenge", {"ActionStammdatenKunden", "Reiter:Warenausgänge"});
        row("auftraege", {"ActionStammdatenKunden", "Reiter:Aufträge"});
        row("auftrag", {"ActionStammdatenKunden", "Reiter:Aufträge", "BtnAuftragNeu"});
        row("offeneposten", {"ActionStammdatenKunden", "Reiter:Aufträge", "BtnOffenePosten"});
        row("bestellungen", {"Alle Bestellungen"});
        row("bestellwesen", {"SpeedBtnBestellwesen"});
        row("inventur", {"ActionInventur"});
        row("stuecklisten", {"ActionStuecklistenverwaltung"});
        row("scannerimport", {"ActionDatenimportScanner"});
        row("warenausgangsliste", {"SpeedBtnWaListe"});
        row("wareneingangsliste", {"SpeedBtnWeListe"});
        row("einstellungen", {"ActionEinstellungen"});
        row("datenbankpruefen", {"ActionDatenbankPruefen"});
        row("datenexport", {"ActionDatenexport"});
        row("reportsteuerung", {"ActionReport"});
        row("druckvorschau", {"ActionReport", "BtnVorschau"});
        row("erstesschritte", {"ActionErsteSchritte"});
        row("kalender", {"ActionKalender"});
        row("info", {"ActionInfo"});
        row("tabellarischeartikelwahl", {"ActionTabellarischeArtikelwahl"});
        row("frage", {"ActionBeenden"});
    }
    void window() {
        QFETCH(QStringList, steps);
        QStringList findings;
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // each row starts on the article page
        for (const char* tabs : {"PageControlMain", "PageControlStammdaten"})
            m_main->findChild<QTabWidget*>(QLatin1String(tabs))->setCurrentIndex(0);
        Walk walk(m_main.get(), steps, [&](QWidget* w) {
            findings = findingsOf(w);
            savePicture(w, name);
        });
        QTRY_VERIFY_WITH_TIMEOUT(walk.done, 30000);
        QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
        // every window of the row closed again before the next row
        QTRY_VERIFY(!QApplication::activeModalWidget());
        const auto othersOpen = [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != m_main.get() && isWindowOfInterest(w))
                    return true;
            return false;
        };
        QTRY_VERIFY(!othersOpen());
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QStringLiteral("\n"))));
    }
};

int main(int argc, char* argv[]) {
    // Offscreen the screen is 1366 x 728: a screen of 1366 x 768 less its task bar.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TOLVEX_SCREEN_CONFIG);
    QApplication app(argc, argv);
    TestAlleFenster t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_allefenster.moc"
