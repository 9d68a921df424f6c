// Start-up steps of the editor that tests also use.
#pragma once

#include <QString>

class QApplication;

namespace kivo {

// Registers the Qt resources compiled into the common library (style sheets,
// translations, icons). Safe to call more than once.
void InitResources();

// Creates "<local data>/log" and the loggers "kivo_main" (kivo-pc-mac-ui.log)
// and "kivo_sdk" (kivo-pc-mac-sdk.log). True when the main logger exists.
bool InitLogging();

// Writes the start-up information block (version, build, system, folders)
// to the "kivo_sdk" logger.
void LogStartupBlock(int argc, char** argv);

// Applies ":/res/main.qss" to the application; false when it cannot be read.
bool LoadStyleSheet(QApplication& app);

// Installs the Chinese translation ":/translations/RoVedad_zh.qm".
bool InstallTranslations(QApplication& app);

// What a launch message asks for. Only "kivo://showCloudDraft" is accepted;
// anything else is ignored.
struct LaunchMessage {
    enum Kind { Ignored, ShowCloudDraft };
    Kind kind = Ignored;
    QString cloudDraftId;  // the "id" query value, when it is a plain id
};
LaunchMessage ParseLaunchMessage(const QString& message);

}  // namespace kivo
