#include "OldProjectReader.h"

#include "BClipRecords.h"
#include "BFrameGrid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace oldproject {

namespace {

using Attrs = QXmlStreamAttributes;

constexpr int kMaxDepth = 64;
// Factors with which the earlier product's positions map to the editor's.
constexpr double kPosX = 3.025602804020708;
constexpr double kPosY = 3.670475045099218;

const QStringList& PictureSuffixes()
{
    static const QStringList suffixes{"gif", "jpg", "jpeg", "png"};
    return suffixes;
}

QString Tr(const char* text) { return QCoreApplication::translate("TransformOldDraft", text); }

bool Flag(const Attrs& a, const char* name) { return a.value(QLatin1String(name)) == QLatin1String("true"); }
double Real(const Attrs& a, const char* name) { return a.value(QLatin1String(name)).toDouble(); }
float Float(const Attrs& a, const char* name) { return a.value(QLatin1String(name)).toFloat(); }
int Int(const Attrs& a, const char* name) { return a.value(QLatin1String(name)).toInt(); }
QString Text(const Attrs& a, const char* name) { return a.value(QLatin1String(name)).toString(); }
bool Has(const Attrs& a, const char* name) { return a.hasAttribute(QLatin1String(name)); }
qint64 Ms(const Attrs& a, const char* name) { return MicrosToMs(a.value(QLatin1String(name)).toLongLong()); }

// A clip's plain speed; a missing or non-positive one plays at normal speed
// (a rate of 0 would make the clip endless).
QJsonObject PlainSpeed(const Attrs& a)
{
    const double speed = Real(a, "speed");
    return {{"speedRate", speed > 0 && std::isfinite(speed) ? speed : 1.0}, {"BSpeedType", 1}};
}

// Truncation toward zero of a value that may lie beyond int (then clamped).
qint64 Trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<qint64>(std::max(-9.0e15, std::min(9.0e15, std::trunc(v))));
}

// Decimal material ids that fit a 32-bit signed integer.
bool IsMaterialId(const QString& id)
{
    if (id.isEmpty() || id.size() > 10)
        return false;
    for (const QChar c : id) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    bool ok = false;
    id.toInt(&ok);
    return ok;
}

// Ids that may be joined to a folder: digits, or the built-in default "-4".
bool IsFolderId(const QString& id) { return id == QLatin1String("-4") || IsMaterialId(id); }

QJsonObject SpeedNeutral()
{
    return {{"BSpeedType", 1}, {"pointListX", QJsonArray()}, {"pointListY", QJsonArray()}, {"speedRate", 1}};
}

QJsonObject MaskDefault()
{
    return {{"maskType", 0},   {"maskFeather", 0},   {"maskCenterX", 0},    {"maskCenterY", 0},  {"maskScaleX", 1},
            {"maskScaleY", 1}, {"maskRotation", 0},  {"maskRoundAngle", 0}, {"maskReverse", 0}};
}

// Built once; callers get shared copies.
QJsonObject FullCut()
{
    static const QJsonObject cut{{"bottom", 1}, {"left", 0}, {"right", 1}, {"top", 0}};
    return cut;
}
QJsonObject FullRect()
{
    static const QJsonObject rect{{"B", 1}, {"L", 0}, {"R", 1}, {"T", 0}};
    return rect;
}

// A colour attribute "r,g,b,a" with components 0..1.
struct Colour {
    bool present = false;
    int value = 0;
    float alpha = 0;
};

Colour ReadColour(const Attrs& a, const char* name)
{
    Colour c;
    const QStringList parts = Text(a, name).split(QLatin1Char(','));
    if (parts.size() != 4)
        return c;
    c.present = true;
    int rgba[4];
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        rgba[i] = static_cast<int>(Trunc(parts[i].toFloat() * 255.0f));
        valid = valid && rgba[i] >= 0 && rgba[i] <= 255;
    }
    if (valid) {
        c.value = rgba[0] * 65536 + rgba[1] * 256 + rgba[2];
        c.alpha = parts[3].toFloat();
    }
    return c;
}

qint64 Percent(float a) { return static_cast<qint64>(std::floor(static_cast<double>(a * 100.0f) + 0.5)); }

int AlignCode(const QString& align, bool vertical)
{
    static const char* const names[] = {"left", "center", "right", "top", "vcenter", "bottom"};
    static const int horizontal[] = {0, 1, 2, 3, 4, 5};
    static const int verticalCodes[] = {3, 4, 5, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        if (align == QLatin1String(names[i]))
            return vertical ? verticalCodes[i] : horizontal[i];
    }
    return 0;
}

// The speed-curve text "(x,y)(x,y)...": true when it names a curve (every
// third group, from the first, is a point).
bool HasSpeedCurve(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(')'), Qt::SkipEmptyParts);
    return pieces.size() >= 3;
}

// Values that travel between the readers of one clip (reset per clip).
struct ClipState {
    int rawWidth = 0;
    int rawHeight = 0;
    float scale = 0;
    double tx = 0;
    double ty = 0;
    double countPosX = 0;
    double countPosY = 0;
    double countScale = 0;
    bool inverseRegion = false;
};

struct Track {
    QJsonObject object;
    bool hasIndex = false;
    int index = 0;
    int order = 0;
    QVector<QJsonObject> clips;
};

class Reader {
public:
    Reader(const QByteArray& xml, const QString& draftDir, const Services& services)
        : m_draftDir(draftDir), m_services(services), m_size(xml.size())
    {
        // Read through a device: the stream reader then decodes the text a
        // block at a time, several times faster than when it is handed the
        // whole byte array.
        m_buffer.setData(xml);
        m_buffer.open(QIODevice::ReadOnly);
        m_xml.setDevice(&m_buffer);
        m_xml.setNamespaceProcessing(false);
        m_xml.setEntityExpansionLimit(0);
    }

