#include "movie/CItemSpeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie/ItemHost.h"
#include "qmaCoreApi.h"

namespace {

using Segments = std::vector<qmaSpdTime>;

// First segment whose srcTime >= s, or end.
Segments::const_iterator firstSrcAtLeast(const SpeedTable& t, int64_t s)
{
    if (t.srcAscending)
        return std::lower_bound(t.segments.begin(), t.segments.end(), s,
                                [](const qmaSpdTime& a, int64_t v) { return a.srcTime < v; });
    return std::find_if(t.segments.begin(), t.segments.end(), [s](const qmaSpdTime& a) { return a.srcTime >= s; });
}

// First segment whose spdTime >= x, or end (spdTime never decreases).
Segments::const_iterator firstSpdAtLeast(const Segments& segs, int64_t x)
{
    return std::lower_bound(segs.begin(), segs.end(), x, [](const qmaSpdTime& a, int64_t v) { return a.spdTime < v; });
}

// Constant speed factors the item plays: finite and positive, with room for
// every time mapping of the time range (a factor of 0 makes no progress
// through the source).
constexpr double kMinSpeed = 1e-6;
constexpr double kMaxSpeed = 1e6;
bool speedFactorValid(double f) { return std::isfinite(f) && f > kMinSpeed && f <= kMaxSpeed; }

char* copyText(const char* text)
{
    const size_t n = strlen(text);
    char* out = new char[n + 1];
    memcpy(out, text, n + 1);
    return out;
}

}  // namespace

CItemSpeed::CItemSpeed(CBaseInst* inst) : CItemProp(inst) { SetObjectName("CItemSpeed"); }

CItemSpeed::~CItemSpeed() = default;

void CItemSpeed::publish(std::vector<qmaSpdTime> segments, bool srcAscending)
{
    auto table = std::make_shared<SpeedTable>();
    table->segments = std::move(segments);
    table->srcAscending = srcAscending;
    std::atomic_store(&m_table, std::shared_ptr<const SpeedTable>(std::move(table)));
}

void CItemSpeed::freeListSpdTime() { publish({}); }

void CItemSpeed::durationsChanged()
{
    if (m_paramDepth > 0) {
        m_durationsDirty = true;
        return;
    }
    if (IItemHost* h = host())
        h->DurationsChanged();
}

int CItemSpeed::OpenFile(const char*, int) { return 0; }

int CItemSpeed::CloneData(CItemProp* other)
{
    CItemProp::CloneData(other);
    auto* o = dynamic_cast<CItemSpeed*>(other);
    if (o != nullptr && o != this) {
        const auto t = o->Table();
        publish(t->segments, t->srcAscending);
        speedType = o->speedType.load();
    }
    return 0;
}

// ---- mappings ----

int64_t CItemSpeed::GetMediaPos()
{
    const auto t = Table();
    const int64_t pos = mediaPos.load();
    if (t->segments.size() < 3)
        return pos;
    auto it = firstSrcAtLeast(*t, pos);
    return it != t->segments.end() ? it->spdTime : t->segments.front().spdTime;
}

int64_t CItemSpeed::GetMediaEnd()
{
    const auto t = Table();
    const int64_t end = mediaEnd.load();
    if (t->segments.size() < 3)
        return end;
    auto it = firstSrcAtLeast(*t, end);
    return it != t->segments.end() ? it->spdTime : t->segments.back().spdTime;
}

int CItemSpeed::GetMediaDur() { return static_cast<int>(GetMediaEnd() - GetMediaPos()); }

int64_t CItemSpeed::GetVideoTime(int64_t t)
{
    const auto tb = Table();
    const int type = speedType.load();
    if (tb->segments.size() < 3 || type == 0)
        return t - moviePos.load() + mediaPos.load();
    if (type == 1)
        return static_cast<int64_t>(mediaPos.load() + (t - moviePos.load()) * speed.load());
    const int64_t x = t - GetMoviePos() + GetMediaPos();
    auto it = firstSpdAtLeast(tb->segments, x);
    if (it != tb->segments.end() && it->srcTime >= 0)
        return it->srcTime;
    return tb->segments.back().srcTime;
}

