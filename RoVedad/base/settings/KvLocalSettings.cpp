#include "KvLocalSettings.h"

#include "KvDataFile.h"
#include "PosUtil.h"

#include <KivoLog.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {
bool looksCorrupt(const QString& fileName, QString* why)
{
    QFile file(fileName);
    if (!file.exists() || file.size() == 0)
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable is not corrupt: leave it alone and let QSettings report.
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        *why = QStringLiteral("binary data");
        return true;
    }
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0) {
        *why = QStringLiteral("not UTF-8 text");
        return true;
    }
    QSettings probe(fileName, QSettings::IniFormat);
    probe.allKeys();
    if (probe.status() == QSettings::FormatError) {
        *why = QStringLiteral("INI format error");
        return true;
    }
    return false;
}
}  // namespace

QString KvSettings::SetAsideIfCorrupt(const QString& fileName)
{
    QString why;
    if (!looksCorrupt(fileName, &why))
        return fileName;
    KLOG_WARN("settings file {} is unreadable; its keys read as defaults", fileName.toStdString());
    if (kivo::SetFileAside(fileName, why).isEmpty())
        QFile::remove(fileName);
    return fileName;
}

KvSettings::KvSettings(const QString& fileName, QObject* parent)
    : QSettings(SetAsideIfCorrupt(fileName), QSettings::IniFormat, parent)
{
    setIniCodec("UTF-8");
}

KvSettings::~KvSettings() { writeNow(); }

void KvSettings::setValue(const QString& key, const QVariant& value)
{
    QSettings::setValue(key, value);
    // Many values set in one go are written once: at the end of the current
    // event-loop turn, or right away where this thread runs no event loop.
    if (QAbstractEventDispatcher::instance(thread()) && QCoreApplication::instance()) {
        if (!m_syncPending) {
            m_syncPending = true;
            QTimer::singleShot(0, this, [this] { writeNow(); });
        }
        return;
    }
    writeNow();
}

void KvSettings::writeNow()
{
    m_syncPending = false;
    sync();
    if (status() == QSettings::AccessError)
        KLOG_ERROR("cannot write settings file {}", fileName().toStdString());
}

QString KvLocalSettings::FilePathOf(const QString& name)
{
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty() || base == QLatin1String("..") || base == QLatin1String("."))
        base = QStringLiteral("default");
    const QString dir = PosUtil::GetConfigPos();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + base + QStringLiteral(".ini");
}

KvLocalSettings::KvLocalSettings(const QString& name, QObject* parent) : KvSettings(FilePathOf(name), parent) {}

bool KvLocalSettings::IsConfigExit() const { return QFile::exists(fileName()); }
