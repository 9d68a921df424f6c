#include "BMaterialInst.h"

#include <QJsonArray>

namespace {
const char kKey[] = "materialInOutPoints";
}  // namespace

BMaterialInst* BMaterialInst::material_inst_ = nullptr;

BMaterialInst* BMaterialInst::Inst()
{
    if (!material_inst_)
        material_inst_ = new BMaterialInst(nullptr);
    return material_inst_;
}

BMaterialInst::BMaterialInst(QObject* parent) : QObject(parent) {}

void BMaterialInst::AddInOutPoints(const QString& path, const MaterialInOutPoint& point)
{
    m_points.insert(path, point);
}

void BMaterialInst::UpdateInOutPoints(const QString& path, const MaterialInOutPoint& point)
{
    MaterialInOutPoint& record = m_points[path];
    record.srcPath = point.srcPath;
    record.trimIn = point.trimIn;
    record.trimOut = point.trimOut;
}

void BMaterialInst::ToJson(QJsonObject& draft) const
{
    if (m_points.isEmpty())
        return;
    QJsonArray array;
    for (const MaterialInOutPoint& p : m_points) {
        QJsonObject element;
        element.insert(QStringLiteral("srcPath"), p.srcPath);
        element.insert(QStringLiteral("trimIn"), p.trimIn);
        element.insert(QStringLiteral("trimOut"), p.trimOut);
        array.append(element);
    }
    draft.insert(QLatin1String(kKey), array);
}

int BMaterialInst::FromJson(const QJsonObject& draft)
{
    int added = 0;
    for (const QJsonValue& value : draft.value(QLatin1String(kKey)).toArray()) {
        const QJsonObject element = value.toObject();
        const QString path = element.value(QStringLiteral("srcPath")).toString();
        if (path.isEmpty())
            continue;
        MaterialInOutPoint point;
        point.srcPath = path;
        point.trimIn = qint64(element.value(QStringLiteral("trimIn")).toDouble());
        point.trimOut = qint64(element.value(QStringLiteral("trimOut")).toDouble());
        AddInOutPoints(path, point);
        ++added;
    }
    return added;
}
