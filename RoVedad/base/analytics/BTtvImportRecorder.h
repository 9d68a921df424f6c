// Counts text-to-video imports per key in the settings store "BTtvImportRecorder".
#pragma once

#include <QString>

class BTtvImportRecorder {
public:
    static BTtvImportRecorder* GetInstance();
    // The stored count; 0 when missing.
    int GetImportedCount(const QString& key) const;
    // Stores the count plus one.
    void addImportedCount(const QString& key);
};
