// The popup menu of the seven picture aspect ratios, each a row with a ratio
// icon, its text and a check mark on the current choice; it reports the
// ratio the user picks.
#pragma once

#include "CKvMenu.h"
#include "KvWidgetAction.h"

#include <QVector>

class KvExportAspectRatioMenu : public CKvMenu {
    Q_OBJECT
public:
    explicit KvExportAspectRatioMenu(QWidget* parent = nullptr);

    // Marks the row of the code; a code without a row leaves none marked.
    void setType(const AspectRatio& type);
    void updateActionStatus(const AspectRatio& type);
    // Marks the row of the code and reports it.
    void ActionTriggered(const AspectRatio& type);

    // The rows in menu order and their codes.
    const QVector<KvWidgetAction*>& rows() const { return m_rows; }
    static const QVector<AspectRatio>& rowCodes();

signals:
    void aspectRatioType(const AspectRatio& type);

private:
    QVector<KvWidgetAction*> m_rows;
};
