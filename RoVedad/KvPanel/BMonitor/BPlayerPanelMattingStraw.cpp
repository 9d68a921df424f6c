#include "BPlayerPanelMattingStraw.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMonitorResources.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CKvReminderWidget.h"
#include "CQmPreviewWidget.h"
#include "KivoLog.h"
#include "QmParams.h"

namespace {

// A media parameter's id by its name in the parameter table.
#define P(name) qma::ParamId(qma::MediaParam::name)

constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindLong = 3;
constexpr int kMaskSelector = 100;
constexpr int kTransitionClip = 10;
constexpr int kRenderAttempts = 5;

struct ListedParam {
    int id;
    int kind;
    double neutral;
    int keyId;  // the key-frame list of the parameter, 0 for none
};

// The parameters neutralised for the still, in writing order.
const ListedParam kListed[] = {
    {P(ColorTemp), kKindInt, 0, P(KeyColorTemp)},
    {P(ColorHue), kKindInt, 0, P(KeyColorHue)},
    {P(ColorBright), kKindInt, 0, P(KeyColorBright)},
    {P(ColorContrast), kKindInt, 0, P(KeyColorContrast)},
    {P(ColorHighlight), kKindInt, 0, P(KeyColorHighlight)},
    {P(ColorSaturation), kKindInt, 0, P(KeyColorSaturation)},
    {P(ColorSharpness), kKindInt, 0, P(KeyColorSharpness)},
    {P(ColorShadow), kKindInt, 0, P(KeyColorShadow)},
    {P(ColorVignette), kKindInt, 0, P(KeyColorVignette)},
    {P(Opacity), kKindInt, 100, P(KeyAlpha)},
    {P(ChromaOn), kKindInt, 0, 0},
    {P(ChromaColor), kKindLong, 0, 0},
    {P(ChromaTolerance), kKindFloat, 0, 0},
    {P(ChromaSoftness), kKindFloat, 0, 0},
    {P(ChromaRadius), kKindFloat, 0, 0},
};

constexpr int kChromaOn = P(ChromaOn);
constexpr int kMaskType = P(MaskType);
constexpr int kMaskFeather = P(MaskFeather);
constexpr int kMaskReverse = P(MaskReverse);
constexpr int kMaskRound = P(MaskRound);
constexpr int kPosition = P(Position);
constexpr int kScale = P(Scale);
constexpr int kRotation = P(Rotation);
#undef P

const ListedParam* FindListed(int id)
{
    for (const ListedParam& p : kListed) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

BTimeline* CurrentTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager ? manager->CurTimeline().data() : nullptr;
}

long long SeekPos()
{
    BTimeline* timeline = CurrentTimeline();
    return timeline ? timeline->GetCurSeekPos() : 0;
}

}  // namespace

// ---------------------------------------------------------------- loupe

MattingStrawLabel::MattingStrawLabel(QWidget* parent) : QLabel(parent)
{
    kivo::InitMonitorResources();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_icon = QPixmap(QStringLiteral(":/res/svg/monitor/color_absorber.svg"));
}

void MattingStrawLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, m_icon);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRect(QPoint(10, 20), QPoint(49, 59)));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(11, 21, m_loupe.width() - 2, m_loupe.height() - 2), 20, 20);
    painter.setClipPath(clip);
    painter.drawPixmap(10, 20, m_loupe);
    painter.setClipping(false);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRoundedRect(QRect(26, 36, 6, 6), 1, 1);
}

// ---------------------------------------------------------------- picker

BPlayerPanelMattingStraw::BPlayerPanelMattingStraw(QWidget* parent) : QWidget(parent)
{
    m_loupe = new MattingStrawLabel(this);
    m_loupe->setFixedSize(61, 61);
    m_loupe->hide();
    for (const ListedParam& p : kListed) {
        m_paramIds << p.id;
    }
}

BPlayerPanelMattingStraw::~BPlayerPanelMattingStraw()
{
    delete m_hotZone;
    m_hotZone = nullptr;
    ShowOrHideTrack(true);
}

void BPlayerPanelMattingStraw::setVisible(bool visible) { QWidget::setVisible(visible && m_open); }