int64_t CItemSpeed::GetMovieTime(int64_t s)
{
    const auto tb = Table();
    const int type = speedType.load();
    if (tb->segments.size() < 3 || type == 0)
        return s - mediaPos.load() + moviePos.load();
    if (type == 1)
        return static_cast<int64_t>(moviePos.load() + (s - mediaPos.load()) / speed.load());
    auto it = firstSrcAtLeast(*tb, s);
    const qmaSpdTime& seg = it != tb->segments.end() ? *it : tb->segments.back();
    return seg.spdTime - GetMediaPos() + moviePos.load();
}

int64_t CItemSpeed::GetSpdTime(int64_t s)
{
    const auto tb = Table();
    if (isPicture || tb->segments.empty())
        return s;
    auto it = firstSrcAtLeast(*tb, s);
    if (it != tb->segments.end())
        return it->spdTime >= 0 ? it->spdTime : s;
    return tb->segments.back().spdTime >= 0 ? tb->segments.back().spdTime : s;
}

// ---- in and out points on the media axis ----

int CItemSpeed::SetMediaPos(int64_t p)
{
    if (p < 0)
        return QMA_ERR_POINTER;
    const auto tb = Table();
    if (tb->segments.size() >= 3) {
        auto it = firstSpdAtLeast(tb->segments, p);
        if (it != tb->segments.end())
            p = it->srcTime;
    }
    if (p >= mediaEnd.load())
        return QMA_ERR_POINTER;
    mediaPos = p;
    if (!keySyncHeld() && HasMediaPos())
        SyncKeyParamPos();
    rangeChanged = true;
    return 0;
}

int CItemSpeed::SetMediaEnd(int64_t e)
{
    e = std::min<int64_t>(e, mediaDur.load());
    if (itemPrev != nullptr) {
        IItemHost* h = host();
        if (h != nullptr && h->IsInMovie(itemPrev) && GetMoviePos() + e - GetMediaPos() <= itemPrev->GetMovieEnd())
            return QMA_ERR_STATUS;
    }
    const auto tb = Table();
    if (tb->segments.size() >= 3) {
        auto it = firstSpdAtLeast(tb->segments, e);
        if (it != tb->segments.end())
            e = it->srcTime;
    }
    if (e <= mediaPos.load())
        return QMA_ERR_POINTER;
    mediaEnd = e;
    if (!HasMediaPos() && mediaPos.load() > 0) {
        mediaEnd = e - mediaPos.load();
        mediaPos = 0;
    } else if (HasMediaPos() && !keySyncHeld()) {
        SyncKeyParamPos();
    }
    rangeChanged = true;
    return 0;
}

// ---- building the table ----

int CItemSpeed::createSpeedList()
{
    if (frameTime.load() <= 0) {
        if (IItemHost* h = host())
            frameTime = h->MediaFrameTime(this);
    }
    // A frame shorter than 1 ms would make steps of 0, with which the table
    // cannot advance: refuse it.
    if (fileDur.load() <= 0 || frameTime.load() <= 0 || frameStep() < 1)
        return QMA_ERR_STATUS;
    const int64_t step = frameStep();
    const int64_t dur = fileDur.load();
    Segments segs;
    segs.reserve(static_cast<size_t>(dur / step + 1));
    for (int64_t s = 0; s < dur; s += step)
        segs.push_back(qmaSpdTime{s, step, s});
    publish(std::move(segs));
    return 0;
}

int CItemSpeed::switchSpeedList()
{
    if (Table()->segments.empty() && createSpeedList() != 0)
        return QMA_ERR_FAILED;
    Segments segs = Table()->segments;
    const int64_t dur = fileDur.load();
    for (auto& s : segs)
        s.srcTime = dur - s.srcTime;
    publish(std::move(segs), false);
    return 0;
}

