/*
 * Holds the fixed catalogue of the report module and the helpers around it. It has the choices of
 * the report control window, the export and designer menus, the SQL text that feeds the reports,
 * and the option map for an export. It also finds the folder of the report projects and builds the
 * variables and per-line fields that fill a report scope from database rows. The functions keep no
 * shared state. allProjectFiles is the one that ties the others together: it gathers the project
 * names of every choice list, plus the grouped export variant that exportProject derives, into one
 * list without duplicates. The two line-field hooks each prepare one query, keep it inside the
 * returned closure and run it once for every report line.
 */
#include "catalogue.h"

#include "db/names.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tolvex::reports {

namespace {

// Only for plain ASCII literals such as table, column and file names. QLatin1String reads each
// byte as one character, so the UTF-8 bytes of an umlaut would turn into two wrong characters.
QString L(const char* s) {
    return QLatin1String(s);
}

// Used for captions that may contain umlauts ("Artikelübersicht", "Wareneingänge"). These must be
// decoded as UTF-8.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// ------------------------------------------------------------------ report control window

QList<SteuerungChoice> steuerungChoices() {
    using D = SteuerungData;
    using T = ProjectType;
    // Entries appear in the order they are listed here. Only Artikel-Lagerorte and
    // Artikel-Lieferanten fill the last two values; the others leave them empty. "ETIKETT1.lbl"
    // and "Etikett1.lbl" differ only in case, so allProjectFiles, which compares without case,
    // keeps just the first spelling.
    return {
        {U("Artikelübersicht"), U("Artikelübersicht"), L("ART_UEBN.lst"), T::List, D::ArticleList, {}, {}},
        {U("Artikel-Lagerorte"),
         {},
         L("Art_Lag.lst"),
         T::List,
         D::ArticleLocations,
         L("ART_LAG.lst"),
         U("Artikel/Lagerorte")},
        {U("Artikel-Lieferanten"),
         {},
         L("Art_Lief.lst"),
         T::List,
         D::ArticleSuppliers,
         L("ART_LIEF.lst"),
         U("Artikel/Lieferanten")},
        {U("Artikel-Warenwert"), U("Artikel/Warenwert"), L("Art_Kost.lst"), T::List, D::ArticleList, {}, {}},
        {U("Artikel-Datenblatt"),
         U("Artikel-Datenblatt"),
         L("Datblatt.crd"),
         T::Card,
         D::ArticleList,
         {},
         {}},
        {U("Lager(orte)übersicht"), U("Lagerorte"), L("Lager.lst"), T::List, D::Locations, {}, {}},
        {U("Lagerorte mit Artikelbest."),
         U("Lagerorte/Artikel"),
         L("LagArt.lst"),
         T::List,
         D::LocationsWithArticles,
         {},
         {}},
        {U("Lieferantenübersicht"), U("Lieferanten"), L("Liefer.lst"), T::List, D::Suppliers, {}, {}},
        {U("Bestellvorschlagsliste"),
         U("Bestellvorschläge"),
         L("Bestellv.lst"),
         T::List,
         D::ArticleList,
         {},
         {}},
        {U("Etiketten/alle Artikel"), U("Etiketten"), L("ETIKETT1.lbl"), T::Label, D::ArticleList, {}, {}},
        {U("Etiketten/akt. Artikel"), {}, L("Etikett1.lbl"), T::Label, D::CurrentArticleLabels, {}, {}},
        {U("Etiketten/Lagerorte"), U("Etiketten"), L("ETIKETT3.lbl"), T::Label, D::LocationLabels, {}, {}},
    };
}

// Sorts the location master by store, then by location within the store.
QString locationMasterStatement() {
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2, %3")
        .arg(L(db::tbl::Lager), L(db::col::LAGER), L(db::col::LAGERORT));
}

QString locationsWithArticlesStatement() {
    // o is the location/stock table (Lagerorte) and s is the article master (Stammdaten). Every
    // column is qualified with its table, because both tables have ARTIKELNUMMER.
    const QString o = L(db::tbl::Lagerorte), s = L(db::tbl::Stammdaten);
    QStringList cols;
    // The article number and the stock come from the location row, not from the master row.
    for (const char* c : {db::col::ARTIKELNUMMER, db::col::LAGERORTBESTAND})
        cols << o + QLatin1Char('.') + L(c);
    for (const char* c :
         {db::col::ARTIKELBEZEICHNUNG1, db::col::ARTIKELBEZEICHNUNG2, db::col::ARTIKELBEZEICHNUNG3,
          db::col::GRUPPE, db::col::EK_EURO, db::col::VK_EURO, db::col::VERPACKUNGSEINHEIT})
        cols << s + QLatin1Char('.') + L(c);
    // Store, location, description and the blocked flag also come from the location row, so they
    // come after the master columns in the select list.
    for (const char* c :
         {db::col::LAGER, db::col::LAGERORT, db::col::LAGERORTBESCHREIBUNG, db::col::GESPERRT})
        cols << o + QLatin1Char('.') + L(c);
    // The inner JOIN drops location rows that have no master row for their article. The ORDER BY
    // uses only columns of the location table: store, then location, then article number.
    return QStringLiteral("SELECT %1 FROM %2 JOIN %3 ON %3.%4 = %2.%4 ORDER BY %2.%5,%2.%6,%2.%4")
        .arg(cols.join(QStringLiteral(", ")), o, s, L(db::col::ARTIKELNUMMER), L(db::col::LAGER),
             L(db::col::LAGERORT));
}

// Sorts by supplier number first; NAME1 only decides between rows with the same number.
QString supplierListStatement() {
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2, %3")
        .arg(L(db::tbl::Lieferanten), L(db::col::LIEFERANTENNUMMER), L(db::col::NAME1));
}

// :P1 is left for the caller to bind with the article number. Each location of that one article is
// listed by store and location.
QString articleLocationsDetailStatement() {
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :P1 ORDER BY %3, %4")
        .arg(L(db::tbl::Lagerorte), L(db::col::ARTIKELNUMMER), L(db::col::LAGER), L(db::col::LAGERORT));
}

// The join matches on both number and NAME1. A ZugLiefer row whose NAME1 no longer equals the
// supplier's NAME1 therefore does not show up. Rows are ordered by the ZugLiefer price.
QString articleSuppliersDetailStatement() {
    const QString l = L(db::tbl::Lieferanten), z = L(db::tbl::ZugLiefer);
    return QStringLiteral(
               "SELECT * FROM %1 JOIN %2 ON %2.%3 = %1.%3 and %2.%4 = %1.%4 WHERE %2.%5 = :P1 ORDER BY %2.%6")
        .arg(l, z, L(db::col::LIEFERANTENNUMMER), L(db::col::NAME1), L(db::col::ARTIKELNUMMER),
             L(db::col::PREIS));
}

// Returns a filter text with the article number put in directly, not bound as a parameter.
QString currentArticleFilter(const QString& articleNumber) {
    QString quoted = articleNumber;
    // Doubles each single quote so the value stays inside the SQL string literal. For example, A'1
    // becomes (Artikelnummer =  'A''1').
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("(Artikelnummer =  '") + quoted + QStringLiteral("')");
}

// ------------------------------------------------------------------ data export

QList<ExportFormatChoice> exportFormats() {
    // The last value is true for exactly XLS, TXT and XML. These are the three exporters for which
    // exportProject swaps in the "Gr." project.
    return {
        {U("Adobe Reader  (pdf)"), L("PDF"), L("export.pdf"), L("*.PDF"), false},
        {U("Microsoft Excel (xlsx)"), L("XLS"), L("export.xlsx"), L("*.XLSX"), true},
        {U("HTML"), L("HTML"), L("export.htm"), L("*.HTM"), false},
        {U("MHTML"), L("MHTML"), L("export.mht"), L("*.MHT"), false},
        {U("Rich Text Format (rtf)"), L("RTF"), L("export.rtf"), L("*.RTF"), false},
        {U("Text (csv,txt)"), L("TXT"), L("export.csv"), L("*.CSV"), true},
        {U("XML"), L("XML"), L("export.xml"), L("*.XML"), true},
    };
}

QList<ExportDataChoice> exportDataChoices() {
    using C = ConnectionRole;
    // One template for the three-column sort. Each of its four uses fills in a table and the three
    // columns it is ordered by: article, then date, then time for the goods journals.
    const QString journalOrder = QStringLiteral("SELECT * FROM %1 ORDER BY %2, %3, %4");
    // The first three choices leave the statement empty. The others carry a full SELECT with its
    // ORDER BY.
    return {
        {U("Lagerorte-Stammdaten"), L("ExportLagerorte.lst"), C::Lager, {}},
        {U("Lieferanten-Stammdaten"), L("ExportLieferanten.lst"), C::Lager, {}},
        {U("Artikel-Stammdaten"), L("ExportStammLis.lst"), C::Lager, {}},
        {U("Artikel-Lagerorte"), L("ExportZugLagerorte.lst"), C::Lager,
         journalOrder.arg(L(db::tbl::Lagerorte), L(db::col::ARTIKELNUMMER), L(db::col::LAGER),
                          L(db::col::LAGERORT))},
        {U("Artikel-Lieferanten"), L("ExportZugLieferanten.lst"), C::Lager,
         QStringLiteral("SELECT * FROM %1 JOIN %2 ON %2.%3 = %1.%3 and %2.%4 = %1.%4 ORDER BY %2.%5")
             .arg(L(db::tbl::Lieferanten), L(db::tbl::ZugLiefer), L(db::col::LIEFERANTENNUMMER),
                  L(db::col::NAME1), L(db::col::ARTIKELNUMMER))},
        {U("Wareneingänge"), L("ExportWE.lst"), C::Lager,
         journalOrder.arg(L(db::tbl::Eingang), L(db::col::ARTIKELNUMMER), L(db::col::LIEFERDATUM),
                          L(db::col::UHRZEIT))},
        {U("Warenausgänge"), L("ExportWA.lst"), C::Lager,
         journalOrder.arg(L(db::tbl::Ausgang), L(db::col::ARTIKELNUMMER), L(db::col::LIEFERDATUM),
                          L(db::col::UHRZEIT))},
        {U("Warenumbuchungen"), L("ExportUM.lst"), C::Lager,
         journalOrder.arg(L(db::tbl::Umbuch), L(db::col::ARTIKELNUMMER), L(db::col::UMBUCHDATUM),
                          L(db::col::UHRZEIT))},
    };
}

QList<ExportDataChoice> customerExportDataChoices() {
    using C = ConnectionRole;
    // The customer exports run on the Kunde or KundeLager connection role and carry no statement.
    return {
        {U("Kundenstammdaten"), L("ExportKunden.lst"), C::Kunde, {}},
        {U("Kundenwarenausgänge"), L("ExportKundenWA.lst"), C::KundeLager, {}},
        {U("Aufträge"), L("ExportAuf.lst"), C::KundeLager, {}},
        {U("Offene Posten"), L("ExportOP.lst"), C::KundeLager, {}},
    };
}

QString exportProject(const QString& layoutProject, const QString& exporter) {
    // Trimmed and upper-cased first, so " xls" and "Xls" both count as XLS.
    const QString e = exporter.trimmed().toUpper();
    if (e != QLatin1String("XLS") && e != QLatin1String("TXT") && e != QLatin1String("XML"))
        return layoutProject;
    // Builds the grouped project name by putting "Gr." between the base name and the suffix. For
    // example, ExportWE.lst gives completeBaseName "ExportWE" + "Gr." + suffix "lst" =
    // ExportWEGr.lst. All other exporters keep the layout project as it is.
    const QFileInfo info(layoutProject);
    return info.completeBaseName() + QStringLiteral("Gr.") + info.suffix();
}

ExportOptions exportOptions(const QString& filePath, const QString& exporter, bool showResult,
                            const QString& worksheetName, bool warehouseWindow) {
    const QFileInfo info(filePath);
    ExportOptions o;
    // absolutePath resolves a relative file against the current directory and returns the folder
    // without a trailing slash. The only exception is a root such as "/", which already ends in
    // one.
    QString folder = info.absolutePath();
    // Only the warehouse window adds the trailing slash. For example, /out/a.csv gives Export.Path
    // "/out/" there, and "/out" from any other caller.
    if (warehouseWindow && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    o.insert(QStringLiteral("Export.Path"), folder);
    o.insert(QStringLiteral("Export.File"), info.fileName());
    // Every export gets the quiet flag; ShowResult is "1" or "0" as asked.
    o.insert(QStringLiteral("Export.Quiet"), QStringLiteral("1"));
    o.insert(QStringLiteral("Export.ShowResult"), showResult ? QStringLiteral("1") : QStringLiteral("0"));
    // Only the TXT exporter gets these three options: skip two header and footer lines, and write
    // ANSI text with code page 1252. The comparison ignores case.
    if (exporter.compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0) {
        o.insert(QStringLiteral("TXT.IgnoreHeaderFooterLines"), QStringLiteral("2"));
        o.insert(QStringLiteral("TXT.Charset"), QStringLiteral("ANSI"));
        o.insert(QStringLiteral("TXT.CodePage"), QStringLiteral("1252"));
    }
    // A worksheet name is passed on only from the warehouse window, and only when it is not empty.
    // Other callers never set it.
    if (warehouseWindow && !worksheetName.isEmpty())
        o.insert(QStringLiteral("XLS.WorksheetName"), worksheetName);
    return o;
}

// ------------------------------------------------------------------ designer lists

QList<DesignerChoice> mainDesignerChoices() {
    // Each entry is a menu caption and its project file, in menu order.
    return {
        {U("Artikelhaltbarkeit"), L("ART_HALTBAR.lst")},
        {U("Bestellwesen/Bestellungen"), L("Bestell.lst")},
        {U("Einzelwarenausgang"), L("EinzelWa.crd")},
        {U("Einzelwarenausgang/Ser.Chargennr."), L("EinzelWaSer.lst")},
        {U("Einzelwareneingang"), L("EinzelWe.crd")},
        {U("Einzelwareneingang/Ser.Chargennr."), L("EinzelWeSer.lst")},
        {U("Einzelwarenumbuchung"), L("EinzelWu.crd")},
        {U("Inventur/Inventur Zählliste"), L("Inv_Zae.lst")},
        {U("Inventur/Inventurtabelle"), L("Inventur.lst")},
        {U("Inventur/Inventutabelle(Differenzreport)"), L("Inv_Dif.lst")},
        {U("Lager/Lagerorte-Artikel"), L("Lag_Art.lst")},
        {U("Lieferanten/Lieferanten-Artikel"), L("Lief_Art.lst")},
        {U("Lieferanten/Lieferungen d. Lieferanten"), L("LiefLief.lst")},
        {U("Sachbearbeiter"), L("Sachbearbeiter.lst")},
        {U("Serien-/Chargennummern/aktuelle"), L("SerChargeNeu.lst")},
        {U("Serien-/Chargennummern/ausgebuchte"), L("SerChargeAlt.lst")},
        {U("Serien-/Chargennummernhaltbarkeit"), L("SerChargeHaltbar.lst")},
        {U("Serien-/Chargennummern Etiketten"), L("EtikettS.lbl")},
        {U("Warenbew./Warenausgang"), L("Warenag.lst")},
        {U("Warenbew./Warenausgang: gruppiert nach Bemerkung1"), L("WarenagS.lst")},
        {U("Warenbew./Warenausgang: Artikel -> Welche Kunden"), L("WarenagKd.lst")},
        {U("Warenbew./Wareneingang"), L("Wareneg.lst")},
        {U("Warenbew./Wareneingang: gruppiert nach Bemerkung1"), L("WarenegS.lst")},
        {U("Warenbew./Wareneingang: gruppiert nach Lieferanten"), L("WarenegL.lst")},
        {U("Warenbew./Warenumbuchung"), L("Warenub.lst")},
        {U("Warenbew./Warenbewegungen"), L("Warbew.lst")},
        {U("Warenbew./Datenimport-Scanner"), L("WaWeImport.lst")},
        {U("Warenbew./Warenausgang/Liste"), L("WaListe.lst")},
        {U("Warenbew./Wareneingang/Liste"), L("WeListe.lst")},
    };
}

// Fixed customer entries first, then the typed families. That makes 10 fixed + 12 typed + 2
// statistics + 3 order lists + 4 dunning levels + 3 open-item lists = 34 entries.
QList<DesignerChoice> customerDesignerChoices() {
    QList<DesignerChoice> out = {
        {U("Kunden-Warenausgang/Liste"), L("KdWarenag.lst")},
        {U("Kunden-Warenausgang/Artikel"), L("KdArtikel.lst")},
        {U("Kunden-Warenausgang/Lieferschein"), L("KdLiefer.lst")},
        {U("Kunden-Warenausgang/Rechnung"), L("KdRech.lst")},
        {U("Kunden-Warenbewegungen/Wareneingänge-Liste"), L("KdWarbewEg.lst")},
        {U("Kunden-Warenbewegungen/Warenausgänge-Liste"), L("KdWarbewAg.lst")},
        {U("Kunden-Liste"), L("KdListe.lst")},
        {U("Kunden-Datenblatt"), L("KdCard.crd")},
        {U("Kunden-Liste m. Barcode"), L("KdListeBarcode.lst")},
        {U("Kunden-Etikett(en)"), L("KdEtikett1.lbl")},
    };
    // Caption and project both carry %1, which is filled with the type number. For example,
    // "AufAngb%1.lst" gives AufAngb1.lst, AufAngb2.lst and AufAngb3.lst.
    const struct {
        const char* caption;
        const char* project;
    } typed[] = {
        {"Auftrag-Angebot - Typ%1", "AufAngb%1.lst"},
        {"Auftrag-Auftragsbestätigung - Typ%1", "AufBest%1.lst"},
        {"Auftrag-Lieferschein - Typ%1", "AufLief%1.lst"},
        {"Auftrag-Rechnung - Typ%1", "AufRech%1.lst"},
    };
    // The inner loop runs over the number, so all three types of one document come together:
    // Angebot 1–3, then Bestätigung 1–3, and so on.
    for (const auto& t : typed)
        for (int n = 1; n <= 3; ++n)
            out.append({U(t.caption).arg(n), U(t.project).arg(n)});
    out.append({U("Auftrag-Umsatz-Statistik"), L("AufStat1.lst")});
    out.append({U("Auftrag-Zahlungs-Statistik"), L("AufStat2.lst")});
    for (int n = 1; n <= 3; ++n)
        out.append({U("Auftragsliste - Typ%1").arg(n), U("AufList%1.lst").arg(n)});
    // Dunning runs to four levels, while the other families have three types.
    for (int n = 1; n <= 4; ++n)
        out.append({U("Offene Posten-Mahnung/Stufe%1").arg(n), U("OPMahn%1.lst").arg(n)});
    for (int n = 1; n <= 3; ++n)
        out.append({U("OP-Liste - Typ%1").arg(n), U("OPListe%1.lst").arg(n)});
    return out;
}

QString projectFolderOf(const QString& programFolder) {
    // An empty program folder falls back to the process's current directory.
    const QDir program(programFolder.isEmpty() ? QDir::currentPath() : programFolder);
    // A "reports" subfolder of the program folder comes first.
    if (QFileInfo(program.filePath(QStringLiteral("reports"))).isDir())
        return program.filePath(QStringLiteral("reports"));
#ifdef TOLVEX_REPORTS_DIR
    // Next comes the folder built in at compile time, used only when the macro is defined and that
    // folder exists.
    if (QFileInfo(QStringLiteral(TOLVEX_REPORTS_DIR)).isDir())
        return QStringLiteral(TOLVEX_REPORTS_DIR);
#endif
    // Otherwise the projects are looked for in the program folder itself.
    return program.absolutePath();
}

QStringList allProjectFiles() {
    QStringList out;
    // Skips empty names and keeps only the first spelling of names that differ just by case. The
    // order of first appearance is kept.
    auto add = [&out](const QString& name) {
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out.append(name);
    };
    for (const SteuerungChoice& c : steuerungChoices())
        add(c.project);
    for (const DesignerChoice& c : mainDesignerChoices() + customerDesignerChoices())
        add(c.project);
    // The XLS variant is added next to each export project. TXT and XML map to the same "Gr."
    // name, so this one call covers all three grouped exporters.
    for (const ExportDataChoice& c : exportDataChoices() + customerExportDataChoices()) {
        add(c.project);
        add(exportProject(c.project, QStringLiteral("XLS")));
    }
    // Projects opened from other places. Several of them (Bestellv.lst, Lager.lst, LagArt.lst,
    // Liefer.lst, EinzelWe.crd, EinzelWa.crd) are already in the lists above and are dropped as
    // duplicates.
    for (const char* p : {"Bestellv.lst", "AufPick1.lst", "EinzelWe.crd", "EinzelWa.crd", "Lager.lst",
                          "LagArt.lst", "Lag_FreiK.lst", "Lag_FreiL.lst", "Lag_Gesperrt.lst", "LagerWE.lst",
                          "LagerWA.lst", "LagerWUE.lst", "LagerWUA.lst", "Stcklst.lst", "Liefer.lst"})
        add(L(p));
    return out;
}

// ------------------------------------------------------------------ variables

Variables companyVariables(const QSqlDatabase& lager) {
    Variables out;
    QSqlQuery q(lager);
    q.setForwardOnly(true);
    // columns and names are matched by index: value i of the query becomes variable names[i]. The
    // two lists must stay the same length and in the same order.
    const QStringList columns = {L(db::col::FIRMA_NAME1), L(db::col::FIRMA_NAME2),   L(db::col::FIRMA_NAME3),
                                 L(db::col::FIRMA_NAME4), L(db::col::FIRMA_STRASSE), L(db::col::FIRMA_PLZ),
                                 L(db::col::FIRMA_ORT),   L(db::col::FIRMA_LAND)};
    const QStringList names = {L("FirmaName1"),   L("FirmaName2"), L("FirmaName3"), L("FirmaName4"),
                               L("FirmaStrasse"), L("FirmaPlz"),   L("FirmaOrt"),   L("FirmaLand")};
    // Only the first row of ALSYSTEM is read. If the query fails or there is no row, the result is
    // an empty list, not eight empty variables.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2")
                    .arg(columns.join(QStringLiteral(", ")), L(db::tbl::ALSYSTEM))) ||
        !q.next())
        return out;
    for (int i = 0; i < names.size(); ++i)
        out.append({names[i], q.value(i).toString()});
    return out;
}

