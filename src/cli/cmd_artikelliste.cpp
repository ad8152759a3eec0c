// The article list as the main window shows it: sorted, filtered by a saved filter file, or
// searched step by step; and writing a filter file as the filter dialog does.
#include "cli.h"

#include "articles/articlefilter.h"
#include "articles/articlelist.h"
#include "settings/messages.h"

#include <QSqlRecord>

namespace tolvex::cli {

namespace {

// Implements two command-line commands over the article list. artikel-liste checks its options
// against the sortable and visible list columns and builds an ArticleListModel sorted by the
// chosen column. It can apply a filter read from a filter file, then fetches every row and prints
// either the article numbers or the hits of a search over the visible columns. filter-speichern
// parses up to three --zeile rows with parseRow and checks links, fields and operators against the
// allowed lists. It then replaces each field with its field-list entry and writes the definition
// with writeFilterFile. Both commands are added at static initialisation through Registration
// objects, which also carry their option specs and usage text.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// artikel-liste: the article numbers of the list in its order, one per line. With --suche, one
// line per hit of the step-through search in the order "&Weiter" visits them: the article
// number and, after a tab, the column of the hit (a row can hit in several columns).
int runArtikelListe(Context& ctx) {
    const Options& o = ctx.options();
    app::Session& session = ctx.session();
    // Sorting defaults to ARTIKELNUMMER. The name is upper-cased before the check, so
    // "--sortierung artikelnummer" is accepted, while the error message shows the option exactly
    // as typed.
    const QString sort = o.value(QStringLiteral("sortierung"), QStringLiteral("ARTIKELNUMMER")).toUpper();
    if (!articles::isSortColumn(sort)) {
        ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(o.value(QStringLiteral("sortierung"))));
        return Usage;
    }
    const bool searching = o.isSet(QStringLiteral("suche"));
    if (searching && o.isSet(QStringLiteral("filterdatei"))) {
        // The search runs over all articles: it switches any filter off first.
        ctx.message(cat().text(msgkey::CliAufruf).arg(QStringLiteral("tolvex-cli")));
        return Usage;
    }
    // Both --feld and the filter file are checked against the columns the list shows for this
    // session. The same list later decides which columns the search covers.
    const QStringList visible = articles::visibleListColumns(session);
    const QString field = o.value(QStringLiteral("feld")).toUpper();
    // An empty --feld means no restriction. A given name must match a visible column after
    // upper-casing.
    if (!field.isEmpty() && !visible.contains(field)) {
        ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(o.value(QStringLiteral("feld"))));
        return Usage;
    }

    articles::ArticleListModel list(session);
    // The sort is set before any filter is applied, so the filtered rows keep the chosen order.
    list.sortBy(sort);
    if (o.isSet(QStringLiteral("filterdatei"))) {
        const QString path = o.value(QStringLiteral("filterdatei"));
        const articles::FilterFile file = articles::readFilterFile(path, visible);
        // Three failure kinds are told apart. An unreadable file names the path. Any outcome other
        // than Read gives the generic faulty-file message, and NotAllowed also names the offending
        // entry from file.name. All three exit with Failed.
        if (file.outcome == articles::FilterFile::Unreadable) {
            ctx.message(cat().text(msgkey::CliDateiNichtLesbar).arg(path));
            return Failed;
        }
        if (file.outcome != articles::FilterFile::Read) {
            ctx.message(cat().text(msg::FilterdateiFehlerhaft));
            if (file.outcome == articles::FilterFile::NotAllowed)
                ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(file.name));
            return Failed;
        }
        const articles::FilterResult r = articles::applyFilter(list, session, file.definition.withColumns());
        switch (r.outcome) {
        case articles::FilterResult::Filtered:
            break;
        case articles::FilterResult::Empty:
            // Nothing found: said on stderr, and no article listed.
            ctx.message(r.message);
            return Done;
        case articles::FilterResult::NotAllowed:
        case articles::FilterResult::Conversion:
            ctx.message(r.message);
            return Failed;
        // Only a general failure prints the extra detail line after the message.
        case articles::FilterResult::Failed:
            ctx.message(r.message);
            ctx.message(r.detail);
            return Failed;
        }
    }

    // The model loads rows in batches. Every batch is fetched here so that rowCount and the search
    // cover the whole list, not only the first batch.
    while (list.canFetchMore())
        list.fetchMore();
    if (!searching) {
        for (int row = 0; row < list.rowCount(); ++row)
            ctx.out() << list.articleNumber(row) << '\n';
        return Done;
    }
    // fields holds the record index of each visible column, in visible order. only is -1 when no
    // --feld is given, otherwise the record index of that single column.
    QList<int> fields;
    for (const QString& c : visible)
        fields << list.record().indexOf(c);
    const int only = field.isEmpty() ? -1 : list.record().indexOf(field);
    const QList<articles::SearchHit> hits =
        articles::allSearchHits(list, o.value(QStringLiteral("suche")), fields, only);
    for (const articles::SearchHit& h : hits)
        ctx.out() << list.articleNumber(h.row) << '\t' << list.record().fieldName(h.column).toUpper() << '\n';
    // A search without hits still ends with Done: stdout stays empty and the not-found notice goes
    // to the message channel.
    if (hits.isEmpty())
        ctx.message(cat().text(msg::SuchbegriffNichtGefunden));
    return Done;
}

