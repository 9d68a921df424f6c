// Stand-in for the monitor panel of the main editing window until its
// module exists: a named, labelled frame that answers the calls the window
// makes and reports each command it receives (commandReceived), so the
// window's routing can be seen.
#pragma once

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

struct AssetItemInfo;
struct BAssetInfo;
class BDraftManager;

class KvPanelPlaceholder : public QFrame {
    Q_OBJECT
public:
    KvPanelPlaceholder(const QString& objectName, const QString& title, QWidget* parent);

    // Records one command ("undo", "import" ...).
    void command(const QString& name);
    const QStringList& commands() const { return m_commands; }

signals:
    void commandReceived(const QString& name);

private:
    QStringList m_commands;
};

class KvPlayerPlaceholder : public KvPanelPlaceholder {
    Q_OBJECT
public:
    explicit KvPlayerPlaceholder(QWidget* parent);

    void OnPlayFrame() { command(QStringLiteral("playFrame")); }
    void OnShowFullScreen() { command(QStringLiteral("fullScreen")); }
    void OnShowNormalScreen() { command(QStringLiteral("normalScreen")); }
    void OnMoveSelectedClipsPosition(int key) { command(QStringLiteral("move:%1").arg(key)); }
    void OnSetCurrentTimeForPreviewTrimIn() { command(QStringLiteral("trimIn")); }
    void OnSetCurrentTimeForPreviewTrimOut() { command(QStringLiteral("trimOut")); }
    void OnShorcutToCloseMattingStraw() {}
    // The render view's rectangle in global coordinates: the whole stand-in.
    QRect GetGlobalRenderViewRect() const;
};

};
