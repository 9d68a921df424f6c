#include "register_manager.h"

#include "BEngineManager.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"

#include <KivoLog.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QSurfaceFormat>

QPointer<BRegisterManager> BRegisterManager::s_instance;

BRegisterManager* BRegisterManager::Inst()
{
    if (!s_instance)
        s_instance = new BRegisterManager();
    return s_instance;
}

bool BRegisterManager::RegisterdSDKEngine()
{
    KLOG_INFO("BRegisterManager::RegisterdSDKEngine");
    return RegisterOrTell(tr("Sorry, your device's graphics card driver failed to start. Please try to restart "
                             "your computer and turn on Quillmoor again."),
                          tr("If it still cannot be used, try to update the video card driver"),
                          CKvWidgetContainer::GetInstance()->startWindow);
}

bool BRegisterManager::RegisterOrTell(const QString& text, const QString& text2, QWidget* parent)
{
    if (BEngineManager::IsRegisterd() || BEngineManager::Register())
        return true;
    KLOG_INFO("Failed to init sdk, err: {}", BEngineManager::m_lastError);
    if (IsOpenglForSdkTooLow())
        return false;
    CKvReminderWidget::Show(text, parent, text2);
    return false;
}

void BRegisterManager::UnRegisterdSDKEngine()
{
    KLOG_INFO("BRegisterManager::UnRegisterdSDKEngine");
    if (BEngineManager::IsRegisterd())
        BEngineManager::UnRegister();
    KLOG_INFO("BRegisterManager::UnRegisterdSDKEngine done");
}

bool BRegisterManager::IsOpenglForSdkTooLow() { return false; }

namespace launcher {

QString VersionOfGlString(const QString& glVersion)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = leading.match(glVersion);
    if (!match.hasMatch())
        return QStringLiteral("0.0");
    return match.captured(1) + QLatin1Char('.') + match.captured(2);
}

QString ProbeOpenGlVersion(QString* renderer)
{
    QOffscreenSurface surface;
    surface.create();
    struct Attempt {
        QSurfaceFormat::OpenGLContextProfile profile;
        int major, minor;
    };
    const Attempt attempts[] = {{QSurfaceFormat::CoreProfile, 3, 3}, {QSurfaceFormat::CompatibilityProfile, 2, 0}};
    for (const Attempt& attempt : attempts) {
        QOpenGLContext context;
        QSurfaceFormat format;
        format.setProfile(attempt.profile);
        format.setVersion(attempt.major, attempt.minor);
        context.setFormat(format);
        // A context the driver refused must not pass for the version asked.
        if (!context.create() || !context.makeCurrent(&surface)) {
            KLOG_ERROR("Create OpenGL SurfaceFormat Failed!!! ({} profile)",
                       attempt.profile == QSurfaceFormat::CoreProfile ? "core" : "compatibility");
            continue;
        }
        QOpenGLFunctions* gl = context.functions();
        const auto text = [gl](GLenum name) {
            const GLubyte* s = gl->glGetString(name);
            return s ? QString::fromLatin1(reinterpret_cast<const char*>(s)) : QString();
        };
        const QString glVersion = text(GL_VERSION);
        if (renderer)
            *renderer = text(GL_RENDERER);
        context.doneCurrent();
        const QString version = VersionOfGlString(glVersion);
        KLOG_INFO("OpenGL Version:{} ({})", version.toStdString(), glVersion.toStdString());
        if (version != QLatin1String("0.0"))
            return version;
    }
    KLOG_ERROR("no OpenGL context could be made current");
    return QStringLiteral("0.0");
}

int OpenGlCheckKind(double version)
{
    if (version >= 3.3)
        return 0;
    return version >= 2.1 ? 12 : 14;
}

}  // namespace launcher