// Each field of the record becomes one variable named prefix + field name, in record order, with
// its value kept as a QVariant.
Variables recordVariables(const QSqlRecord& record, const QString& prefix) {
    Variables out;
    for (int i = 0; i < record.count(); ++i)
        out.append({prefix + record.fieldName(i), record.value(i)});
    return out;
}

// The customer's fields, followed by the two VAT rates as integers and the all-customers flag as
// the text "1" or "0".
Variables customerListVariables(const QSqlRecord& customer, int mwstNormal, int mwstErmaessigt,
                                bool allCustomers) {
    Variables out = recordVariables(customer);
    out.append({QStringLiteral("MWST_NORMAL"), mwstNormal});
    out.append({QStringLiteral("MWST_ERMAESSIGT"), mwstErmaessigt});
    out.append({QStringLiteral("F_ALLE_KUNDEN"), allCustomers ? QStringLiteral("1") : QStringLiteral("0")});
    return out;
}

Variables openItemVariables(const QSqlRecord& customer, const QSqlRecord& openItem) {
    // Customer variables come first, then the open item's with the prefix "OP_". For example, an
    // open-item field X becomes OP_X, so it cannot collide with a customer field X.
    return recordVariables(customer) + recordVariables(openItem, QStringLiteral("OP_"));
}

