#pragma once

// Shared by the fuzz targets: the input as Qt sees it, and a check that ends the run the way a
// sanitizer would, so that libFuzzer keeps the input and the replay test fails.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tolvex::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A property every input must keep; its failure is a finding like a crash.
inline void require(bool condition, const char* what, const QString& detail = {}) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace tolvex::fuzz
