// Converts one earlier-product project: oldproject_convert <draft folder>
// <xml file name> [material dir] [resource dir]. Exit status: the result code
// negated (0 = converted). Without the engine library, footage is checked by
// existence only and stills cannot be made.

#include "KivoLog.h"
#include "OldProjectMedia.h"
#include "OldProjectWriter.h"
#include "QmMediaUtil.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: oldproject_convert <draft folder> <xml file> [material dir] [resource dir]\n");
        return 2;
    }
    std::atomic<bool> cancel{false};
    std::unique_ptr<qma::QmMediaUtil> media;
    try {
        media = std::make_unique<qma::QmMediaUtil>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no engine library: %s\n", e.what());
    }
    oldproject::Services services = media ? oldproject::MediaServices(*media, &cancel) : oldproject::Services{};
    services.materialDir = args.value(3);
    services.resourceDir = args.value(4);
    const int code = oldproject::ConvertOldProject(args[1], args[2], services);
    std::printf("%d\n", code);
    return -code;
}