void BPlayerPanelMattingStraw::SetCurrentClip(QPointer<BClip> clip)
{
    m_clip = clip;
    UpdateClipRect();
}

void BPlayerPanelMattingStraw::UpdateClipRect()
{
    if (!m_clip || !m_preview) {
        return;
    }
    const QList<QPointF> corners = m_clip->GetVertexRect(SeekPos());
    if (corners.size() < 4) {
        return;
    }
    const float dx = static_cast<float>(width() - m_preview->width()) * 0.5f;
    const float dy = static_cast<float>(height() - m_preview->height()) * 0.5f;
    m_clipPolygon.clear();
    for (int i : {0, 3, 2, 1, 0}) {
        m_clipPolygon << m_preview->MapNormalizedToWidget(corners[i]) + QPointF(dx, dy);
    }
}

bool BPlayerPanelMattingStraw::IsInSwitchArea()
{
    BTimeline* timeline = CurrentTimeline();
    if (!m_open || !m_clip || !timeline) {
        return false;
    }
    BTrack* track = nullptr;
    for (BTrack* t : timeline->Tracks()) {
        if (static_cast<qma::QmTrack*>(t) == m_clip->Track()) {
            track = t;
        }
    }
    if (!track) {
        return false;
    }
    const long long seek = timeline->GetCurSeekPos();
    for (const QPointer<BClip>& clip : track->GetClips()) {
        if (clip && static_cast<int>(clip->GetClipType()) == kTransitionClip && clip->GetInPoint() < seek &&
            seek < clip->GetOutPoint()) {
            return true;
        }
    }
    return false;
}

bool BPlayerPanelMattingStraw::CheckMattingStrawAvailable()
{
    if (!m_open || !m_clip) {
        return false;
    }
    if (IsInSwitchArea()) {
        emit sigMattingStrawInvalid(InvalidInTransition);
        return false;
    }
    const long long seek = SeekPos();
    if (seek < m_clip->GetInPoint() || seek > m_clip->GetOutPoint()) {
        emit sigMattingStrawInvalid(InvalidOutOfClip);
        return false;
    }
    return true;
}

