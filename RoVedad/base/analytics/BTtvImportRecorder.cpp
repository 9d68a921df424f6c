#include "BTtvImportRecorder.h"

#include "KvLocalSettings.h"

BTtvImportRecorder* BTtvImportRecorder::GetInstance()
{
    static BTtvImportRecorder instance;
    return &instance;
}

int BTtvImportRecorder::GetImportedCount(const QString& key) const
{
    KvLocalSettings s(QStringLiteral("BTtvImportRecorder"));
    return s.value(key, 0).toInt();
}

void BTtvImportRecorder::addImportedCount(const QString& key)
{
    KvLocalSettings s(QStringLiteral("BTtvImportRecorder"));
    s.setValue(key, s.value(key, 0).toInt() + 1);
}
