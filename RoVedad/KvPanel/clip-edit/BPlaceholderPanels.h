#pragma once
// Stand-ins for the panels of other parts of the editor that the panel
// manager creates: the caption panels, the multi-clip panels and the
// text-to-speech panels. They carry the constructors and signals the manager
// connects and show "not available yet" until their own code arrives.

#include <tuple>
#include <utility>
#include <vector>

#include "BPanelInterface.h"

struct AssetItemInfo;

class BPlaceholderPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BPlaceholderPanel(QWidget* parent, ClipEditMiddle* middle = nullptr);
};

class BCaptionPanel : public BPlaceholderPanel {
    Q_OBJECT
public:
    explicit BCaptionPanel(QWidget* parent) : BPlaceholderPanel(parent) {}
    void setRotate(int angle) { m_rotate = angle; }
    void setScale(float x, float y) { m_scale = {x, y}; }
    void setPosition(float x, float y) { m_position = {x, y}; }
    int rotate() const { return m_rotate; }
    QPointF scale() const { return m_scale; }
    QPointF position() const { return m_position; }

signals:
    void signalCaptionTextChanged(QString text);
    void signalCaptionVertexChanged();

private:
    int m_rotate = 0;
    QPointF m_scale{1, 1};
    QPointF m_position;
};

class BCaptionGroupPanel : public BPlaceholderPanel {
    Q_OBJECT
public:
    explicit BCaptionGroupPanel(QWidget* parent) : BPlaceholderPanel(parent) {}
    void play() override { ++m_plays; }
    void stop() override { ++m_stops; }
    bool showBottom() override { return false; }
    int plays() const { return m_plays; }
    int stops() const { return m_stops; }

signals:
    void signalAlignClip(QPointer<BClip> clip);
    void signalClipSelected(QPointer<BClip> clip, bool, bool);
    void signalCaptionDelete(QPointer<BClip> clip);
    void signalCaptionTextChanged(QString text);
    void signalCaptionVertexChanged();
    void signalTimelinePlay(qint64 in, qint64 out);
    void signalTimelineStop();

private:
    int m_plays = 0;
    int m_stops = 0;
};

// The multi-clip panels: each reports a changed parameter of the selection.
class BMultiPlaceholderPanel : public BPlaceholderPanel {
    Q_OBJECT
public:
    BMultiPlaceholderPanel(QWidget* parent, ClipEditMiddle* middle) : BPlaceholderPanel(parent, middle) {}
signals:
    void signalChangeParams();
};

class BFramesPanel : public BMultiPlaceholderPanel {
    Q_OBJECT
public:
    BFramesPanel(QWidget* parent, ClipEditMiddle* middle) : BMultiPlaceholderPanel(parent, middle) {}
};
class BAudiosPanel : public BMultiPlaceholderPanel {
    Q_OBJECT
public:
    BAudiosPanel(QWidget* parent, ClipEditMiddle* middle) : BMultiPlaceholderPanel(parent, middle) {}
};
class BCaptionsPanel : public BMultiPlaceholderPanel {
    Q_OBJECT
public:
    BCaptionsPanel(QWidget* parent, ClipEditMiddle* middle) : BMultiPlaceholderPanel(parent, middle) {}
};
class BColorsPanel : public BMultiPlaceholderPanel {
    Q_OBJECT
public:
    BColorsPanel(QWidget* parent, ClipEditMiddle* middle) : BMultiPlaceholderPanel(parent, middle) {}
};
class BFiltersPanel : public BMultiPlaceholderPanel {
    Q_OBJECT
public:
    BFiltersPanel(bool forFilter, QWidget* parent, ClipEditMiddle* middle)
        : BMultiPlaceholderPanel(parent, middle), m_forFilter(forFilter)
    {}
    bool forFilter() const { return m_forFilter; }

private:
    bool m_forFilter;
};

class BTTSPanelBase : public BPlaceholderPanel {
    Q_OBJECT
public:
    explicit BTTSPanelBase(QWidget* parent) : BPlaceholderPanel(parent) {}
    bool showBottom() override { return false; }
signals:
    void sigVoiceApplyAll(std::vector<std::pair<BClip*, QString>> items,
                          std::vector<std::tuple<qint64, QString, QString>> ttvItems, bool replace, QString voiceId,
                          bool isClone);
    void sigStopPlaySound();
    void sigStartPlaySound(const AssetItemInfo* info, qint64 time);
};
class BTTSPanel : public BTTSPanelBase {
    Q_OBJECT
public:
    explicit BTTSPanel(QWidget* parent) : BTTSPanelBase(parent) {}
};
class BTTSPanelV2 : public BTTSPanelBase {
    Q_OBJECT
public:
    explicit BTTSPanelV2(QWidget* parent) : BTTSPanelBase(parent) {}
};