    Conversion Run();

private:
    // ------------------------------------------------------------ tokens
    // Reads one token. False at the end, on a fault (malformed or truncated
    // text, a DTD or entity reference, nesting deeper than 64) or a cancel.
    bool Next()
    {
        if (m_fault)
            return false;
        if (m_services.cancel && m_services.cancel->load()) {
            m_fault = kCancelled;
            return false;
        }
        Progress();
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxDepth) {
                m_fault = kUnreadable;
                return false;
            }
            return true;
        case QXmlStreamReader::EndElement: --m_depth; return true;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid: m_fault = kUnreadable; return false;
        case QXmlStreamReader::EndDocument: return false;
        default: return true;
        }
    }

    void Progress()
    {
        if (!m_services.progress || m_size <= 0)
            return;
        const int percent = static_cast<int>(80 * m_xml.characterOffset() / m_size);
        if (percent != m_percent) {
            m_percent = percent;
            m_services.progress(percent);
        }
    }

    bool IsStart() const { return m_xml.tokenType() == QXmlStreamReader::StartElement; }
    bool IsStart(const char* name) const { return IsStart() && m_xml.name() == QLatin1String(name); }
    // Call on a start element: the depth its end element returns to.
    int Level() const { return m_depth - 1; }
    // A token inside the element whose Level() was taken, or false at its end.
    bool Inside(int level) { return Next() && !(m_xml.tokenType() == QXmlStreamReader::EndElement && m_depth == level); }
    void Skip()
    {
        const int level = Level();
        while (Inside(level)) {
        }
    }

    // ------------------------------------------------------------ files
    // A media path of the project, cleaned and resolved against the XML
    // folder, as the canonical path of an existing regular file.
    int ResolveMedia(const QString& raw, QString& path) const
    {
        if (raw.isEmpty())
            return kMissingFile;
        const QString absolute = QDir::cleanPath(QDir(m_draftDir).absoluteFilePath(raw));
        const QString canonical = QFileInfo(absolute).canonicalFilePath();
        struct stat st {};
        if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return kMissingFile;
        path = canonical;
        return kOk;
    }

    Material Fetch(const QString& id, int category)
    {
        if (m_services.cancel && m_services.cancel->load()) {
            m_fault = kCancelled;
            return {};
        }
        Progress();
        Material material = m_services.fetchMaterial ? m_services.fetchMaterial(id, category) : Material{};
        if (material.path.isEmpty() && material.code == kOk)
            material.code = kMaterialUnavailable;
        if (m_services.cancel && m_services.cancel->load())
            m_fault = kCancelled;
        return material;
    }

    void File(Track& track, QJsonObject& clip)
    {
        clip.insert("m_id", static_cast<double>(BNextClipId()));
        track.clips.push_back(clip);
    }

    // ------------------------------------------------------------ parsers
    int Project();
    void Footages();
    int Timeline();
    int Tracks(bool video);
    int VideoTrack(Track& track);
    int AudioTrack(Track& track);
    int Clips(Track& track, const char* element, int (Reader::*clip)(Track&));
    int Video(Track& track);
    void VideoChildren(QJsonObject& clip);
    int Audio(Track& track);
    int Transitions();
    void Attachment(QJsonObject& target, int kind);
    void TimelineMarks();
    void ClipMarks(QJsonObject& clip);
    int TimelineFxs();
    void FxParams(QJsonObject& target);
    void MaskParams(QJsonObject& target);
    void VideoFxs(QJsonObject& clip);
    void Positioner(QJsonObject& clip);
    void KeyFrames(QJsonObject& target, int kind);
    void KeyFrame(const Attrs& a, QJsonObject& target);
    int Captions(Track& track, bool stickers);
    int CaptionParams(const Attrs& a, QJsonObject& clip);
    int StickerParams(const Attrs& a, QJsonObject& clip, Track& track);
    QJsonObject Draft(int& code);
    QJsonArray OrderedTracks();

    QBuffer m_buffer;
    QXmlStreamReader m_xml;
    QString m_draftDir;
    const Services& m_services;
    qint64 m_size;
    int m_percent = -1;
    int m_depth = 0;
    int m_fault = kOk;

    int m_width = 0;
    int m_height = 0;
    int m_mainTrackMute = 0;
    bool m_firstVideoTrack = true;
    bool m_sawTimeline = false;
    QStringList m_footages;
    QVector<Track> m_tracks;  // kept in read order; clips belong to their own track
    QMap<int, QVector<QJsonObject>> m_fxClips;  // timeline effect clips by layer
    QVector<qint64> m_markPoints;
    QVector<StillJob> m_stills;
    ClipState m_state;
};

qint64 KeyFrameTime(const Attrs& a) { return BFrameGrid::SnapMs(static_cast<double>(Ms(a, "time"))); }

Conversion Reader::Run()
{
    Conversion result;
    int code = Project();
    if (code == kOk) {
        // The rest of the document must still be well formed and complete.
        while (Next()) {
        }
    }
    if (m_fault)
        code = m_fault;
    else if (code == kOk && (m_xml.hasError() || !m_sawTimeline))
        code = kUnreadable;
    if (code == kOk)
        result.draft = Draft(code);
    result.code = code;
    if (code == kOk)
        result.stills = m_stills;
    return result;
}

int Reader::Project()
{
    while (Next()) {
        if (!IsStart())
            continue;
        if (m_xml.name() != QLatin1String("SVProject"))
            return kUnreadable;
        const int level = Level();
        while (Inside(level)) {
            if (IsStart("footages")) {
                Footages();
            } else if (IsStart("timeline")) {
                m_sawTimeline = true;
                if (const int code = Timeline())
                    return code;
            } else if (IsStart()) {
                Skip();
            }
        }
        return kOk;
    }
    return kUnreadable;
}

void Reader::Footages()
{
    const int level = Level();
    while (Inside(level)) {
        if (IsStart("footage"))
            m_footages << Text(m_xml.attributes(), "name");
        if (IsStart())
            Skip();
    }
}

int Reader::Timeline()
{
    const Attrs a = m_xml.attributes();
    m_width = Int(a, "resWidth");
    m_height = Int(a, "resHeight");
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        int code = kOk;
        if (IsStart("videoTracks")) {
            m_mainTrackMute = Int(m_xml.attributes(), "mute");
            code = Tracks(true);
        } else if (IsStart("audioTracks")) {
            code = Tracks(false);
        } else if (IsStart("timelineVideoFxs")) {
            code = TimelineFxs();
        } else if (IsStart("markPoints")) {
            TimelineMarks();
        } else {
            Skip();
        }
        if (code)
            return code;
    }
    return kOk;
}

int Reader::Tracks(bool video)
{
    const char* const name = video ? "videoTrack" : "audioTrack";
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart(name))
            continue;
        const Attrs a = m_xml.attributes();
        const bool hasIndex = Has(a, "uiIndex");
        const int index = Int(a, "uiIndex");
        if (video && (!hasIndex || index == -1)) {
            Skip();
            continue;
        }
        Track track;
        track.object = QJsonObject{{"BTrackLastSplitPos", 0}, {"BTrackType", video ? 0 : 1}};
        track.hasIndex = hasIndex;
        track.index = index;
        if (hasIndex)
            track.object.insert("trackIndex", index);
        if (video && m_firstVideoTrack) {
            track.object.insert("MiddleTrack", true);
            m_firstVideoTrack = false;
        }
        if (const int code = video ? VideoTrack(track) : AudioTrack(track))
            return code;
        track.order = m_tracks.size();
        m_tracks.push_back(track);
    }
    return kOk;
}

