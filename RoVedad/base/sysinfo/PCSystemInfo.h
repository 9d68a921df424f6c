// Facts about this computer for logs, requests and the device dialog (Linux).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QTimer;

class PCSystemInfo : public QObject {
    Q_OBJECT
public:
    // Collects the facts at once; the network description is refreshed every
    // 10000 ms while the object lives.
    explicit PCSystemInfo(QObject* parent = nullptr);

    std::string GetCpuName();            // "model name" of /proc/cpuinfo
    double GetTotalRamGB();              // physical memory in GiB
    double GetSystemDiskTotalSizeGB();   // size of the file system holding "/"
    std::string GetOsVersion() const;    // pretty product name and version, UTF-8
    std::string GetOsName() const;       // product type ("debian", ...)
    std::string GetKuvid() const;        // the machine's unique id (UTF-8)
    std::string GetNetworkInfo() const;  // "name:address" of the active interfaces
    int GetCpuCores() const;

private:
    void refreshNetwork();

    std::string m_osName;
    std::string m_osVersion;
    std::string m_kuvid;
    std::string m_network;
    QTimer* m_timer = nullptr;
};

namespace system_information {

struct GpuInformation {
    std::wstring name;
    std::wstring driver;
};

struct ProcessorInformation {
    bool valid = false;
    std::wstring description;
};

struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The kernel release numbers (uname), zeros when unknown.
SystemVersion GetRegSystemVersion();
// "major.minor.patch" of GetRegSystemVersion; empty when major is 0.
std::wstring GetSystemVersion();
// From /proc/cpuinfo.
ProcessorInformation GetProcessorInformation();
// Graphics adapters: the GL_RENDERER string of a context of this process when
// a GUI application exists (driver = GL_VERSION), else the display devices
// listed under /sys/class/drm. Empty when none can be read.
std::vector<GpuInformation> GetGpuInformation();

}  // namespace system_information
