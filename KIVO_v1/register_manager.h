// Registration of the editing engine while something needs it: the main
// editing window, the storyline windows, a work's export and release dialog.
// The engine manager (BEngineManager) holds the registered state; this object
// only pairs the calls and tells the user when the engine cannot start.
//
// Also the start-up probe of the machine's OpenGL: the version of a real
// context, made current on an off-screen surface.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class BRegisterManager : public QObject {
    Q_OBJECT
public:
    // The one registration object, made again when it was destroyed.
    static BRegisterManager* Inst();

    // True when the engine is registered (already, or now). On failure the
    // user sees a toast over the launcher and nothing stays registered.
    bool RegisterdSDKEngine();
    // Unregisters the engine when it is registered; otherwise only logs.
    void UnRegisterdSDKEngine();
    // True when the engine refused to start because the machine's OpenGL is
    // too old (the user has been told); the engine bridge reports no such
    // reason, so this is false.
    bool IsOpenglForSdkTooLow();
    // Registers the engine; on failure logs the engine's error and, unless
    // the OpenGL is too old (the user was told), shows text (and text2) as a
    // toast over parent. True when registered.
    bool RegisterOrTell(const QString& text, const QString& text2, QWidget* parent);

private:
    BRegisterManager() = default;
    static QPointer<BRegisterManager> s_instance;
};

namespace launcher {

// The OpenGL version of this machine as "major.minor": a 3.3 core context is
// tried first, then a compatibility context, each made current on an
// off-screen surface and asked for GL_VERSION. "0.0" when no context can be
// made current (the refusal). renderer, when given, receives GL_RENDERER.
QString ProbeOpenGlVersion(QString* renderer = nullptr);

// The text of "major.minor" at the start of a GL_VERSION string, "0.0" when
// it does not start with one ("4.5 (Core Profile) Mesa 22.3.6" gives "4.5").
QString VersionOfGlString(const QString& glVersion);

// What the start-up check shows for a version: 0 nothing (3.3 and above),
// 12 the warning (2.1 up to below 3.3), 14 the refusal (below 2.1).
int OpenGlCheckKind(double version);

}  // namespace launcher