int Reader::VideoTrack(Track& track)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        int code = kOk;
        if (IsStart("videos"))
            code = Clips(track, "video", &Reader::Video);
        else if (IsStart("transitions"))
            code = Transitions();
        else if (IsStart("trackCaptions"))
            code = Captions(track, false);
        else if (IsStart("trackStickers"))
            code = Captions(track, true);
        else
            Skip();  // "attachments" of a track and compound captions write nothing
        if (code)
            return code;
    }
    return kOk;
}

int Reader::AudioTrack(Track& track)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (IsStart("audios")) {
            if (const int code = Clips(track, "audio", &Reader::Audio))
                return code;
        } else {
            Skip();
        }
    }
    return kOk;
}

// A clip list ("videos", "audios"): each element of the clip kind becomes a
// clip, anything else is skipped.
int Reader::Clips(Track& track, const char* element, int (Reader::*clip)(Track&))
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (!IsStart(element)) {
            Skip();
            continue;
        }
        if (const int code = (this->*clip)(track))
            return code;
    }
    return kOk;
}

int Reader::Video(Track& track)
{
    const Attrs a = m_xml.attributes();
    const int clipType = Int(a, "clipType");
    QString path = Text(a, "path");
    QString oriPath = Text(a, "oriPath");
    QString displayName = Text(a, "displayName");
    if (displayName.isEmpty())
        displayName = QFileInfo(oriPath).completeBaseName();
    if ((clipType >= 1 && clipType <= 4) || QFileInfo(path).fileName().contains(QLatin1String("default_transparent.png"))) {
        Skip();
        return kOk;
    }
    m_state = ClipState();
    const QString reversePath = Text(a, "reversePath");
    const QString materialId = Text(a, "materialLibraryId");
    const bool splitAudio = Flag(a, "splitAudio");
    const bool freeze = Flag(a, "enableClipFreezeFrame");
    const double volume = Real(a, "volume") * 100;
    const qint64 inPoint = Ms(a, "inPoint"), outPoint = Ms(a, "outPoint");
    const qint64 trimIn = Ms(a, "trimIn"), trimOut = Ms(a, "trimOut");

    QJsonObject clip{{"FromSVDraft", true},
                     {"IsDBVolume", false},
                     {"10301", splitAudio ? 0 : static_cast<double>(Trunc(volume))},
                     {"10302", static_cast<double>(Ms(a, "fadeInDuration"))},
                     {"10303", static_cast<double>(Ms(a, "fadeOutDuration"))},
                     {"10031", splitAudio || volume != 0 ? 1 : 0},
                     {"FreezeImage", freeze}};
    if (splitAudio)
        clip.insert("1000d", 1);

    // The material must exist as a regular file, also for a freeze frame.
    QString source;
    if (const int code = ResolveMedia(oriPath, source))
        return code;
    if (freeze) {
        const qint64 position = Ms(a, "freezeFrameTrimPos");
        const QByteArray key = source.toUtf8() + '\n' + QByteArray::number(position);
        const QString still = m_draftDir + QStringLiteral("/upend/") +
                              QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
                              QStringLiteral(".jpg");
        m_stills.push_back({source, position, still});
        source = still;
        path = still;
    }
    if (!reversePath.isEmpty() && path == reversePath)
        clip.insert("upend", true);
    if (HasSpeedCurve(Text(a, "curvesSpeedString")))
        return kSpeedCurve;
    clip.insert("BSpeedInfo", PlainSpeed(a));
    clip.insert("outPoint", static_cast<double>(outPoint));
    clip.insert("inPoint", static_cast<double>(inPoint));
    clip.insert("trimIn", static_cast<double>(trimIn));
    clip.insert("trimOut", static_cast<double>(trimOut));
    if (materialId.isEmpty())
        displayName = QFileInfo(source).fileName();
    const qint64 duration = outPoint - inPoint + trimIn + trimOut;
    const bool picture = PictureSuffixes().contains(QFileInfo(source).suffix().toLower());
    clip.insert("AssetInfo", QJsonObject{{"content", materialId},
                                         {"coverPath", QString()},
                                         {"displayName", displayName},
                                         {"itemName", displayName},
                                         {"duration", static_cast<double>(duration)},
                                         {"srcPath", source},
                                         {"type", picture ? 3 : 1},
                                         {"width", -1},
                                         {"height", -1}});
    clip.insert("duration", static_cast<double>(duration));
    clip.insert("fileNamePath", source);
    VideoChildren(clip);
    File(track, clip);
    return kOk;
}

void Reader::VideoChildren(QJsonObject& clip)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (IsStart("videoFxs") || IsStart("rawVideoFxs"))
            VideoFxs(clip);
        else if (IsStart("positioner"))
            Positioner(clip);
        else if (IsStart("markPoints"))
            ClipMarks(clip);
        else if (IsStart("keyFrames"))
            KeyFrames(clip, 1);
        else
            Skip();
    }
}

int Reader::Audio(Track& track)
{
    const Attrs a = m_xml.attributes();
    m_state = ClipState();
    const QString rawPath = Text(a, "path");
    QString displayName = Text(a, "displayName");
    if (displayName.isEmpty())
        displayName = QFileInfo(rawPath).completeBaseName();
    const qint64 inPoint = Ms(a, "inPoint"), outPoint = Ms(a, "outPoint");
    const qint64 trimIn = Ms(a, "trimIn"), trimOut = Ms(a, "trimOut");
    const qint64 duration = outPoint - inPoint + trimIn + trimOut;
    QString path;
    if (const int code = ResolveMedia(rawPath, path))
        return code;
    if (HasSpeedCurve(Text(a, "curvesSpeedString")))
        return kSpeedCurve;
    QJsonObject clip{{"10301", Real(a, "volume") * 100},
                     {"10302", static_cast<double>(Ms(a, "fadeInDuration"))},
                     {"10303", static_cast<double>(Ms(a, "fadeOutDuration"))},
                     {"outPoint", static_cast<double>(outPoint)},
                     {"inPoint", static_cast<double>(inPoint)},
                     {"trimIn", static_cast<double>(trimIn)},
                     {"trimOut", static_cast<double>(trimOut)},
                     {"AssetInfo", QJsonObject{{"content", Text(a, "materialLibraryId")},
                                               {"coverPath", QString()},
                                               {"displayName", displayName},
                                               {"itemName", displayName},
                                               {"duration", static_cast<double>(duration)},
                                               {"srcPath", path},
                                               {"type", 2},
                                               {"width", -1},
                                               {"height", -1}}},
                     {"BSpeedInfo", PlainSpeed(a)},
                     {"duration", static_cast<double>(duration)},
                     {"fileNamePath", path},
                     {"IsDBVolume", false}};
    // Every child is read into: marks and key frames nested in "audioFxs" count.
    const int level = Level();
    while (Inside(level)) {
        if (IsStart("markPoints"))
            ClipMarks(clip);
        else if (IsStart("keyFrames"))
            KeyFrames(clip, 2);
    }
    File(track, clip);
    return kOk;
}

