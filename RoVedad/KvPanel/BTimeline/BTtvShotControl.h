// The text-to-video shot control: keeps shot tracks and their links while
// clips are re-created. Until text-to-video layout exists it intercepts
// nothing and counts what the track list shows.
#pragma once

#include <QList>
#include <QString>

struct BAssetInfo;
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
    // Places each shot's speech in its shot (assets carry their shot index):
    // no shot layout is recognised yet, so there is nothing to place.
    void ProcessTtvShotTts(const QList<BAssetInfo>&, bool) {}

private:
    QString m_operation;
};
