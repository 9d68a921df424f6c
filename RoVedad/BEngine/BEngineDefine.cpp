#include "BEngineDefine.h"

const QString ClipMimeData::data_type = QStringLiteral("ClipMimeData");