int Reader::Transitions()
{
    const int level = Level();
    while (Inside(level)) {
        if (IsStart())
            return kTransition;
    }
    return kOk;
}

void Reader::Attachment(QJsonObject& target, int kind)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (!IsStart("obj") || kind != 1) {
            Skip();
            continue;
        }
        const Attrs a = m_xml.attributes();
        Skip();
        const double w = m_state.rawWidth, h = m_state.rawHeight;
        if (!Has(a, "Type") || w <= 0 || h <= 0)
            continue;  // no mask type, or no picture size to place it in
        const int type = Int(a, "Type");
        const double rotation = Real(a, "Rotation");
        double cx = Real(a, "CenterX") / 558 * 1085;
        double cy = Real(a, "CenterY") / 270 * 572;
        const double mw = Real(a, "MaskWidth"), mh = Real(a, "MaskHeight");
        const double fw = Real(a, "SavedFeatherWidth");
        const double feather = type == 1 ? fw / static_cast<double>(0.4f) * 100 : fw * 0.25;
        double sx = 1, sy = 1;
        switch (type) {
        case 1: sx = sy = 10; break;
        case 2:
            sx = sy = mw;
            cx += mw * 1.510344 * w;
            cy += mw * 1.510344 * h;
            break;
        case 3: sx = mw / w, sy = mh / h; break;
        case 4: sx = mw / h, sy = mh / h; break;
        default: break;
        }
        target.insert("maskInfo", QJsonObject{{"maskType", type},
                                              {"maskFeather", static_cast<double>(Trunc(feather))},
                                              {"maskCenterX", cx / w},
                                              {"maskCenterY", cy / h},
                                              {"maskScaleX", sx},
                                              {"maskScaleY", sy},
                                              {"maskRotation", -rotation},
                                              {"maskRoundAngle", type == 3 ? Real(a, "RoundAngle") : 0.0},
                                              {"maskReverse", m_state.inverseRegion ? 1 : 0}});
    }
}

void Reader::TimelineMarks()
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (IsStart("mark") && Has(m_xml.attributes(), "time"))
            m_markPoints.push_back(Ms(m_xml.attributes(), "time"));
        Skip();
    }
}

void Reader::ClipMarks(QJsonObject& clip)
{
    // Marks are kept on the clip's own (source) time base.
    QJsonArray marks;
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (IsStart("mark") && Has(m_xml.attributes(), "time")) {
            const double t = static_cast<double>(Ms(m_xml.attributes(), "time"));
            marks.append(QJsonObject{{"key", t}, {"value_timestamp", t}});
        }
        Skip();
    }
    clip.insert("MarkPointInfo_oldDraft", marks);
}

int Reader::TimelineFxs()
{
    QMap<int, bool> layers;
    // Consecutive colour adjustments with one time range, up to four, make
    // one adjustment clip on the layer of the last of them; a leftover makes
    // its own clip.
    QJsonObject group;
    int groupSize = 0;
    qint64 groupStart = 0, groupLength = 0;
    int groupLayer = 0;
    auto flush = [&] {
        if (groupSize == 0)
            return;
        group.insert("m_id", static_cast<double>(BNextClipId()));
        m_fxClips[groupLayer].push_back(group);
        group = QJsonObject();
        groupSize = 0;
    };

    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (!IsStart("timelineVideoFx")) {
            Skip();
            continue;
        }
        const Attrs a = m_xml.attributes();
        const int layer = Int(a, "uiIndex");
        layers.insert(layer, true);
        m_state = ClipState();
        const qint64 start = Ms(a, "inPoint"), length = Ms(a, "duration");
        const QString id = Text(a, "materialLibraryId");
        const bool builtin = Text(a, "type") == QLatin1String("builtin");
        if (builtin ? !(id.isEmpty() || IsFolderId(id)) : !IsMaterialId(id))
            return kBadMaterial;
        const QString folder = m_services.materialDir + id;
        QJsonObject timing{{"BSpeedInfo", SpeedNeutral()},
                           {"duration", static_cast<double>(length)},
                           {"inPoint", static_cast<double>(start)},
                           {"outPoint", static_cast<double>(start + length)},
                           {"trimIn", 0},
                           {"trimOut", static_cast<double>(length)}};

        if (builtin) {
            if (groupSize == 4 || (groupSize > 0 && (start != groupStart || length != groupLength)))
                flush();
            if (groupSize == 0) {
                if (!QFileInfo::exists(folder))
                    return kMissingFile;
                group = timing;
                group.insert("maskInfo", MaskDefault());
                group.insert("fileNamePath", QString());
                group.insert("AssetInfo",
                             QJsonObject{{"content", id},
                                         {"coverPath", m_services.cacheDir + QStringLiteral("/Cover/576373c73db5b83d46e0be388566f17e636fa081.gif")},
                                         {"displayName", Tr("adjust")},
                                         {"duration", static_cast<double>(length)},
                                         {"itemName", Text(a, "displayName")},
                                         {"srcPath", folder},
                                         {"type", 11},
                                         {"width", -1},
                                         {"height", -1}});
                groupStart = start;
                groupLength = length;
            }
            ++groupSize;
            groupLayer = layer;
            const int fxLevel = Level();
            while (Inside(fxLevel)) {
                if (IsStart("fxParams"))
                    FxParams(group);
                else if (IsStart("keyFrames"))
                    KeyFrames(group, 11);
            }
            continue;
        }

        flush();
        const bool filter = Int(a, "uiType") == 1;
        QJsonObject fx = timing;
        fx.insert("maskInfo", MaskDefault());
        fx.insert(filter ? "10400" : "10501", static_cast<double>(Trunc(Real(a, "intensity") * 100)));
        const Material material = Fetch(id, filter ? 2 : 17);
        if (m_fault)
            return m_fault;
        if (material.path.isEmpty())
            return material.code;
        if (material.packageUrl.isEmpty() || !QFileInfo::exists(material.path))
            return kMissingFile;
        fx.insert("AssetInfo", QJsonObject{{"content", id},
                                           {"coverPath", material.coverPath},
                                           {"displayName", material.displayName},
                                           {"duration", static_cast<double>(length)},
                                           {"itemName", material.itemName},
                                           {"srcPath", material.path},
                                           {"type", filter ? 8 : 9},
                                           {"width", -1},
                                           {"height", -1},
                                           {"fontSrcPath", material.fontPath}});
        fx.insert("fileNamePath", material.path);
        const int fxLevel = Level();
        while (Inside(fxLevel)) {
            if (IsStart("keyFrames"))
                KeyFrames(fx, filter ? 8 : 9);
        }
        fx.insert("m_id", static_cast<double>(BNextClipId()));
        m_fxClips[layer].push_back(fx);
    }
    flush();
    for (auto it = layers.cbegin(); it != layers.cend(); ++it) {
        Track track;
        track.object = QJsonObject{{"BTrackLastSplitPos", 0}, {"BTrackType", 0}, {"trackIndex", it.key()}};
        track.hasIndex = true;
        track.index = it.key();
        track.clips = m_fxClips.take(it.key());
        track.order = m_tracks.size();
        m_tracks.push_back(track);
    }
    return kOk;
}

