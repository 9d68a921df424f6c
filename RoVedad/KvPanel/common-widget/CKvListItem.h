// A tree-widget row that is also a Qt object and carries the material it
// shows.
#pragma once

#include "KvRecords.h"

#include <QObject>
#include <QTreeWidgetItem>

class CKvListItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT
public:
    explicit CKvListItem(QTreeWidget* parent = nullptr) : QTreeWidgetItem(parent) {}

    const AssetItemInfo& info() const { return m_info; }
    void setInfo(const AssetItemInfo& info) { m_info = info; }

private:
    AssetItemInfo m_info;
};
