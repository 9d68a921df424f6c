// Version and build information of the editor.
#pragma once

#include <QString>
#include <functional>

class ProjectInfo {
public:
    // Product version, three numbers joined by dots ("3.4.9").
    static QString GetProjectVersion();
    // Build number, digits only ("18221676").
    static QString GetProjectBuild();
    // Platform tag sent to the web API as "kivo_platform".
    static QString GetPlatform();
    // The engine's SDK version. The argument names the engine library and does
    // not change the result. The text is asked once from the provider that the
    // engine bridge installs and kept; empty while no provider is installed.
    static QString GetSDKVersion(const QString& libraryName = QString());
    static void SetSDKVersionProvider(std::function<QString()> provider);
    // True only in a development build (configured with KIVO_DEV_BUILD).
    static bool IsDevEnv();
    // Whether the crash handler is started: true in delivered builds.
    static bool IsUsingBreakpad();
};