void Reader::FxParams(QJsonObject& target)
{
    struct Percent {
        const char* key;
        const char* id;
        double factor;
    };
    static const Percent floats[] = {
        {"Temperature", "10051", 100}, {"Tint", "10052", 100},      {"Brightness", "10053", 100},
        {"Contrast", "10054", 100},    {"Highlight", "10055", 100}, {"Shadow", "10056", 100},
        {"Saturation", "10057", 100},  {"Amount", "10058", 20},     {"Degree", "10059", 100},
    };
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (IsStart("exprVarMap"))
            continue;  // its parameters count too
        if (!IsStart("fxParam")) {
            Skip();
            continue;
        }
        const Attrs a = m_xml.attributes();
        const QString type = Text(a, "type"), key = Text(a, "key");
        if (type == QLatin1String("mask")) {
            MaskParams(target);
            continue;
        }
        Skip();
        if (type == QLatin1String("bool") && key == QLatin1String("Inverse Region")) {
            m_state.inverseRegion = Text(a, "value") == QLatin1String("true");
        } else if (type == QLatin1String("float")) {
            const double v = Real(a, "value");
            for (const Percent& p : floats) {
                if (key == QLatin1String(p.key))
                    target.insert(p.id, static_cast<double>(Trunc(v * p.factor)));
            }
            if (key == QLatin1String("Scale X") && v == -1)
                target.insert("10041", 1);
            if (key == QLatin1String("Scale Y") && v == -1)
                target.insert("10042", 1);
        }
    }
}

void Reader::MaskParams(QJsonObject& target)
{
    QVector<QPair<float, float>> points;
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        const Attrs a = m_xml.attributes();
        Skip();
        const QString type = Text(a, "type");
        if (m_xml.name() != QLatin1String("maskShape") || !Has(a, "vertices") ||
            (type != QLatin1String("polygon") && type != QLatin1String("cubicCurve")))
            continue;
        const QStringList parts = Text(a, "vertices").split(QLatin1Char(','));
        if (parts.isEmpty() || parts.size() % 2 != 0)
            continue;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            points.push_back({parts[i].toFloat(), parts[i + 1].toFloat()});
    }
    if (points.size() != 4)
        return;
    auto hundredths = [](float v) { return v * 100.0f / 100.0f; };
    const float x0 = points[0].first, y0 = points[0].second;
    const float x2 = points[2].first, y2 = points[2].second;
    const float left = hundredths((x0 + 1) * 0.5f), top = hundredths((1 - y0) * 0.5f);
    const float right = hundredths(1 - (1 - x2) * 0.5f), bottom = hundredths(1 - (y2 + 1) * 0.5f);
    target.insert("cutInfo", QJsonObject{{"bottom", static_cast<double>(bottom)},
                                         {"left", static_cast<double>(left)},
                                         {"right", static_cast<double>(right)},
                                         {"top", static_cast<double>(top)}});
    const double s = m_state.scale;
    const float w = static_cast<float>(m_state.rawWidth), h = static_cast<float>(m_state.rawHeight);
    m_state.tx = (m_state.tx * kPosX + s * (w * left) - s * (w * (1 - right))) / kPosX;
    m_state.ty = m_state.ty - s * (top * h) + s * ((1 - bottom) * h);
}

void Reader::VideoFxs(QJsonObject& clip)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (!IsStart("videoFx")) {
            Skip();
            continue;
        }
        const Attrs a = m_xml.attributes();
        if (Has(a, "rawImgWidth"))
            m_state.rawWidth = Int(a, "rawImgWidth");
        if (Has(a, "rawImgHeight"))
            m_state.rawHeight = Int(a, "rawImgHeight");
        clip.insert("cutInfo", FullCut());
        clip.insert("10033", FullRect());
        const int fxLevel = Level();
        while (Inside(fxLevel)) {
            if (IsStart("fxParams"))
                FxParams(clip);
            else if (IsStart("attachments"))
                Attachment(clip, 1);
        }
    }
}

void Reader::Positioner(QJsonObject& clip)
{
    const Attrs a = m_xml.attributes();
    if (Has(a, "scaleX")) {
        const float sx = Float(a, "scaleX"), sy = Float(a, "scaleY");
        clip.insert("10038", QJsonArray{static_cast<double>(sx), static_cast<double>(sy)});
        m_state.scale = sx;
    }
    if (Has(a, "tx"))
        m_state.tx = Float(a, "tx") * kPosX;
    if (Has(a, "ty"))
        m_state.ty = Float(a, "ty") * kPosY;
    if (Has(a, "opacity"))
        clip.insert("10043", static_cast<double>(Float(a, "opacity") * 100.0f));
    const int level = Level();
    while (Inside(level)) {
        if (IsStart("fxParams"))
            FxParams(clip);
    }
    clip.insert("10037", QJsonArray{m_state.tx / 1920, m_state.ty / 1080});
    clip.insert("10040", static_cast<double>(-Float(a, "rotation")));
}

