// Stand-ins for the panels of the main editing window until their modules
// exist: the material browser, the monitor and the property panels. Each is
// a named, labelled frame that answers the calls the window makes and
// reports each command it receives (commandReceived), so the window's
// routing can be seen.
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

class KvBrowserPlaceholder : public KvPanelPlaceholder {
    Q_OBJECT
public:
    explicit KvBrowserPlaceholder(QWidget* parent);

    void importByAction();
    void deleteAllSelectedItems();
    void OnTimelineDidLoad() { command(QStringLiteral("timelineDidLoad")); }
    void OnShotClipSelected(const QString& clipId) { command(QStringLiteral("shotClipSelected:") + clipId); }
    // The media bin's file list: kept as the draft gave it.
    QJsonArray getAssetsJsonArray() const { return m_assets; }
    void initListByDraft(const QJsonArray& assets) { m_assets = assets; }

private:
    QJsonArray m_assets;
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

class KvPanelManagerPlaceholder : public KvPanelPlaceholder {
    Q_OBJECT
public:
    explicit KvPanelManagerPlaceholder(QWidget* parent);
    void onDraftPathChange(const QString& path) { command(QStringLiteral("draftPath:") + path); }
};
