// The block of a transition across the cut between two clips of a row. It
// follows the transition's in point and duration, applies a duration typed
// into the property panel to the selected transition, fits the transition
// back into the limits its neighbours allow and removes itself once the
// transition no longer joins two clips. GUI thread only.
#pragma once

#include "BClipWidget.h"

class BTransitionClipWidget : public BClipWidget {
    Q_OBJECT
public:
    BTransitionClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);
    ~BTransitionClipWidget() override;

    void UpdateGeo() override;
    QJsonObject toJson() override;
    int fromJson(QJsonObject& obj, QJsonObject& errors) override;

    // Sets a new duration, kept inside the transition's limits.
    void EditDuration(int ms);
    // Deletes the widget of a transition that no longer joins two clips and
    // keeps the block above its neighbours.
    void CheckSelfState();
    // The clip exists and its engine item is usable.
    bool IsValid() const;
    // Brings the duration back into the limits after a neighbour changed.
    void UpdateWhenLimitsChanged();

signals:
    // The transition's duration or presence changed.
    void sigClipResized();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnDurationEdited(int ms);

private:
    // Left edge (px) of the last effective placement; negative: never placed.
    int lastGeoX = -100;
};