void Reader::KeyFrames(QJsonObject& target, int kind)
{
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (kind != 1 && IsStart("keyFrameInfo")) {
            KeyFrame(m_xml.attributes(), target);
            Skip();
        } else if (kind == 1 && IsStart("keyFrames_filter") && Has(m_xml.attributes(), "id")) {
            const int groupLevel = Level();
            while (Inside(groupLevel)) {
                if (!IsStart())
                    continue;
                if (IsStart("keyFrameInfo"))
                    KeyFrame(m_xml.attributes(), target);
                Skip();
            }
        } else {
            Skip();
        }
    }
}

void Reader::KeyFrame(const Attrs& a, QJsonObject& target)
{
    if (!Has(a, "id") || !Has(a, "time") || !Has(a, "value"))
        return;
    const QString name = Text(a, "id");
    const double v = Real(a, "value");
    const double stamp = static_cast<double>(KeyFrameTime(a));
    QJsonArray frames = target.value("keyFrameArray").toArray();
    QJsonObject mask = target.value("maskInfo").toObject();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (name == QLatin1String(n))
                return true;
        }
        return false;
    };
    auto integer = [&](const char* id, qint64 value) {
        frames.append(QJsonObject{{"id", id}, {"metaType", 2}, {"value", static_cast<double>(value)}, {"timeStamp", stamp}});
    };
    static const struct {
        const char* name;
        const char* id;
        double factor;
    } percents[] = {{"Temperature", "10051", 100}, {"Tint", "10052", 100},     {"Brightness", "10053", 100},
                    {"Contrast", "10054", 100},    {"Highlight", "10055", 100}, {"Shadow", "10056", 100},
                    {"Saturation", "10057", 100},  {"Degree", "10059", 100},    {"Amount", "10058", 20}};

    const bool posX = is({"Trans X", "Caption TransX", "Sticker TransX"});
    const bool posY = is({"Trans Y", "Caption TransY", "Sticker TransY"});
    if (posX || posY) {
        QJsonObject entry;
        for (int i = 0; i < frames.size(); ++i) {
            const QJsonObject f = frames.at(i).toObject();
            if (f.value("id").toString() == QLatin1String("10037") && f.value("timeStamp").toDouble() == stamp) {
                entry = f;
                frames.removeAt(i);
                break;
            }
        }
        entry.insert("id", "10037");
        entry.insert("metaType", 26);
        entry.insert("timeStamp", stamp);
        if (posX) {
            m_state.countPosX = v / 1920;
            entry.insert("pointX", m_state.countPosX);
        } else {
            m_state.countPosY = v / 1080;
            entry.insert("pointY", m_state.countPosY);
            target.insert("10037", QJsonArray{m_state.countPosX, m_state.countPosY});
            mask.insert("maskCenterX", m_state.countPosX);
            mask.insert("maskCenterY", m_state.countPosY);
            target.insert("maskInfo", mask);
        }
        frames.append(entry);
    } else if (is({"Opacity", "Track Opacity"})) {
        integer("10043", Trunc(v * 100));
        target.insert("10043", static_cast<double>(Trunc(v * 100)));
    } else if (is({"Rotation", "Caption RotZ", "Sticker RotZ"})) {
        const qint64 rotation = Trunc(-v);
        integer("10040", rotation);
        if (rotation != 0) {
            target.insert("10040", static_cast<double>(rotation));
            mask.insert("maskRotation", static_cast<double>(rotation));
            target.insert("maskInfo", mask);
        }
    } else if (is({"Scale X", "Caption ScaleX", "Sticker Scale"})) {
        m_state.countScale = v;
        frames.append(QJsonObject{{"id", "10038"}, {"metaType", 26}, {"pointX", v}, {"pointY", v}, {"timeStamp", stamp}});
        mask.insert("maskScaleX", v);
        mask.insert("maskScaleY", v);
        target.insert("maskInfo", mask);
    } else if (is({"Right Gain"})) {
        // A gain in decibels; no gain at all is the quietest the engine takes.
        const float gain = static_cast<float>(Trunc(v * 100)) / 100.0f;
        integer("10301", gain > 0 ? Trunc(20.0f * std::log10(gain)) : -100);
    } else if (is({"Filter Intensity"})) {
        integer("10501", Trunc(v * 100));
        integer("10400", Trunc(v * 100));
    } else {
        for (const auto& p : percents) {
            if (name == QLatin1String(p.name))
                integer(p.id, Trunc(v * p.factor));
        }
    }
    target.insert("keyFrameArray", frames);
}

int Reader::Captions(Track& track, bool stickers)
{
    const char* const element = stickers ? "sticker" : "caption";
    const int level = Level();
    while (Inside(level)) {
        if (!IsStart())
            continue;
        if (!IsStart(element)) {
            Skip();
            continue;
        }
        m_state = ClipState();
        QJsonObject clip;
        const int code =
            stickers ? StickerParams(m_xml.attributes(), clip, track) : CaptionParams(m_xml.attributes(), clip);
        if (m_fault)
            return m_fault;
        if (code)
            return code;
        const int clipLevel = Level();
        while (Inside(clipLevel)) {
            if (IsStart("keyFrames"))
                KeyFrames(clip, stickers ? 6 : 4);
        }
        File(track, clip);
    }
    return kOk;
}

namespace {
void Timing(const Attrs& a, QJsonObject& clip, qint64& length)
{
    const qint64 start = Ms(a, "inPoint");
    length = Ms(a, "duration");
    clip.insert("inPoint", static_cast<double>(start));
    clip.insert("outPoint", static_cast<double>(start + length));
    clip.insert("trimIn", 0);
    clip.insert("trimOut", static_cast<double>(length));
    clip.insert("duration", static_cast<double>(length));
}
}  // namespace

