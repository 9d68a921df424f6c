// The text-to-video shot control: keeps shot tracks and their links while
// clips are re-created. Until text-to-video layout exists it intercepts
// nothing and counts what the track list shows.
#pragma once

#include <QString>

class BTrackListWidget;

class BTtvShotControl {
public:
    static BTtvShotControl* instance()
    {
        static BTtvShotControl control;
        return &control;
    }
    void StartTtvShotOperation(const QString& name) { m_operation = name; }
    void EndTtvShotOperation(const QString&) { m_operation.clear(); }
    QString CurrentOperation() const { return m_operation; }
    // Whether a running shot operation keeps emptied rows: never yet.
    bool isIntercept() const { return false; }

private:
    QString m_operation;
};
