#include "BTimeLineRuler.h"

#include <QJsonArray>

#include <algorithm>

#include "BSnapshotValues.h"

BTimeLineRuler::BTimeLineRuler(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("BTimeLineRuler")); }

void BTimeLineRuler::AddMark(int64_t time)
{
    m_marks.insert(time);
    emit sigMarksChanged();
}

void BTimeLineRuler::RemoveMark(int64_t time)
{
    if (m_marks.remove(time)) {
        emit sigMarksChanged();
    }
}

void BTimeLineRuler::ClearMarks()
{
    m_marks.clear();
    emit sigMarksChanged();
}

QJsonObject BTimeLineRuler::toJson() const
{
    QList<int64_t> sorted = m_marks.values();
    std::sort(sorted.begin(), sorted.end());
    QJsonArray marks;
    for (int64_t t : sorted) {
        marks.append(QJsonObject{{QStringLiteral("key"), static_cast<double>(t)}});
    }
    return QJsonObject{{QStringLiteral("MarkPointInfo"), marks}};
}

void BTimeLineRuler::fromJson(const QJsonObject& object, QJsonObject* errors)
{
    m_marks.clear();
    QJsonArray bad;
    for (const QJsonValue& mark : object.value(QStringLiteral("MarkPointInfo")).toArray()) {
        long long key = 0;
        if (!snapvalue::ReadInteger(mark.toObject(), QStringLiteral("key"), 0, key)) {
            bad.append(mark);
            continue;
        }
        m_marks.insert(key);
    }
    if (errors && !bad.isEmpty()) {
        errors->insert(QStringLiteral("MarkPointInfo"), bad);
    }
    emit sigMarksChanged();
}
