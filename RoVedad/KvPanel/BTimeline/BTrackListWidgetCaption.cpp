// Speech recognition of clips into captions. The recogniser (BASRService)
// answers every request "not available" on this platform, and the user is
// told so; nothing is placed.
#include "BTrackListWidget.h"
#include "BClip.h"
#include "clipwidget/BClipWidget.h"

void BTrackListWidget::CaptionIdentif(QList<QPointer<BClipWidget>> widgets)
{
    QString source;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (w && w->GetClip()) {
            source = w->AssetInfo().srcPath;
            break;
        }
    }
    if (source.isEmpty()) {
        return;
    }
    QMetaObject::Connection answer =
        connect(&m_asr, &BASRService::sigASRDone, this, [this](bool ok, const QString& message) {
            if (!ok) {
                ShowReminder(tr("Speech recognition: %1").arg(message));
            }
        });
    m_asr.Recognize(source);
    disconnect(answer);
}
