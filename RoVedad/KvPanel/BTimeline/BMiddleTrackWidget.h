// The main track row and the bottom dummy row of the track list.
//
// The main track is the row of the video's main sequence: its model track is
// the timeline's main track, its height is fixed at 66 px, clips added to it
// follow the main-track mute switch, and with the magnet on it keeps its
// clips packed from 0 with placeholder clips (kind 12) in the gaps.
//
// The bottom dummy row is an empty row that accepts any drop.
#pragma once

#include "BTrackWidget.h"

class BTrackRulesDelegate;
class QPainter;

class BMiddleTrackWidget : public BTrackWidget {
    Q_OBJECT
public:
    BMiddleTrackWidget(BTrackRulesDelegate* rulesDelegate, int index, QWidget* parent);

    // Lays a placeholder into every gap of at least one frame (bounds of 0
    // mean no bound); magnet on only.
    void UpdatePlaceHolders(long long fromTime, long long toTime);
    // Packs the clips that start at or after fromTime; the distance of the
    // last move, 0 when nothing moved or the magnet is off.
    long long AlignLeft(long long fromTime);
    // Deletes trailing placeholders and merges neighbouring ones.
    void OptimizationPlaceHolders();
    long long GetLastClipOutPoint();

    using BTrackWidget::AddClipWidget;
    bool IsMainTrack() const override { return true; }
    QJsonObject toJson() override;
    int fromJson(QJsonObject& track, QJsonObject& trackErrors) override;

public slots:
    void AttachClipWidget(BClipWidget* widget) override;
    BClipWidget* AddClipWidget(const BAssetInfo& asset, double x) override;
    void slot_clipWidget_destory() override;
    void UpdateTrackWidgets() override;
    void updateTrackHeightSyn() override;

signals:
    void sigMoveEvent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEmptyInfo(QPainter* painter);

private:
    // The row's widgets in timeline order (dead ones left out).
    QList<QPointer<BClipWidget>> Sorted() const;
    bool MagnetOn();

    BTrackRulesDelegate* m_rulesDelegate = nullptr;
};

class BBottomDummyTrackWidget : public BTrackWidget {
    Q_OBJECT
public:
    BBottomDummyTrackWidget(int index, QWidget* parent);

protected:
    void dropEvent(QDropEvent* event) override;
};
