// Replacing a clip's material (not built yet: the track list keeps one so
// that replacement can be hooked in without touching it).
#pragma once

#include <QObject>

class BMaterilReplacement : public QObject {
    Q_OBJECT
public:
    explicit BMaterilReplacement(QObject* parent) : QObject(parent) {}
};
