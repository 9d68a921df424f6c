#include "KvDevTools.h"

#include "PosUtil.h"
#include "ProjectInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <mutex>

GlobalSignal* GlobalSignal::Instance()
{
    static GlobalSignal* hub = [] {
        auto* g = new GlobalSignal();
        if (QCoreApplication::instance())
            g->moveToThread(QCoreApplication::instance()->thread());
        return g;
    }();
    return hub;
}

DevelopTools::DevelopTools() : isOpen(ProjectInfo::IsDevEnv()) {}

DevelopTools* DevelopTools::Instance()
{
    static DevelopTools* tools = [] {
        auto* t = new DevelopTools();
        if (QCoreApplication::instance())
            t->moveToThread(QCoreApplication::instance()->thread());
        return t;
    }();
    return tools;
}

void DevelopTools::SetIsOpen(bool open)
{
    if (open == isOpen)
        return;
    isOpen = open;
    emit Toggled(open);
}

LogTimer::LogTimer(const QString& name, QObject* parent) : QObject(parent), m_name(name) { m_timer.start(); }

LogTimer::~LogTimer() { stopTimer(); }

void LogTimer::addOutPutString(const QString& text) { m_texts << text; }

QString LogTimer::LogFile() { return PosUtil::GetLogPos() + QStringLiteral("/logTimer.log"); }

void LogTimer::stopTimer()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (!DevelopTools::Instance()->isOpen)
        return;
    static std::mutex fileMutex;
    std::lock_guard<std::mutex> lock(fileMutex);
    QDir().mkpath(PosUtil::GetLogPos());
    QFile file(LogFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QString line = QStringLiteral("%1 %2 %3 ms")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), m_name)
                       .arg(m_timer.elapsed());
    if (!m_texts.isEmpty())
        line += QLatin1Char(' ') + m_texts.join(QLatin1Char(' '));
    file.write(line.toUtf8() + '\n');
}
