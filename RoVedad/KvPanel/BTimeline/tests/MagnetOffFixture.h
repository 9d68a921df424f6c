// Track list tests with the magnet off, the zoom held at 0.1 px per ms, a
// video-clip helper and a small source widget for real drags.
#pragma once

#include <QAbstractButton>

#include "TimelineFixture.h"

namespace timeline_test {

class MagnetOffTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        Settle(150);  // the widget's first ruler update comes 100 ms after Init
        HoldZoom();
        if (QAbstractButton* button = widget->magnetSwitch()) {
            button->setChecked(false);
        }
        widget->Config()->setMagnet(false);
        source = new QWidget(widget.get());
        source->setGeometry(0, 0, 24, 24);
        source->show();
        source->raise();
    }

    // A video clip of lengthMs at atMs on the row.
    BClipWidget* Add(BTrackWidget* track, long long atMs, long long lengthMs = 1000)
    {
        BClipWidget* w = track->AddClipWidget(Asset(Video(), 1), atMs * 0.1, 0, lengthMs);
        EXPECT_NE(nullptr, w);
        return w;
    }

    // Where a real drag starts (RealDrag.h).
    QWidget* source = nullptr;
};

}  // namespace timeline_test
