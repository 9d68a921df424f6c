// libFuzzer target for the engine's JSON reader: any input must be read
// without a crash, and a document that reads must save to a text that reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "json/CZidaJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    CZidaJson doc;
    if (doc.ParseData(text.data(), static_cast<int>(text.size())) != 0)
        return 0;
    std::string saved;
    doc.saveNode(doc.m_pRoot, saved);
    CZidaJson again;
    if (again.ParseData(saved.c_str(), 0) != 0)
        std::abort();
    return 0;
}
