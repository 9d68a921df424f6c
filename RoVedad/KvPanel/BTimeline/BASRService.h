// Speech recognition for captions. No recogniser is available on this
// platform yet: every request is answered "not available".
#pragma once

#include <QObject>
#include <QString>

class BASRService : public QObject {
    Q_OBJECT
public:
    explicit BASRService(QObject* parent = nullptr) : QObject(parent) {}
    bool IsAvailable() const { return false; }
    // Answers at once with sigASRDone(false, "not available").
    void Recognize(const QString&) { emit sigASRDone(false, QStringLiteral("not available")); }

signals:
    void sigASRDone(bool ok, const QString& message);
};
