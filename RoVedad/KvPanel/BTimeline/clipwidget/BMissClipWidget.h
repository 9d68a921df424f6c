// The widgets of two kinds that do little of their own. A missing-file clip
// (kind 13) keeps its draft object as it was read, so that saving writes the
// clip back with every key it had, its "AssetInfo" included; a placeholder
// (kind 12) is a plain block that fills a gap of the main track.
// GUI thread only.
#pragma once

#include "BResizableClipWidget.h"

class BMissClipWidget : public BResizableClipWidget {
    Q_OBJECT
public:
    BMissClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);

    // Keeps obj, restores the clip's place from it and sets only the clip's
    // "originClipType", "originSrcFile" and "originDuration". Returns 0.
    int fromJson(QJsonObject& obj, QJsonObject& errors) override;
    // The kept object completed with the clip's own record; keys of the
    // read "AssetInfo" that the record does not write are kept too.
    QJsonObject toJson() override;

    void SetLastJson(const QJsonObject& json) { m_lastJson = json; }
    QJsonObject LastJson() const { return m_lastJson; }
    // The kind the clip had before its file went missing; 0 for another clip.
    int OriginClipType() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

class BPlaceholderClipWidget : public BClipWidget {
    Q_OBJECT
public:
    using BClipWidget::BClipWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
