// One cloud draft as the cloud-draft list shows it.
#pragma once

#include <QString>
#include <QtGlobal>

struct SSVCloudDraftInfo {
    QString id;  // the draft id in decimal
    QString draft_name;
    QString draft_url;  // address of the draft package
    QString cover;      // address of the cover picture
    qint64 mtime = 0;   // modification time as the service gives it
    qint64 video_duration = 0;
    qint64 file_size = 0;
};
