// libFuzzer target of the old-project reader: any bytes must give a draft or
// a result code, within the depth and entity limits, without touching a
// file. Build and run (clang only; not part of the tests):
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build-fuzz --target oldproject_fuzz
//   build-fuzz/tools/oldproject_fuzz -max_total_time=600 RoVedad/BEngine/oldproject/tests/fixtures

#include "OldProjectReader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::atomic<bool> cancel{false};
    oldproject::Services services;
    services.cancel = &cancel;
    services.isMediaFile = [](const QString&) { return true; };
    services.fetchMaterial = [](const QString& id, int) {
        oldproject::Material m;
        m.path = QStringLiteral("/nonexistent/") + id;
        m.packageUrl = QStringLiteral("https://m/") + id;
        m.code = 0;
        return m;
    };
    services.materialDir = QStringLiteral("/nonexistent/Material/");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const oldproject::Conversion result = oldproject::ReadOldProject(bytes, QStringLiteral("/nonexistent"), services);
    if (result.code != 0 && !result.draft.isEmpty())
        __builtin_trap();
    return 0;
}