Variables bomVariables(const QSqlDatabase& lager, const QString& finishedArticle,
                       const QString& neededQuantity) {
    // Index-aligned with names below: columns[i] is read into names[i].
    const QStringList columns = {L(db::col::ARTIKELNUMMER),
                                 L(db::col::ARTIKELBEZEICHNUNG1),
                                 L(db::col::ARTIKELBEZEICHNUNG2),
                                 L(db::col::ARTIKELBEZEICHNUNG3),
                                 L(db::col::GRUPPE),
                                 L(db::col::MENGENEINHEIT),
                                 L(db::col::EK_EURO),
                                 L(db::col::VK_EURO),
                                 L(db::col::EK_2W),
                                 L(db::col::VK_2W),
                                 L(db::col::LAGERBESTAND),
                                 L(db::col::VERPACKUNGSEINHEIT),
                                 L(db::col::LETZTER_WE),
                                 L(db::col::FREIFELD1),
                                 L(db::col::FREIFELD2)};
    const QStringList names = {L("F_Artikelnummer"),
                               L("F_Artikelbezeichnung1"),
                               L("F_Artikelbezeichnung2"),
                               L("F_Artikelbezeichnung3"),
                               L("F_Gruppe"),
                               L("F_Mengeneinheit"),
                               L("F_EKEuro"),
                               L("F_VKEuro"),
                               L("F_EK2W"),
                               L("F_VK2W"),
                               L("F_Lagerbestand"),
                               L("F_Verpackungseinheit"),
                               L("F_LetzterWE"),
                               L("F_Freifeld1"),
                               L("F_Freifeld2")};
    Variables out;
    QSqlQuery q(lager);
    q.setForwardOnly(true);
    // The comma expression binds :P1 and then runs exec. The && chain stops early, so a failed
    // prepare skips both. found is true only when a master row for the finished article was read.
    const bool found = q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE :P1 = %3")
                                     .arg(columns.join(QStringLiteral(", ")), L(db::tbl::Stammdaten),
                                          L(db::col::ARTIKELNUMMER))) &&
                       (q.bindValue(QStringLiteral(":P1"), finishedArticle), q.exec()) && q.next();
    // Without a found row, F_Artikelnummer is "Ohne" and the other fourteen variables are empty
    // strings. The list always has the same fifteen names either way.
    for (int i = 0; i < names.size(); ++i) {
        if (found)
            out.append({names[i], q.value(i)});
        else
            out.append({names[i], i == 0 ? QVariant(QStringLiteral("Ohne")) : QVariant(QString())});
    }
    // The needed quantity is always appended last, as the text the caller gave.
    out.append({L("F_BenoetigteMenge"), neededQuantity});
    return out;
}