int CItemSpeed::createSpeedTime(int type, int64_t range, void* data)
{
    const int prevType = speedType.load();
    const double oldSpeed = speed.load();
    if (type == 1 && data != nullptr) {
        const double wanted = *static_cast<double*>(data);
        if (!speedFactorValid(wanted))
            return QMA_ERR_POINTER;
        if ((prevType == 0 || prevType == 1) && int(oldSpeed * 1000) == int(wanted * 1000))
            return 0;
    }
    speedType = type;
    if (Table()->segments.empty() && createSpeedList() != 0)
        return QMA_ERR_FAILED;
    Segments segs = Table()->segments;
    if (segs.size() < 3)
        return 0;
    const int64_t f = frameStep();

    if (data == nullptr) {
        for (auto& s : segs)
            s.step = f;
        speed = 1.0;
        if (audioItem)
            audioItem->speed = 1.0;
    } else {
        if (range != 0) {
            rangeStart = static_cast<int64_t>(static_cast<uint64_t>(range) >> 32);
            rangeLength = static_cast<int32_t>(range & 0xffffffff);
        } else {
            rangeStart = mediaPos.load();
            rangeLength = static_cast<int32_t>(mediaEnd.load() - mediaPos.load());
        }
        speed = 1.0;
        if (type == 1) {
            double sp = *static_cast<double*>(data);
            if (sp >= 0.999 && sp <= 1.0001) {
                speedType = 0;
                sp = 1.0;
            }
            speed = sp;
            double acc = 0;
            for (auto& s : segs) {
                const double exact = double(f) / sp;
                s.step = static_cast<int64_t>(exact);
                acc += exact - double(s.step);
                if (acc > 1.0) {
                    s.step += 1;
                    acc -= 1.0;
                }
            }
            if (audioItem)
                audioItem->speed = sp;
        } else if (type == 2) {
            auto* points = static_cast<std::vector<qmaPoint*>*>(data);
            curveStep = 10.0 / double(segs.size());
            curvePoints.clear();
            for (qmaPoint* p : *points)
                if (p)
                    curvePoints.push_back(*p);
            if (points->size() == 2)
                points->push_back((*points)[1]);
            m_work = &segs;
            for (size_t i = 1; i + 1 < points->size(); ++i) {
                qmaPoint* cur = (*points)[i];
                if (cur != nullptr && cur->isCtrl != 0) {
                    createSpeed((*points)[i - 1], cur, (*points)[i + 1]);
                    updateSpeed((*points)[i - 1], cur, (*points)[i + 1]);
                }
            }
            m_work = nullptr;
        }
    }
    for (size_t i = 1; i < segs.size(); ++i)
        segs[i].spdTime = segs[i - 1].spdTime + segs[i - 1].step;
    const int64_t last = segs.back().spdTime;
    publish(std::move(segs));
    mediaDur = last;
    durationsChanged();
    if (!(prevType == 1 && std::fabs(oldSpeed - speed.load()) <= 1e-6))
        SyncKeyParamPos();
    return 0;
}

void CItemSpeed::createSpeed(qmaPoint* prev, qmaPoint* cur, qmaPoint* next)
{
    if (cur == nullptr)
        return;
    auto halves = [this](const qmaPoint& from, const qmaPoint& to) {
        const double dx = (double(to.x) - from.x) * 0.5, dy = (double(to.y) - from.y) * 0.5;
        qmaPoint a[3];
        a[0] = from;
        a[1] = qmaPoint{float(from.x + 0.75 * dx), float(from.y + 0.15 * dy), 0};
        a[2] = qmaPoint{float(from.x + dx), float(from.y + dy), 0};
        createCurve(a);
        qmaPoint b[3];
        b[0] = a[2];
        b[1] = qmaPoint{float(b[0].x + 0.25 * dx), float(b[0].y + 0.85 * dy), 0};
        b[2] = qmaPoint{float(b[0].x + dx), float(b[0].y + dy), 0};
        createCurve(b);
    };
    if (prev)
        halves(*prev, *cur);
    if (next)
        halves(*cur, *next);
}

void CItemSpeed::createCurve(const qmaPoint* p)
{
    const float lowest = -0.9f, highest = 0.9f;
    for (float t = 0; t <= 1.0f; t = float(t + curveStep)) {
        const float u = 1 - t;
        const float x = (p[0].x * t + p[1].x * u) * t + (p[1].x * t + p[2].x * u) * u;
        float y = (p[0].y * t + p[1].y * u) * t + (p[1].y * t + p[2].y * u) * u;
        y = std::min(std::max(y, lowest), highest);
        curveDots.push_back(qmaPoint{x, y, 0});
    }
}

