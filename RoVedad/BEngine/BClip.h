#pragma once
// The editor's timeline clip: a Qt object that is also the engine clip of one
// engine item. Everything the engine renders lives in the item and is read and
// written through the engine clip; the clip adds the editor-side state (id,
// key frames, marks, user data, speed and keying copies, fonts, the asset it
// was made from) and turns every engine clip event into a Qt signal.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>

#include "BAssetInfo.h"
#include "BClipRecords.h"
#include "BKeyframeManager.h"
#include "timelineObject/QmClip.h"

class BTrack;
class BDraftClip;

// Key-frame time -> (parameter id, value) pairs, values as Qt variants.
using BKeyVariantMap = QMap<long long, QList<QPair<int, QVariant>>>;

class BClip : public QObject, public qma::QmClip {
    Q_OBJECT
    Q_PROPERTY(qint64 trimOut READ GetTrimOut WRITE SetTrimOutProp)
    Q_PROPERTY(qint64 trimIn READ GetTrimIn WRITE SetTrimInProp)
    Q_PROPERTY(qint64 inPoint READ GetInPoint WRITE SetInPointProp)
    Q_PROPERTY(qint64 outPoint READ GetOutPoint WRITE SetOutPointProp)
    Q_PROPERTY(qint64 duration READ GetDuration)
    Q_PROPERTY(qint64 m_id READ GetId WRITE SetId)
    Q_PROPERTY(QString fileNamePath READ GetFileNamePath)
    Q_PROPERTY(qint64 network_font_id READ NetworkFontId WRITE SetNetworkFontId)
    Q_PROPERTY(qint64 font_id READ FontId WRITE SetFontId)

public:
    // The property holding the opacity a clip had before the export hid it
    // (an int); the draft stores that value while the clip is hidden.
    static constexpr const char* kOpacityBeforeExport = "kivoOpacityBeforeExport";

    // Wraps an existing engine item; track may be null (no engine track).
    BClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    // Adds a new engine item for the file at time on the track.
    BClip(const char* path, qma::QmClipType type, long long time, const QString& name, BTrack* track,
          QObject* parent = nullptr);
    ~BClip() override;

    // Overridable operations (engine clip's GetDuration and IsValid are
    // inherited; clip kinds override GetDuration).
    virtual int UpdateInPoint(long long time);
    // Allowed duration range (minimum, maximum); (0, 0) except for transitions.
    virtual QPair<int64_t, int64_t> GetDurationLimits();
    // Copies the editor-side settings of other: key frames, keying, speed
    // copy and font ids. Not the id, marks, user data, freeze flag or files.
    virtual void Clone(BClip* other);
    // Whether a transition may join this clip to a neighbour.
    virtual bool CanBeSwitched();
    // Reverses or restores the clip; marks follow the new trim in.
    virtual bool Upend(bool reverse, bool notify);
    bool OpenPropMatting(bool open) override;
    bool SetPropMattingColor(long long colour) override;
    bool SetPropMattingTolerance(float value) override;
    bool SetPropMattingSoftness(float value) override;
    bool SetPropMattingRadius(float value) override;
    // The chroma key's tolerance, softness or radius (paramId) while it is
    // dragged: the clip's record changes at once, the engine's copy through
    // the canvas worker's queue (FlushPostedWrites waits for it).
    void PostPropMatting(int paramId, float value);

    // Structure.
    void ChangeParent(QPointer<BTrack> track);
    // Removes the transition on the side of time (before the clip's middle:
    // the one before it, else the one after it): its engine item at once, its
    // clip object through deleteLater.
    void RemoveSwtichClipAt(long long time);
    void UpdateAssetInfo(const BAssetInfo& info);
    const BAssetInfo& AssetInfo() const { return m_assetInfo; }