JobHooks::LineFields bomLineFields(const QSqlDatabase& lager) {
    // The query is prepared once and shared through a shared_ptr. Every copy of the returned hook
    // uses the same query, and the query lives as long as the last copy.
    auto query = std::make_shared<QSqlQuery>(lager);
    query->prepare(
        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE (:P1 = %1) and (:P2 = %2) and (:P3 = %3)")
            .arg(L(db::col::ARTIKELNUMMER), L(db::col::LAGER), L(db::col::LAGERORT),
                 L(db::col::LAGERORTBESTAND), L(db::tbl::Lagerorte)));
    // Runs for each report line. It reads the component's article, store and location from that
    // line and looks up the stock of that one location.
    return [query](Scope& scope, const RowSource& row) {
        query->bindValue(QStringLiteral(":P1"), row.value(row.indexOf(L(db::col::KOMP_ARTNUMMER))));
        query->bindValue(QStringLiteral(":P2"), row.value(row.indexOf(L(db::col::KOMP_LAGER))));
        query->bindValue(QStringLiteral(":P3"), row.value(row.indexOf(L(db::col::KOMP_LAGERORT))));
        // Stock stays 0.0 when the query fails or finds no row. Otherwise it is value(3), the
        // fourth selected column, LAGERORTBESTAND.
        QVariant stock = 0.0;
        if (query->exec() && query->next())
            stock = query->value(3);
        // Releases the result before the next line's exec, so the shared query can be run again
        // for every row.
        query->finish();
        scope.defineField(QStringLiteral("@Art_Lagerortbestand"), stock);
    };
}