int Reader::CaptionParams(const Attrs& a, QJsonObject& clip)
{
    qint64 length = 0;
    Timing(a, clip, length);
    const QString fontFile = Text(a, "fontFilePath");
    QString displayName = Tr("text");
    QString id;
    QString resource = m_services.materialDir;
    if (Has(a, "materialLibraryId"))
        id = Text(a, "materialLibraryId");
    if (!id.isEmpty() && !IsFolderId(id))
        return kBadMaterial;
    if (!fontFile.isEmpty()) {
        const QString folder = QFileInfo(fontFile).absolutePath();
        const QString parent = QFileInfo(folder).absolutePath();
        resource = (QFileInfo::exists(parent) ? parent : folder) + QLatin1Char('/') + id;
    } else {
        clip.insert("10105", Text(a, "font"));
    }
    if (id == QLatin1String("-4"))
        resource = m_services.resourceDir + QStringLiteral("/res/subtt/huazi/default");
    if (id.isEmpty()) {
        resource = m_services.resourceDir + QStringLiteral("/res/subtt/huazi/speech");
        displayName = Tr("subtitle");
    }
    QJsonObject asset{{"content", Text(a, "text")},
                      {"coverPath", QString()},
                      {"displayName", displayName},
                      {"duration", static_cast<double>(length)},
                      {"itemName", QString()},
                      {"srcPath", resource},
                      {"type", id.isEmpty() ? 5 : 4},
                      {"width", -1},
                      {"height", -1},
                      {"materialLibraryId", id},
                      {"fontSrcPath", fontFile},
                      {"frameRateDen", 1},
                      {"frameRateNum", 0}};
    if (!id.isEmpty() && id != QLatin1String("-4")) {
        const Material material = Fetch(id, 0);
        if (m_fault)
            return m_fault;
        if (material.path.isEmpty())
            return material.code;
        resource = material.assetPath.isEmpty() ? material.path : material.assetPath;
        asset.insert("srcPath", resource);
        asset.insert("coverPath", material.coverPath);
        asset.insert("itemName", material.itemName);
        asset.insert("fontSrcPath", material.fontPath);
        clip.insert("10081", material.fontPath);
        if (!QFileInfo::exists(resource))
            return kBadMaterial;
    }
    clip.insert("AssetInfo", asset);
    clip.insert("cutInfo", FullCut());

    const Colour colour = ReadColour(a, "color");
    if (colour.present)
        clip.insert("10082", colour.value);
    clip.insert("10083", Flag(a, "bold") ? 1 : 0);
    clip.insert("10084", Flag(a, "underline") ? 1 : 0);
    clip.insert("10085", Flag(a, "italic") ? 1 : 0);
    const double scaleX = Real(a, "scaleX"), scaleY = Real(a, "scaleY"), rotation = -Real(a, "rotation");
    const double x = Real(a, "translationX") * kPosX, y = Real(a, "translationY") * kPosY;
    clip.insert("10038", QJsonArray{scaleX, scaleY});
    if (Has(a, "opacity"))
        clip.insert("10043", static_cast<double>(Float(a, "opacity") * 100.0f));
    clip.insert("10037", QJsonArray{x, y});
    clip.insert("10040", rotation);
    QJsonObject mask = MaskDefault();
    mask.insert("maskCenterX", x / 1920);
    mask.insert("maskCenterY", y / 1080);
    mask.insert("maskScaleX", scaleX);
    mask.insert("maskScaleY", scaleY);
    mask.insert("maskRotation", rotation);
    clip.insert("maskInfo", mask);
    clip.insert("10087", static_cast<double>(Trunc(Real(a, "letterSpacing") - 100)));
    clip.insert("10088", static_cast<double>(Trunc(Real(a, "lineSpacing"))));
    if (Has(a, "align"))
        clip.insert("10089", AlignCode(Text(a, "align"), Flag(a, "verticalLayout")));
    if (Has(a, "outline"))
        clip.insert("10092", Flag(a, "outline") ? 1 : 0);
    const Colour outline = ReadColour(a, "outlineColor");
    if (outline.present)
        clip.insert("10093", outline.value);
    if (Has(a, "outlineWidth"))
        clip.insert("10094", static_cast<double>(Trunc(Float(a, "outlineWidth"))));
    clip.insert("10095", !Has(a, "shadow") || Flag(a, "shadow") ? 1 : 0);
    const Colour shadow = ReadColour(a, "shadowColor");
    if (shadow.present) {
        clip.insert("10096", shadow.value);
        clip.insert("10097", static_cast<double>(Percent(shadow.alpha)));
    }
    if (Has(a, "shadowFeather"))
        clip.insert("10098", static_cast<double>(Float(a, "shadowFeather")));
    if (Has(a, "shadowOffsetX"))
        clip.insert("10099", static_cast<double>(Trunc(Float(a, "shadowOffsetX"))));
    const Colour background = ReadColour(a, "bgColor");
    if (background.present) {
        clip.insert("10102", background.value);
        clip.insert("10101", background.alpha != 0 ? 1 : 0);
        clip.insert("10103", static_cast<double>(Percent(background.alpha)));
    }
    clip.insert("BSpeedInfo", SpeedNeutral());
    clip.insert("fileNamePath", resource);
    if (!QFileInfo::exists(resource))
        return kMissingFile;
    return kOk;
}