    // Identity and files.
    long long GetId() const { return m_id; }
    void SetId(long long id) { m_id = id; }
    qma::QmClipType GetClipType() const { return Type(); }
    QString GetName() const;
    bool IsClip(void* item) const { return item != nullptr && item == Item(); }
    bool IsInnerDataUsable() const { return IsValid(); }
    QString GetFileNamePath() const { return fileNamePath; }
    QString GetSrcFilePath();
    QString OriginSrcFile() const { return m_originSrcFile; }
    void SetOriginSrcFile(const QString& path) { m_originSrcFile = path; }

    // Times (engine clip time bases, ms).
    long long GetOriginTrimIn();
    long long GetOriginTrimOut();
    long long GetOriginDuration();
    double SpeedDuration();
    // Whether the current timeline's position (seek position when
    // useSeekPos, else play position) lies on the clip.
    bool IsClipUnderPreview(bool useSeekPos);

    // Audio.
    int GetAudioChannels();
    int GetAudioSampRate();
    void UpdateFadeDuration();

    // Speed.
    BSpeedInfo SpeedInfo() const { return m_speedInfo; }
    void GetSpeed(BSpeedInfo& out) const { out = m_speedInfo; }
    // Stores the record and, with apply, sets it on the engine clip. Answers
    // true on success: always without apply, and with apply when the engine
    // accepted the speed; false when the engine refused it. Key frames are
    // refreshed either way.
    bool SetSpeed(const BSpeedInfo& info, bool apply);
    bool IsSpeeded() const { return m_speedInfo.IsSpeeded(); }

    // Keying.
    SBMatting MattingInfo() const { return m_mattingInfo; }
    void SetMattingInfo(const SBMatting& info);
    bool IsOpenPropMatting() { return IsPropMattingOpen(); }

    // Fonts and freeze frame.
    void SetFontId(qint64 id) { font_id = id; }
    qint64 FontId() const { return font_id; }
    void SetNetworkFontId(qint64 id) { network_font_id = id; }
    qint64 NetworkFontId() const { return network_font_id; }
    void SetFreezeImage(bool freeze) { m_freezeImage = freeze; }
    bool IsFreezeImage() const { return m_freezeImage; }

    // Geometry.
    void SetVertexRect(const QList<QPointF>& points, long long time);
    // Corner points at time; empty when the engine gives fewer than 4.
    QList<QPointF> GetVertexRect(long long time);
    QList<QPointF> GetUnCropRect(long long time);

    // Marks, in the clip's trim time base.
    void AddMark(long long time);
    void DeleteMarkPoint(long long time);
    void ClearMarkPoint();
    void SetMarkSet(const QSet<long long>& marks);
    QSet<long long> GetMarkSet() const { return m_markSet; }
    // Where a mark lies on the timeline: in point + mark - speed rate x
    // trim-in. The pins drawn on the clip, their hover highlight and the
    // snap points all place marks with this.
    long long MarkToTimeline(long long mark);
    void RemoveOverBorderMark();

    // User data.
    void SetData(const QString& key, const QVariant& value) { m_userData.insert(key, value); }
    QVariant Data(const QString& key) const { return m_userData.value(key); }

    // Key frames (forwarded to the key-frame manager; none for transitions).
    void InitKeyframeManager();
    std::shared_ptr<BKeyframeManager> GetKeyframeManager() const { return m_keyframeManager; }
    void CloneKeyframeManager(const std::shared_ptr<BKeyframeManager>& other);
    bool AddKeyframe(long long time, int paramId, const QVariant& value, bool atGivenTime);
    bool AddKeyframeInteranal(long long time, int paramId, const BKeyValue& value, bool atGivenTime);
    bool DeleteKeyframeByParam(int paramId);
    bool DeleteKeyframe(long long time, int paramId);
    bool DeleteAllKeyframe();
    void DeleteKeyframeByTimestamp(long long time);
    bool IsKeyframe(int paramId, long long time);
    bool HasKeyframe(int paramId);
    bool HasKeyframe(const QList<int>& paramIds);
    long long GetParamPreTimestamp(int paramId, long long time);
    long long GetParamNextTimestamp(int paramId, long long time);
    QList<long long> GetParamTimestamp(int paramId);
    void RefreshTimeStmpByID(int paramId);
    void RefreshAllKeyframe();
    void OnInOutPointChanged();
    // Key-frame time -> (parameter id, value read from the engine).
    BKeyVariantMap GetAllKeyframe();
    BKeyValueMap GetAllKeyframeInternal();
    void ResetAllUIKeyframe(const BKeyVariantMap& frames);
    // QVariant type id of a key-frame value type: int 2, float 6, pair 26, else 0.
    static int VariantType(const std::type_info& type);

