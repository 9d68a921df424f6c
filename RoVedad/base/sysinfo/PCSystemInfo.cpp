#include "PCSystemInfo.h"

#include <KivoLog.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <sys/utsname.h>
#include <unistd.h>

namespace {
QString cpuInfoField(const char* field)
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == field)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}
}  // namespace

PCSystemInfo::PCSystemInfo(QObject* parent) : QObject(parent)
{
    m_osName = QSysInfo::productType().toStdString();
    m_osVersion = QSysInfo::prettyProductName().toStdString();
    m_kuvid = QString::fromLatin1(QSysInfo::machineUniqueId()).toStdString();
    refreshNetwork();
    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &PCSystemInfo::refreshNetwork);
    if (thread() == QThread::currentThread() && QCoreApplication::instance())
        m_timer->start();
}

std::string PCSystemInfo::GetCpuName()
{
    QString name = cpuInfoField("model name");
    if (name.isEmpty())
        name = QSysInfo::currentCpuArchitecture();
    return name.toStdString();
}

double PCSystemInfo::GetTotalRamGB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return static_cast<double>(pages) * size / (1024.0 * 1024.0 * 1024.0);
}

double PCSystemInfo::GetSystemDiskTotalSizeGB()
{
    QStorageInfo root(QStringLiteral("/"));
    if (!root.isValid())
        return 0;
    return static_cast<double>(root.bytesTotal()) / (1024.0 * 1024.0 * 1024.0);
}

std::string PCSystemInfo::GetOsVersion() const { return m_osVersion; }
std::string PCSystemInfo::GetOsName() const { return m_osName; }
std::string PCSystemInfo::GetKuvid() const { return m_kuvid; }
std::string PCSystemInfo::GetNetworkInfo() const { return m_network; }
int PCSystemInfo::GetCpuCores() const { return QThread::idealThreadCount(); }

void PCSystemInfo::refreshNetwork()
{
    QStringList parts;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        if (!(itf.flags() & QNetworkInterface::IsUp) || (itf.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : itf.addressEntries())
            parts << itf.name() + QLatin1Char(':') + e.ip().toString();
    }
    m_network = parts.join(QLatin1Char(',')).toStdString();
}

namespace system_information {

SystemVersion GetRegSystemVersion()
{
    SystemVersion v;
    struct utsname u {};
    if (uname(&u) != 0)
        return v;
    const QStringList nums = QString::fromLatin1(u.release).split(QRegExp(QStringLiteral("[.-]")));
    if (nums.size() >= 1)
        v.major = nums[0].toInt();
    if (nums.size() >= 2)
        v.minor = nums[1].toInt();
    if (nums.size() >= 3)
        v.patch = nums[2].toInt();
    return v;
}

std::wstring GetSystemVersion()
{
    const SystemVersion v = GetRegSystemVersion();
    if (v.major == 0)
        return std::wstring();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch).toStdWString();
}

ProcessorInformation GetProcessorInformation()
{
    ProcessorInformation info;
    const QString name = cpuInfoField("model name");
    info.valid = !name.isEmpty();
    info.description = name.toStdWString();
    return info;
}

std::vector<GpuInformation> GetGpuInformation()
{
    std::vector<GpuInformation> out;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext ctx;
        if (ctx.create() && ctx.makeCurrent(&surface)) {
            const char* renderer = reinterpret_cast<const char*>(ctx.functions()->glGetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(ctx.functions()->glGetString(GL_VERSION));
            if (renderer && *renderer)
                out.push_back({QString::fromUtf8(renderer).toStdWString(),
                               QString::fromUtf8(version ? version : "").toStdWString()});
            ctx.doneCurrent();
        }
        if (!out.empty()) {
            KLOG_INFO("graphics device names come from GL_RENDERER on this platform");
            return out;
        }
    }
    const QDir drm(QStringLiteral("/sys/class/drm"));
    for (const QString& card : drm.entryList({QStringLiteral("card?")}, QDir::Dirs | QDir::System)) {
        QFile uevent(drm.filePath(card + QStringLiteral("/device/uevent")));
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        QString driver, pci;
        for (const QByteArray& line : uevent.readAll().split('\n')) {
            if (line.startsWith("DRIVER="))
                driver = QString::fromUtf8(line.mid(7));
            else if (line.startsWith("PCI_ID="))
                pci = QString::fromUtf8(line.mid(7));
        }
        out.push_back({(pci.isEmpty() ? card : QStringLiteral("PCI ") + pci).toStdWString(), driver.toStdWString()});
    }
    return out;
}

}  // namespace system_information
