// The process-wide registry of material in and out points: the range the
// user chose for a material in the monitor preview, by the material's file
// path, so the material arrives trimmed when it is added or dragged later.
// Main thread only. It belongs to the open project: cleared when another
// project opens, saved with the draft ("materialInOutPoints") and read back.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

struct MaterialInOutPoint {
    QString srcPath;     // the key it is stored under
    qint64 trimIn = 0;   // milliseconds into the material
    qint64 trimOut = 0;  // milliseconds into the material
};

class BMaterialInst : public QObject {
    Q_OBJECT
public:
    // The instance, created on first use and never destroyed.
    static BMaterialInst* Inst();
    explicit BMaterialInst(QObject* parent = nullptr);

    // Stores the record, replacing any under the path.
    void AddInOutPoints(const QString& path, const MaterialInOutPoint& point);
    // The record under the path (created when absent) takes the values.
    void UpdateInOutPoints(const QString& path, const MaterialInOutPoint& point);
    void ClearInOutPoints() { m_points.clear(); }
    // Paths compare exactly (letter case included).
    const QMap<QString, MaterialInOutPoint>& InOutPoints() const { return m_points; }

    // Writes "materialInOutPoints" (elements "srcPath", "trimIn", "trimOut")
    // into the draft's object, only when the registry is not empty.
    void ToJson(QJsonObject& draft) const;
    // Adds every valid element of the draft's "materialInOutPoints" back;
    // returns how many were added.
    int FromJson(const QJsonObject& draft);

private:
    static BMaterialInst* material_inst_;
    QMap<QString, MaterialInOutPoint> m_points;
};