    // Per-clip draft JSON: 0 success, 1 failure (errors collects what failed).
    int fromJson(const std::string& json, QJsonObject& errors);
    std::string toJson();
    // The same record as an object (empty without a record).
    QJsonObject toJsonObject();

signals:
    void sigClearTransitionClip(void* item);
    void SignalUpdateKeyframe(int64_t timestamp, bool remove);
    void SignalUpdateButtonStatus(bool reset = false);
    void sigDeleteKeyframe(int paramID, int64_t time);
    void sigUnpendChange();
    void sigAddMark();
    void signalUpend();
    void signalMute();
    void signalAudioAttach();
    void signalAudioDetach();
    void signalSpeed();
    void signalFont();
    void signalPosition();
    void signalVertexPos();
    void signalVertexScale();
    void signalVertexRotation();
    void signalVertexRect();
    void signalPropMatting();
    void signalMediaParamChanged(int mediaParam);
    void signalOpacity();
    void signalZoom();
    void signalPos();
    void signalAngle();
    void signalFlipX();
    void signalFlipY();
    void signalVolume();
    void signalFadeIn();
    void signalFadeOut();
    void signalNoiseCancel();
    void signalColorTemp();
    void signalColorHue();
    void signalColorBright();
    void signalColorContrast();
    void signalColorHighLght();
    void signalColorShadow();
    void signalColorSature();
    void signalColorSharp();
    void signalColorVignette();
    void signalSubttFontName();
    void signalPropSubttFont();
    void signalSubttColor();
    void signalSubttBold();
    void signalSubttUnder();
    void signalSubttItalic();
    void signalSubttTextSpac();
    void signalSubttLineSpac();
    void signalSubttAlign();
    void signalSubttOutlineEnable();
    void signalSubttOutlineColor();
    void signalSubttOutlineThick();
    void signalSubttShadowEnable();
    void signalSubttShadowColor();
    void signalSubttShadowOpac();
    void signalSubttShadowBlur();
    void signalSubttShadowDis();
    void signalSubttShadowAngle();
    void signalSubttBorderEnable();
    void signalSubttBorderColor();
    void signalSubttBorderOpac();
    void signalFilterIntensity();
    void signalEffectIntensity();

public slots:
    void UpdateKeyframeByTrim(int64_t value, bool isLeft);

protected:
    // Runs inside the engine-clip operation that raised the event.
    void OnClipEvent(qma::ClipEvent event, int param);

    bool m_freezeImage = false;
    std::shared_ptr<BKeyframeManager> m_keyframeManager;
    QString fileNamePath;
    QString m_originSrcFile;
    BSpeedInfo m_speedInfo;
    long long m_id = 0;
    QSet<long long> m_markSet;
    std::shared_ptr<BDraftClip> m_draftClip;
    SBMatting m_mattingInfo;
    BAssetInfo m_assetInfo;
    qint64 network_font_id = 0;
    qint64 font_id = 0;
    QMap<QString, QVariant> m_userData;

private:
    void Construct();
    void SetTrimOutProp(qint64 t) { UpdateTrimOut(t); }
    void SetTrimInProp(qint64 t) { UpdateTrimIn(t); }
    void SetInPointProp(qint64 t) { UpdateInPoint(t); }
    void SetOutPointProp(qint64 t) { UpdateOutPoint(t); }
};