// One --zeile: "FELD;OPERATOR;WERT", from the second on "and|or;FELD;OPERATOR;WERT". The value
// is the rest of the text and may hold ";" itself.
bool parseRow(const QString& text, bool withLink, QString* link, articles::FilterRow* row) {
    QStringList head;
    int at = 0;
    // The first two fields (three with a link) are cut off in turn at each semicolon. For example,
    // "and;FELD;>;1;5" with withLink gives head [and, FELD, >] and keeps "1;5" as the value. A
    // missing semicolon returns false before *row or *link is touched.
    for (int i = 0; i < (withLink ? 3 : 2); ++i) {
        const int semi = text.indexOf(QLatin1Char(';'), at);
        if (semi < 0)
            return false;
        head << text.mid(at, semi - at).trimmed();
        at = semi + 1;
    }
    if (withLink)
        *link = head.takeFirst();
    row->field = head.at(0).toUpper();
    row->op = head.at(1);
    // The value is cut to kValueLength characters, however long the input is.
    row->value = text.mid(at).left(articles::FilterDefinition::kValueLength);
    return true;
}

// Writes a filter file from --datei and one to three --zeile rows. Every row is checked before
// writeFilterFile runs, so a refused row leaves no file behind. Bad options exit with Usage; only
// a failed write exits with Failed.
int runFilterSpeichern(Context& ctx) {
    const Options& o = ctx.options();
    const QString path = o.value(QStringLiteral("datei"));
    const QStringList given = o.values(QStringLiteral("zeile"));
    // When both options are missing, only --datei is named.
    if (path.isEmpty() || given.isEmpty()) {
        ctx.message(cat()
                        .text(msgkey::CliFehlendeAngabe)
                        .arg(path.isEmpty() ? QStringLiteral("--datei") : QStringLiteral("--zeile")));
        return Usage;
    }
    // The dialog has three rows. A fourth is refused by quoting it, and any rows after it are not
    // looked at.
    if (given.size() > 3) {
        ctx.message(cat().text(msgkey::CliFilterzeile).arg(given.at(3)));
        return Usage;
    }
    articles::FilterDefinition d;
    d.partial = o.isSet(QStringLiteral("teilstring"));
    d.negate = o.isSet(QStringLiteral("nicht"));
    // Row activity follows the count: one row leaves rows 2 and 3 inactive, two rows activate row
    // 2, and three rows activate both.
    d.row2Active = given.size() >= 2;
    d.row3Active = given.size() == 3;
    QStringList links;
    for (int i = 0; i < given.size(); ++i) {
        QString link;
        // Only the second and third rows carry a link. The first row's empty link is not
        // collected.
        if (!parseRow(given.at(i), i > 0, &link, &d.rows[i])) {
            ctx.message(cat().text(msgkey::CliFilterzeile).arg(given.at(i)));
            return Usage;
        }
        if (i > 0)
            links << link;
    }
    // The dialog's second link always follows the first.
    if (links.size() == 2 && links.at(0) != links.at(1)) {
        ctx.message(cat().text(msgkey::CliFilterzeile).arg(given.at(2)));
        return Usage;
    }
    // Both link fields take the first link, so with only two rows link2 still equals link1.
    if (!links.isEmpty())
        d.link1 = d.link2 = links.at(0);
    const QStringList visible = articles::visibleListColumns(ctx.session());
    for (const QString& name : links)
        if (!articles::filterLinks().contains(name)) {
            ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(name));
            return Usage;
        }
    for (int i = 0; i < given.size(); ++i) {
        articles::FilterRow& r = d.rows[i];
        if (!visible.contains(r.field)) {
            ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(r.field));
            return Usage;
        }
        if (!articles::filterOperators().contains(r.op)) {
            ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(r.op));
            return Usage;
        }
        // The file names the field by its full field-list entry.
        r.field = articles::fieldEntry(ctx.session(), r.field);
    }
    // With "Teilstring-Filterung" the dialog sets every operator to "=".
    if (d.partial)
        for (articles::FilterRow& r : d.rows)
            r.op = QStringLiteral("=");
    // writeFilterFile reports an error text. The text "Windows-1252" gets its own message; any
    // other text is printed after the generic write-error message.
    QString error;
    if (!articles::writeFilterFile(path, d, &error)) {
        if (error == QLatin1String("Windows-1252")) {
            ctx.message(cat().text(msg::FilterNichtSpeicherbar));
        } else {
            ctx.message(cat().text(msg::FilterdateiSchreibfehler));
            ctx.message(error);
        }
        return Failed;
    }
    ctx.out() << cat().text(msgkey::CliFilterGespeichert).arg(path) << '\n';
    return Done;
}

// Value options take an argument and may repeat; flags take no argument.
OptionSpec value(const char* name, bool repeatable = false) {
    return {QString::fromLatin1(name), true, repeatable};
}

OptionSpec flag(const char* name) {
    return {QString::fromLatin1(name), false};
}

const Registration artikelListe(Command{
    QStringLiteral("artikel-liste"),
    QStringLiteral(
        "artikel-liste [--sortierung SPALTE] [--filterdatei DATEI.tlf] [--suche TEXT [--feld SPALTE]]   "
        "zeigt die Artikelnummern der Artikelliste (mit --suche: die Treffer der Suche mit Spalte)"),
    {value("sortierung"), value("filterdatei"), value("suche"), value("feld")},
    true,
    runArtikelListe});

// Only --zeile may repeat. The limit of three rows is enforced in runFilterSpeichern, not by the
// option spec.
const Registration filterSpeichern(Command{
    QStringLiteral("filter-speichern"),
    QStringLiteral(
        "filter-speichern --datei DATEI.tlf [--teilstring] [--nicht] --zeile \"FELD;OPERATOR;WERT\" "
        "[--zeile \"and|or;FELD;OPERATOR;WERT\"]...   schreibt eine Filterdatei"),
    {value("datei"), flag("teilstring"), flag("nicht"), value("zeile", true)},
    true,
    runFilterSpeichern});

} // namespace

} // namespace tolvex::cli
