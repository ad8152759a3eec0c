// Warbew.txt, the scanner file: decoded, cut into records and fields, and the fields read as the
// import reads them (store number, quantity, price, date).
#include "app/numbers.h"
#include "fuzzsupport.h"
#include "movements/scannerimport.h"

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = movements::decodeScannerFile(fuzz::bytes(data, size));
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = movements::splitScannerFields(line);
        for (const QString& f : fields) {
            fuzz::require(!f.isEmpty(), "empty field kept", line);
            (void)f.trimmed().toInt();
            (void)app::parseGermanNumber(f.trimmed());
            (void)app::parseGermanPrice(f.trimmed());
            (void)app::parseGermanDate(f.trimmed());
        }
    }
    return 0;
}