int Reader::StickerParams(const Attrs& a, QJsonObject& clip, Track& track)
{
    const QString id = Text(a, "materialLibraryId");
    const QString displayName = Text(a, "displayName");
    QString icon = Text(a, "iconPath");
    qint64 length = 0;
    Timing(a, clip, length);
    const double scale = Real(a, "scale"), rotation = -Real(a, "rotation");
    const double x = Real(a, "translationX") / 1920 * kPosX, y = Real(a, "translationY") / 1080 * kPosX;
    // A sticker without an opacity is fully visible.
    const double opacity = Has(a, "opacity") ? Real(a, "opacity") : 1.0;
    clip.insert("10043", opacity * 100);
    clip.insert("10037", QJsonArray{x, y});
    clip.insert("10038", QJsonArray{scale, scale});
    clip.insert("10040", rotation);
    clip.insert("10033", FullRect());
    QJsonObject mask = MaskDefault();
    mask.insert("maskCenterX", x);
    mask.insert("maskCenterY", y);
    mask.insert("maskScaleX", scale);
    mask.insert("maskScaleY", scale);
    mask.insert("maskRotation", rotation);
    clip.insert("maskInfo", mask);
    clip.insert("10041", Flag(a, "horizontalFlip") ? 1 : 0);
    clip.insert("10042", Flag(a, "verticalFlip") ? 1 : 0);

    const bool threeSeries = Flag(a, "threeSeries");
    QString resource;
    if (threeSeries) {
        QString name = QStringLiteral("3S"), image = QStringLiteral("img-3S.png");
        if (icon.contains(QLatin1String("img-focus3S")))
            name = QStringLiteral("Focus3S"), image = QStringLiteral("img-focus3S.png");
        else if (icon.contains(QLatin1String("addFocus")))
            name = QStringLiteral("AddFocus"), image = QStringLiteral("img-addFocus.png");
        const QString base = m_services.resourceDir + QStringLiteral("/res/material/");
        resource = base + name + QStringLiteral("/config.json");
        icon = base + image;
        track.object.insert("BTrackType", 2);
    }
    QJsonObject asset{{"content", displayName}, {"audioType", 0},
                      {"coverPath", icon},      {"displayName", displayName},
                      {"duration", static_cast<double>(length)},
                      {"itemName", displayName}, {"srcPath", resource},
                      {"type", threeSeries ? 7 : 6},
                      {"width", -1},            {"height", -1}};
    if (!threeSeries) {
        if (!IsMaterialId(id))
            return kBadMaterial;
        const Material material = Fetch(id, 7);
        if (m_fault)
            return m_fault;
        if (material.path.isEmpty())
            return material.code;
        const QString assetPath = material.assetPath.isEmpty() ? material.path : material.assetPath;
        const QFileInfo package(material.path);
        resource = package.absolutePath();
        if (package.suffix() == QLatin1String("zip"))
            resource += QLatin1Char('/') + id;
        QString cover = material.coverPath;
        if (!QFileInfo::exists(cover)) {
            QDir folder = QFileInfo(cover).absoluteDir();
            folder.cdUp();
            folder.cdUp();
            folder.cd(QStringLiteral("Catch/image"));
            cover = folder.path() + QLatin1Char('/') + QFileInfo(cover).fileName();
        }
        asset.insert("srcPath", assetPath);
        asset.insert("displayName", material.displayName);
        asset.insert("coverPath", cover);
        asset.insert("itemName", material.itemName);
        asset.insert("fontSrcPath", material.fontPath);
    }
    clip.insert("AssetInfo", asset);
    clip.insert("BSpeedInfo", SpeedNeutral());
    clip.insert("fileNamePath", resource);
    if (!QFileInfo::exists(resource))
        return kMissingFile;
    return kOk;
}

// Each track's clips in time order; a clip that overlaps an earlier one of
// its track goes to a new track above it. Tracks come in the order of their
// index (then of reading), unindexed ones last, renumbered from 1.
QJsonArray Reader::OrderedTracks()
{
    QVector<Track*> order;
    for (Track& t : m_tracks)
        order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Track* a, const Track* b) {
        const int ka = a->hasIndex ? a->index : INT_MAX, kb = b->hasIndex ? b->index : INT_MAX;
        return ka < kb;
    });
    QJsonArray tracks;
    for (Track* track : order) {
        // Sorted by start through keys read once per clip.
        QVector<QPair<double, int>> starts;
        starts.reserve(track->clips.size());
        for (int i = 0; i < track->clips.size(); ++i)
            starts.append({track->clips.at(i).value(QLatin1String("inPoint")).toDouble(), i});
        std::stable_sort(starts.begin(), starts.end(),
                         [](const QPair<double, int>& a, const QPair<double, int>& b) { return a.first < b.first; });
        QVector<QJsonObject> sorted;
        sorted.reserve(starts.size());
        for (const auto& start : starts)
            sorted.append(track->clips.at(start.second));
        track->clips = sorted;
        QVector<QJsonArray> lanes;
        QVector<double> ends;
        for (const QJsonObject& clip : track->clips) {
            int lane = 0;
            while (lane < lanes.size() && clip.value("inPoint").toDouble() < ends[lane])
                ++lane;
            if (lane == lanes.size()) {
                lanes.push_back({});
                ends.push_back(0);
            }
            lanes[lane].append(clip);
            ends[lane] = std::max(ends[lane], clip.value("outPoint").toDouble());
        }
        if (lanes.isEmpty())
            lanes.push_back({});
        for (int lane = lanes.size() - 1; lane >= 0; --lane) {
            QJsonObject object = track->object;
            if (lane > 0)
                object.remove("MiddleTrack");
            object.insert("clips", lanes[lane]);
            object.insert("trackIndex", tracks.size() + 1);
            tracks.append(object);
        }
    }
    return tracks;
}

QJsonObject Reader::Draft(int& code)
{
    QJsonArray files;
    for (const QString& footage : m_footages) {
        QString path;
        if (ResolveMedia(footage, path) != kOk || (m_services.isMediaFile && !m_services.isMediaFile(path))) {
            code = kBadMaterial;
            return {};
        }
        files.append(QJsonObject{{"srcPath", path}, {"SVDraft", true}});
    }
    QJsonArray marks;
    for (const qint64 t : m_markPoints)
        marks.append(QJsonObject{{"key", static_cast<double>(t)}, {"value_timestamp", static_cast<double>(t)}});
    const QJsonArray tracks = OrderedTracks();
    QJsonObject draft{{"height", m_height == 720 ? 482 : m_height},
                      {"ratio", static_cast<double>(static_cast<float>(m_width) / static_cast<float>(m_height))},
                      {"magnetSwitchStatus", false},
                      {"curPos", 0},
                      {"needlePos", 0},
                      {"trackCount", tracks.size()},
                      {"tracks", tracks},
                      {"mainWindow", QJsonObject{{"browserPanelFiles", files}}},
                      {"ruler", QJsonObject{{"MarkPointInfo", marks}}}};
    if (m_mainTrackMute == 1)
        draft.insert("MainTrackMute", true);
    return draft;
}

}  // namespace

QString ErrorText(int code)
{
    switch (code) {
    case kOk: return QString();
    case kWriteFailed: return Tr("The upgraded draft could not be saved. Please check the disk and try again");
    case kUnreadable: return Tr("The draft file is damaged or is not a project of the earlier version");
    case kCancelled: return Tr("The upgrade was cancelled");
    case kMaterialUnavailable: return Tr("The network is abnormal. Please check the network and try again");
    case kMissingFile: return Tr("The draft refers to files that are missing");
    case kBadMaterial: return Tr("The draft contains materials with abnormal format");
    case kSpeedCurve: return Tr("Drafts with curve speed cannot be upgraded");
    case kTransition: return Tr("Drafts with transitions cannot be upgraded");
    default: return Tr("The upgrade failed for an unknown reason");
    }
}

Conversion ReadOldProject(const QByteArray& xml, const QString& draftDir, const Services& services)
{
    return Reader(xml, QDir::cleanPath(QDir(draftDir).absolutePath()), services).Run();
}

qint64 MicrosToMs(qint64 micros)
{
    const float ms = static_cast<float>(micros) / 1000.0f;
    return static_cast<qint64>(std::floor(static_cast<double>(ms) + 0.5));
}

}  // namespace oldproject