JobHooks::LineFields issueCustomerLineFields(const QSqlDatabase& customers) {
    // Same pattern as bomLineFields: one prepared query kept in the closure and run once per line.
    auto query = std::make_shared<QSqlQuery>(customers);
    const QStringList columns = {L(db::col::NAME),      L(db::col::NAME2),     L(db::col::NAME3),
                                 L(db::col::PLZ),       L(db::col::ORT),       L(db::col::STRASSE),
                                 L(db::col::FREIFELD1), L(db::col::FREIFELD2), L(db::col::FREIFELD3)};
    query->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE :P1 = %3")
                       .arg(columns.join(QStringLiteral(", ")), L(db::tbl::Kunden), L(db::col::KDNR)));
    return [query](Scope& scope, const RowSource& row) {
        const QStringList fields = {L("@Kundenname"), L("@Kundenname2"), L("@Kundenname3"),
                                    L("@Plz"),        L("@Ort"),         L("@Strasse"),
                                    L("@Freifeld1"),  L("@Freifeld2"),   L("@Freifeld3")};
        // read by the columns NAME, NAME2, NAME3, PLZ, ORT, STRASSE, FREIFELD1..3
        query->bindValue(QStringLiteral(":P1"), row.value(row.indexOf(L(db::col::KUNDENNUMMER))).toString());
        const bool found = query->exec() && query->next();
        // Each of the nine fields is defined on every line. Without a customer, @Kundenname is
        // "Ohne Kundenzuordnung" and the other eight are empty strings, so no value is left over
        // from an earlier line.
        for (int i = 0; i < fields.size(); ++i) {
            if (found)
                scope.defineField(fields[i], query->value(i).toString());
            else
                scope.defineField(fields[i], i == 0 ? QStringLiteral("Ohne Kundenzuordnung") : QString());
        }
        query->finish();
    };
}

} // namespace tolvex::reports
