#pragma once

// Booking templates (table Quikbuch): the recurring entries of a receipt, an issue or a transfer
// of one article (quantity, location or locations, clerk, remarks), saved from a booking tab and
// copied back into it. Nothing is booked by a template.

#include "booking.h"
#include "locations/locationtext.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tolvex::movements {

struct ReceiptInput;
struct IssueInput;
struct TransferInput;

// EINGANG_AUSGANG_UMBUCH: "E", "A", "U".
QString templateKindLetter(Kind kind);
// "U" a transfer, "A" an issue, any other value a receipt.
Kind templateKindOf(const QString& letter);

struct BookingTemplate {
    QString artikelnummer;
    int lfdNummer = 0;
    Kind kind = Kind::Receipt;
    double menge = 0;
    locations::LocationRef ausgang; // issue and transfer source (warehouse 0 when empty)
    locations::LocationRef eingang; // receipt and transfer target
    QString sachbearbeiter;
    Remarks bemerkungen;
    QDate anlagedatum;
};

// The templates of an article and kind, by their running number.
QList<BookingTemplate> listTemplates(const db::Connection& lager, const QString& artikelnummer, Kind kind);

// Saves a template as it stands (no checks, no questions): the duplicate test first (empty and
// missing texts count alike; a failing test is passed over), then the insert in a transaction of
// its own with LFD_NUMMER = the article's highest number + 1, drawn again when another workstation
// took it meanwhile. Failed: the insert failed (logged; `detail` the cause).
struct TemplateSaved {
    enum class Status { Saved, Duplicate, Failed } status = Status::Saved;
    int lfdNummer = 0;
    QString detail;
};
TemplateSaved saveTemplate(const db::Connection& lager, BookingTemplate t);

// "Buch.vorlage" with "Menge" filled: asks whether to save (unless `ask` is false: the command
// line's call), runs the tab's checks with the template flag and saves. Booked: saved; Refused:
// the check's message; Stopped: "No", or the information that the template is saved already;
// Failed: the insert failed (no message; `detail` the cause). `lfdNummer` receives the number of
// the saved template.
Result saveReceiptTemplate(app::Session& session, app::Asker& asker, ReceiptInput& input, bool ask = true,
                           int* lfdNummer = nullptr);
Result saveIssueTemplate(app::Session& session, app::Asker& asker, IssueInput& input, bool ask = true,
                         int* lfdNummer = nullptr);
Result saveTransferTemplate(app::Session& session, app::Asker& asker, TransferInput& input, bool ask = true,
                            int* lfdNummer = nullptr);

// "L&öschen": the information when there is no template, else the question; "Yes" deletes the
// template. True when it was deleted. Throws db::DbError when the delete fails.
bool deleteTemplate(const db::Connection& lager, app::Asker& asker, const QList<BookingTemplate>& list,
                    int index);

// The location lists of a tab as entering it builds them: the source list (issue, transfer) and
// the target list (receipt, transfer; the receipt list of the proposal mode).
struct TemplateLists {
    QStringList source;
    QStringList target;
};
TemplateLists templateLists(const app::Session& session, Kind kind, const QString& artikelnummer);

// "&Kopieren": what the template puts into its tab. The entries are found in the tab's lists by
// warehouse and location exactly (the issue list's entries carry the stock behind them);
// nullopt when one of them is no longer offered. Remarks are copied for the visible fields only.
struct TemplateFill {
    QString menge;
    QString source; // the entry of the source list, empty for a receipt
    QString target; // the entry of the target list, empty for an issue
    QString sachbearbeiter;
    Remarks bemerkungen;
};
std::optional<TemplateFill> fillFromTemplate(const BookingTemplate& t, const TemplateLists& lists,
                                             int visibleRemarks);

// The information of a template that can no longer be copied.
QString templateNotUsableMessage();

} // namespace tolvex::movements
