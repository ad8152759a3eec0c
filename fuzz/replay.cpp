// Feeds every file of the folders given on the command line to the fuzz target's entry function,
// in name order, as libFuzzer would run them one by one. A folder that does not exist holds no
// inputs (a target without kept crashes has no regression folder). Exit 0 when every input ran.
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "nicht lesbar: " << file.filePath() << '\n';
                return 1;
            }
            const QByteArray data = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
            ++inputs;
        }
    }
    QTextStream(stdout) << inputs << " Eingaben ohne Fehler\n";
    return 0;
}