void BPlayerPanelMattingStraw::ChangeMattingStrawStatus(bool open, QWidget* panel)
{
    m_panel = panel;
    if (!open) {
        Close();
        return;
    }
    m_open = true;
    if (!CheckMattingStrawAvailable()) {
        return;
    }
    if (!m_clip || !m_preview) {
        Close();
        return;
    }
    const long long id = m_clip->GetId();
    if (!m_clipColors.contains(id)) {
        // The entry goes with its clip.
        connect(m_clip.data(), &QObject::destroyed, this, [this, id] { m_clipColors.remove(id); });
    }
    const long long packed = m_clip->GetPropMattingColor();
    m_clipColors.insert(id, QColor((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF));

    if (BTimeline* timeline = CurrentTimeline()) {
        timeline->Stop(false);
    }
    delete m_hotZone;
    m_hotZone = new HotZoneWhiteList(window(), HotZoneWhiteList::MousePress | HotZoneWhiteList::KeyPress, nullptr);
    m_hotZone->Register(this);
    m_hotZone->Register(panel);
    connect(m_hotZone, &HotZoneWhiteList::EventBeyondWhiteList, this,
            [this](HotZoneWhiteList::Event event, QEvent*, bool*) { OnCloseMattingStrawByEvent(event); });
    setMouseTracking(true);

    UpdateClipRect();
    RecordClipParam();
    ShowOrHideTrack(false);
    SetClipDefalutParam();
    int w = 0, h = 0;
    m_preview->GetEngineDrawArea(w, h);
    m_frame = QImage();
    bool rendered = false;
    BEngineManager* manager = BEngineManager::Inst();
    for (int attempt = 0; manager && attempt < kRenderAttempts && !rendered; ++attempt) {
        rendered = manager->GetTimelineImgae(SeekPos(), w, h, m_frame, CurrentTimeline()) && !m_frame.isNull();
        if (!rendered) {
            qDebug() << " GetTimelineImgae error";
        }
    }
    RecoverClipParam();
    if (!rendered) {
        // Sampling an empty image would report invalid colours: close with a
        // message instead.
        KLOG_WARN("Colour picker: no still of {} ms could be rendered", SeekPos());
        CKvReminderWidget::Show(tr("The picture could not be read; please try again."), window());
        Close();
        emit sigMattingStrawInvalid(InvalidNoFrame);
    }
}

void BPlayerPanelMattingStraw::Close()
{
    m_open = false;
    delete m_hotZone;
    m_hotZone = nullptr;
    setMouseTracking(false);
    setCursor(Qt::ArrowCursor);
    m_loupe->hide();
    hide();
    ShowOrHideTrack(true);
}

void BPlayerPanelMattingStraw::ShowOrHideTrack(bool show)
{
    BTimeline* timeline = CurrentTimeline();
    if (!m_clip || !timeline) {
        return;
    }
    qma::QmTrack* own = m_clip->Track();
    for (BTrack* track : timeline->Tracks()) {
        if (static_cast<qma::QmTrack*>(track) == own) {
            track->BlockVideo(0);
        } else {
            track->BlockVideo(show ? 0 : 3);
        }
    }
}

bool BPlayerPanelMattingStraw::IsKeyed(int id) const
{
    const ListedParam* listed = FindListed(id);
    if (!listed || !listed->keyId || !m_clip) {
        return false;
    }
    std::vector<long long> times;
    return m_clip->GetKeyTimes(listed->keyId, times) && !times.empty();
}

bool BPlayerPanelMattingStraw::ReadParam(int id, int kind, ClipParam& out) const
{
    out = ClipParam();
    out.kind = kind;
    long long seek = SeekPos();
    int rc = -1;
    switch (kind) {
    case kKindInt: rc = m_clip->GetMediaParam(id, &out.value.i, &seek, nullptr); break;
    case kKindFloat: rc = m_clip->GetMediaParam(id, nullptr, nullptr, &out.value.f); break;
    case kKindLong: rc = m_clip->GetMediaParam(id, nullptr, &out.value.ll, nullptr); break;
    default: break;
    }
    return rc == 0;
}

void BPlayerPanelMattingStraw::WriteParam(int id, const ClipParam& param)
{
    // Writes that the engine thread makes are queued without waiting for it:
    // the still's render and FlushPostedWrites come after them.
    const float f = param.value.f;
    switch (param.kind) {
    case kKindInt: m_clip->PostMediaParam(id, param.value.i, SeekPos(), nullptr, 0); break;
    case kKindFloat: m_clip->PostMediaParam(id, 0, 0, &f, sizeof f); break;
    case kKindLong: m_clip->PostMediaParam(id, 0, param.value.ll, nullptr, 0); break;
    default: break;
    }
}

void BPlayerPanelMattingStraw::RecordClipParam()
{
    if (!m_open || !m_clip) {
        return;
    }
    m_savedParams.clear();
    for (const ListedParam& p : kListed) {
        // A parameter that cannot be read (a key never made) or that has key
        // frames is left alone: a write at the seek position would add or
        // move a key frame.
        ClipParam param;
        if (!IsKeyed(p.id) && ReadParam(p.id, p.kind, param)) {
            m_savedParams.insert(p.id, param);
        }
    }
    long long seek = SeekPos();
    m_maskRead = m_clip->GetMediaParam(kMaskType, &m_maskType, nullptr, nullptr) == 0;
    m_clip->GetMediaParam(kMaskFeather, &m_maskFeather, &seek, nullptr);
    int selector = kMaskSelector;
    m_clip->GetMediaParam(kPosition, &selector, &seek, m_maskCenter);
    selector = kMaskSelector;
    m_clip->GetMediaParam(kScale, &selector, &seek, m_maskScale);
    selector = kMaskSelector;
    m_clip->GetMediaParam(kRotation, &m_maskRotation, &seek, &selector);
    int reverse = 0;
    m_clip->GetMediaParam(kMaskReverse, &reverse, &seek, nullptr);
    m_maskReverse = reverse > 0;
    m_clip->GetMediaParam(kMaskRound, &m_maskRoundAngle, &seek, nullptr);
}

void BPlayerPanelMattingStraw::SetClipDefalutParam()
{
    if (!m_open || !m_clip) {
        return;
    }
    for (const ListedParam& p : kListed) {
        auto it = m_savedParams.constFind(p.id);
        if (it == m_savedParams.constEnd()) {
            continue;
        }
        ClipParam neutral;
        neutral.kind = it->kind;
        if (neutral.kind == kKindInt) {
            neutral.value.i = static_cast<int>(p.neutral);
        } else if (neutral.kind == kKindFloat) {
            neutral.value.f = static_cast<float>(p.neutral);
        } else {
            neutral.value.ll = static_cast<long long>(p.neutral);
        }
        WriteParam(p.id, neutral);
    }
    if (m_maskRead && m_maskType != 0) {
        m_clip->PostMediaParam(kMaskType, 0, 0, nullptr, 0);
    }
}

void BPlayerPanelMattingStraw::RecoverClipParam()
{
    if (!m_open || !m_clip) {
        return;
    }
    // Any chroma setting switches keying on again, so the switch itself is
    // written last.
    for (const ListedParam& p : kListed) {
        auto it = m_savedParams.constFind(p.id);
        if (p.id != kChromaOn && it != m_savedParams.constEnd()) {
            WriteParam(p.id, *it);
        }
    }
    if (m_savedParams.contains(kChromaOn)) {
        WriteParam(kChromaOn, m_savedParams.value(kChromaOn));
    }
    if (m_maskRead && m_maskType != 0) {
        m_clip->PostMediaParam(kMaskType, m_maskType, 0, nullptr, 0);
    }
    // One wait for every queued write: the reads below see them made.
    m_clip->FlushPostedWrites();
    long long seek = SeekPos();
    if (m_maskRead && m_maskType != 0) {
        // Only what the switch changed is written back.
        int feather = 0;
        m_clip->GetMediaParam(kMaskFeather, &feather, &seek, nullptr);
        if (feather != m_maskFeather) {
            m_clip->SetMediaParam(kMaskFeather, m_maskFeather, 0, nullptr);
        }
        float pair[2] = {0, 0};
        int selector = kMaskSelector;
        m_clip->GetMediaParam(kPosition, &selector, &seek, pair);
        if (pair[0] != m_maskCenter[0] || pair[1] != m_maskCenter[1]) {
            m_clip->SetMediaParam(kPosition, kMaskSelector, seek, m_maskCenter);
        }
        selector = kMaskSelector;
        m_clip->GetMediaParam(kScale, &selector, &seek, pair);
        if (pair[0] != m_maskScale[0] || pair[1] != m_maskScale[1]) {
            m_clip->SetMediaParam(kScale, kMaskSelector, seek, m_maskScale);
        }
        int rotation = 0;
        selector = kMaskSelector;
        m_clip->GetMediaParam(kRotation, &rotation, &seek, &selector);
        if (rotation != m_maskRotation) {
            selector = kMaskSelector;
            m_clip->SetMediaParam(kRotation, m_maskRotation, seek, &selector);
        }
        int value = 0;
        m_clip->GetMediaParam(kMaskReverse, &value, &seek, nullptr);
        if ((value > 0) != m_maskReverse) {
            m_clip->SetMediaParam(kMaskReverse, m_maskReverse ? 1 : 0, 0, nullptr);
        }
        m_clip->GetMediaParam(kMaskRound, &value, &seek, nullptr);
        if (value != m_maskRoundAngle) {
            m_clip->SetMediaParam(kMaskRound, m_maskRoundAngle, 0, nullptr);
        }
    }
    // Every restored value is read back; a mismatch is reported.
    m_mismatches.clear();
    for (auto it = m_savedParams.constBegin(); it != m_savedParams.constEnd(); ++it) {
        ClipParam now;
        const bool read = ReadParam(it.key(), it->kind, now);
        const bool same = read && (it->kind == kKindFloat  ? now.value.f == it->value.f
                                   : it->kind == kKindLong ? now.value.ll == it->value.ll
                                                           : now.value.i == it->value.i);
        if (!same) {
            m_mismatches << it.key();
        }
    }
    if (m_maskRead) {
        int type = 0;
        m_clip->GetMediaParam(kMaskType, &type, nullptr, nullptr);
        if (type != m_maskType) {
            m_mismatches << kMaskType;
        }
    }
    for (int id : m_mismatches) {
        KLOG_WARN("Colour picker: clip parameter {:#x} did not read back as it was", id);
    }
}

// ---------------------------------------------------------------- pointer

bool BPlayerPanelMattingStraw::CanSample() const
{
    return m_open && m_clip && m_preview && m_clipColors.contains(m_clip->GetId());
}

bool BPlayerPanelMattingStraw::InsidePicture(const QPoint& p) const
{
    return m_preview->geometry().contains(p) && m_clipPolygon.containsPoint(p, Qt::OddEvenFill);
}

QPoint BPlayerPanelMattingStraw::FramePixel(const QPoint& p) const
{
    int w = 0, h = 0;
    m_preview->GetEngineDrawArea(w, h);
    return QPoint(static_cast<int>(p.x() - (width() - w) * 0.5), static_cast<int>(p.y() - (height() - h) * 0.5));
}

void BPlayerPanelMattingStraw::PutFallbackBack()
{
    emit sigMattingStrawColorChanged(QPoint(0, 0), m_clipColors.value(m_clip->GetId()));
}

void BPlayerPanelMattingStraw::mouseMoveEvent(QMouseEvent* event)
{
    if (!CanSample()) {
        m_loupe->hide();
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_pointer = event->pos();
    if (InsidePicture(m_pointer) && !m_frame.isNull()) {
        const QPoint px = FramePixel(m_pointer);
        const QColor colour = m_frame.valid(px) ? m_frame.pixelColor(px) : QColor();
        emit sigMattingStrawColorChanged(px, colour);
        m_loupe->SetLoupe(QPixmap::fromImage(m_frame.copy(QRect(px.x() - 20, px.y() - 20, 40, 40))));
        setCursor(QCursor(m_loupe->grab(), 7, 21));
    } else {
        setCursor(Qt::ArrowCursor);
        m_loupe->hide();
        PutFallbackBack();
    }
    QWidget::mouseMoveEvent(event);
}

void BPlayerPanelMattingStraw::mousePressEvent(QMouseEvent* event)
{
    grabMouse();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (CanSample()) {
        if (InsidePicture(event->pos())) {
            m_pressedInPicture = true;
        } else {
            m_loupe->hide();
            setCursor(Qt::ArrowCursor);
            PutFallbackBack();
            emit sigMattingStrawInvalid(InvalidClickOutside);
        }
    } else {
        m_loupe->hide();
        setCursor(Qt::ArrowCursor);
    }
    QWidget::mousePressEvent(event);
}

void BPlayerPanelMattingStraw::mouseReleaseEvent(QMouseEvent* event)
{
    releaseMouse();
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (CanSample()) {
        if (InsidePicture(event->pos())) {
            if (m_pressedInPicture && !m_frame.isNull()) {
                const QPoint px = FramePixel(event->pos());
                const QColor colour = m_frame.valid(px) ? m_frame.pixelColor(px) : QColor();
                emit sigMattingStrawColorSelected(px, colour);
                if (m_clip) {
                    m_clipColors.insert(m_clip->GetId(), colour);
                }
                setCursor(Qt::ArrowCursor);
            }
            m_pressedInPicture = false;
        } else {
            setCursor(Qt::ArrowCursor);
            m_pressedInPicture = false;
            PutFallbackBack();
            emit sigMattingStrawInvalid(InvalidClickOutside);
        }
    } else {
        m_loupe->hide();
        setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void BPlayerPanelMattingStraw::leaveEvent(QEvent* event)
{
    if (CanSample()) {
        setCursor(Qt::ArrowCursor);
        m_loupe->hide();
        PutFallbackBack();
    }
    QWidget::leaveEvent(event);
}

void BPlayerPanelMattingStraw::OnCloseMattingStrawByEvent(int event)
{
    if (!CanSample()) {
        return;
    }
    m_loupe->hide();
    setCursor(Qt::ArrowCursor);
    PutFallbackBack();
    if (event == HotZoneWhiteList::MousePress) {
        emit sigMattingStrawInvalid(InvalidClickOutside);
    } else if (event == HotZoneWhiteList::KeyPress) {
        emit sigMattingStrawInvalid(InvalidKeyPress);
    }
}
