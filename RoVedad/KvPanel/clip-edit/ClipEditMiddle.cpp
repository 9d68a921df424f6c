#include "ClipEditMiddle.h"

#include <QMap>
#include <QStringList>

namespace {

constexpr int kVideo = 0x4, kAudio = 0x8, kPicture = 0x10, kText = 0x20, kSubtitle = 0x40, kSticker = 0x80;

// Kinds that may be edited together: any two or more of video, audio,
// picture and sticker; text with subtitle.
bool AllowedMix(int bits)
{
    const int media = kVideo | kAudio | kPicture | kSticker;
    if ((bits & ~media) == 0) {
        return true;
    }
    return bits == (kText | kSubtitle);
}

QString KindName(int bit)
{
    switch (bit) {
    case kVideo: return QStringLiteral("视频");
    case kAudio: return QStringLiteral("音频");
    case kPicture: return QStringLiteral("图片");
    case kText: return QStringLiteral("文本");
    case kSubtitle: return QStringLiteral("字幕");
    case kSticker: return QStringLiteral("贴纸");
    case 0x100: return QStringLiteral("一键三连");
    case 0x200: return QStringLiteral("滤镜");
    case 0x400: return QStringLiteral("特效");
    case 0x800: return QStringLiteral("转场");
    case 0x1000: return QStringLiteral("调色");
    case 0x2000: return QStringLiteral("黑场");
    default: return QStringLiteral("素材");
    }
}

// The names of the several-clip kinds: the kinds' names in bit order.
const QMap<int, QString>& NameTable()
{
    static const QMap<int, QString> table = [] {
        QMap<int, QString> t;
        t.insert(2, QStringLiteral("不支持"));
        const QList<int> several = {5,   9,   13,  17,  21,  25,  29,  33,  65,   97,   129,
                                    133, 137, 141, 145, 149, 153, 157, 513, 1025, 4097, 257};
        for (int value : several) {
            QStringList names;
            for (int bit = 0x4; bit <= 0x2000; bit <<= 1) {
                if (value & bit) {
                    names << KindName(bit);
                }
            }
            t.insert(value, names.join(QStringLiteral("，")));
        }
        return t;
    }();
    return table;
}

}  // namespace

ClipEditMiddle::ClipEditMiddle(QObject* parent) : QObject(parent) {}

ClipEditMiddle::ClipsType ClipEditMiddle::ClipsToClipsType(const QList<QPointer<BClip>>& clips)
{
    int bits = 0;
    int count = 0;
    for (const QPointer<BClip>& clip : clips) {
        if (!clip) {
            continue;
        }
        ++count;
        const int kind = clip->GetClipType();
        if (kind >= 1 && kind <= 13) {
            bits |= 1 << (kind + 1);
        }
    }
    int kinds = 0;
    for (int b = bits; b; b &= b - 1) {
        ++kinds;
    }
    if (kinds > 1 && !AllowedMix(bits)) {
        bits = 0;
    }
    if (count > 1) {
        const int value = bits | 1;
        if (bits == 0 || value == 2049 || value == 8193 || value == 16385) {
            return 2;
        }
        return value;
    }
    return bits;
}

QString ClipEditMiddle::GetClipName(ClipsType type)
{
    auto it = NameTable().find(type);
    return it != NameTable().end() ? it.value() : QString::number(type);
}

void ClipEditMiddle::OnSelectedClipsChanged(QList<QPointer<BClip>> clips)
{
    QList<QPointer<BClip>> live;
    for (const QPointer<BClip>& clip : clips) {
        if (clip) {
            live << clip;
        }
    }
    emit ClipsTypeChanged(ClipsToClipsType(live));
    m_clips = live;
    emit sigSelectClips(live);
    OnNotify();
}

void ClipEditMiddle::OnNotify()
{
    // The multi-clip panels that read the bound values are still stand-ins
    // showing nothing; there is nothing to re-send yet.
}
