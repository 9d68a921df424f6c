// The folder of the editor's loose resource files (placeholder pictures, the
// "/res/" tree, "/Font/"), found once at start-up.
#pragma once

#include <QString>

namespace kivo {

class ResourceUtil {
public:
    // Keeps as resource folder the first candidate that holds fileName (which
    // begins with "/"): the application folder, then the shared data folder of
    // the build and install tree ("<application folder>/../share/kivo"). The
    // candidates are not normalised. Logs each check and the result; when no
    // candidate holds the file the folder keeps its earlier value.
    static void CheckResourcesExistsIn(const QString& fileName);
    // The resource folder; empty when none was found.
    static QString GetResourceDir();

private:
    static QString resource_dir_;
};

}  // namespace kivo