int CItemSpeed::sortDotItems()
{
    const size_t segs = m_work ? m_work->size() : Table()->segments.size();
    if (curveDots.size() < 3 || segs < 3)
        return QMA_ERR_STATUS;
    std::stable_sort(curveDots.begin(), curveDots.end(),
                     [](const qmaPoint& a, const qmaPoint& b) { return int(a.x * 10000 - b.x * 10000) < 0; });
    curveDots.erase(curveDots.begin());
    return 0;
}

void CItemSpeed::updateSpeed(qmaPoint* prev, qmaPoint* cur, qmaPoint* next)
{
    sortDotItems();
    if (m_work != nullptr && cur != nullptr) {
        const float xa = (prev ? prev : cur)->x;
        const float xb = (next ? next : cur)->x;
        const auto lo = static_cast<int64_t>(xa * float(rangeLength) + float(rangeStart));
        const auto hi = static_cast<int64_t>(xb * float(rangeLength) + float(rangeStart));
        const int64_t f = frameStep();
        size_t head = 0;
        for (auto& seg : *m_work) {
            if (seg.srcTime < lo)
                continue;
            if (seg.srcTime > hi)
                break;
            while (head < curveDots.size() &&
                   static_cast<int64_t>(float(rangeLength) * curveDots[head].x + float(rangeStart)) < seg.srcTime)
                ++head;
            if (head >= curveDots.size())
                continue;
            const float v = curveDots[head].y;
            if (v >= -0.1f && v <= 0.1f)
                seg.step = f;
            else if (v < -0.1f)
                seg.step = static_cast<int64_t>(double(f) / (double(v) + 1.0));
            else
                seg.step = static_cast<int64_t>(float(f) / (v * 10));
        }
    }
    curveDots.clear();
}

// ---- parameters ----

int CItemSpeed::reverse(int v, const char* path)
{
    if (path != nullptr) {
        delete[] upendFileName;
        upendFileName = copyText(path);
    }
    if (v != upend.load()) {
        upend = v;
        if (itemType == QMA_ITEM_VIDEO) {
            const int64_t dur = fileDur.load(), pos = mediaPos.load(), end = mediaEnd.load();
            mediaPos = dur - end;
            mediaEnd = dur - pos;
        }
        if (audioItem != nullptr) {
            if (const char* file = GetSrcFileName())
                audioItem->OpenFile(file, 0);
            audioItem->mediaPos = mediaPos.load();
            audioItem->mediaEnd = mediaEnd.load();
        }
    }
    return 0;
}

int CItemSpeed::SetParam(int id, int v, int64_t time, void* data)
{
    switch (id) {
    case QMA_IPARAM_SPEED: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        const double sp = *static_cast<double*>(data);
        if (!speedFactorValid(sp))
            return QMA_ERR_POINTER;
        // The media must keep a length of at least 1 ms and within the time range.
        const double dur = double(fileDur.load()) / sp;
        if (dur > double(QMA_TIME_LIMIT) || (fileDur.load() > 0 && dur < 1.0))
            return QMA_ERR_POINTER;
        speed = sp;
        mediaDur = static_cast<int64_t>(dur);
        durationsChanged();
        SyncKeyParamPos();
        return 0;
    }
    case QMA_IPARAM_UPEND: return reverse(v, static_cast<const char*>(data));
    case QMA_IPARAM_SPEED_CURVE: return createSpeedTime(v, time, data);
    default: return CItemProp::SetParam(id, v, time, data);
    }
}

int CItemSpeed::GetParam(int id, int* v, int64_t* time, void* data)
{
    switch (id) {
    case QMA_IPARAM_UPEND:
        if (v)
            *v = upend;
        if (data)
            *static_cast<const char**>(data) = upendFileName;
        return 0;
    case QMA_IPARAM_SPEED_CURVE:
        if (v)
            *v = speedType;
        if (data) {
            m_handedOut = Table();
            *static_cast<const std::vector<qmaSpdTime>**>(data) = &m_handedOut->segments;
        }
        return 0;
    default: return CItemProp::GetParam(id, v, time, data);
    }
}
