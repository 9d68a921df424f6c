// The clip widget of the kinds that show an icon and a name instead of
// pictures or a waveform: filters, effects and colour adjustments, and for
// now captions, stickers, three-series and missing-file clips too. It
// restores the clip's trim range from the draft before the clip's own record.
#pragma once

#include "BClipWidget.h"

// The application's default font family.
extern const char* const kDefaultFontFamily;

class BResizableClipWidget : public BClipWidget {
    Q_OBJECT
public:
    BResizableClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);

    // Applies "trimOut" then "trimIn" to the engine clip, then the base reading.
    int fromJson(QJsonObject& obj, QJsonObject& errors) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
