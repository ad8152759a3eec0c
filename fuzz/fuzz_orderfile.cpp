// Bestell.txt, the purchasing file: decoded as the import does, cut into fields, and each field
// converted as it would be for the columns of an order line.
#include "app/numbers.h"
#include "fuzzsupport.h"
#include "movements/scannerimport.h"
#include "purchasing/orders.h"

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList columns = purchasing::editableOrderColumns();
    const QString text = movements::decodeScannerFile(fuzz::bytes(data, size));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = QString(raw).remove(QLatin1Char('\r'));
        const QStringList fields = purchasing::splitOrderFileLine(line);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            (void)app::parseGermanPrice(fields.at(i).trimmed());
            if (!columns.isEmpty())
                (void)purchasing::orderValueFromText(columns.at(i % columns.size()), fields.at(i));
        }
    }
    return 0;
}
