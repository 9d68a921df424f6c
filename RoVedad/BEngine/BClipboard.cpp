#include "BClipboard.h"

#include "BClip.h"

BClipboard::BClipboard(QObject* parent)
    : QObject(parent)
{
}

BClipboard::~BClipboard() = default;

BClipBoardInfo* BClipboard::AddBoardInfo(BClip*, const BAssetInfo&, QSet<long long>, bool) { return nullptr; }

BClipBoardInfo* BClipboard::AddBoardInfo(BClip*, const BAssetInfo&, QSet<long long>, bool, const QJsonObject&,
                                         BClip*, BClip*)
{
    return nullptr;
}

void BClipboard::ClearBoardInfo(bool) {}
void BClipboard::RemoveBoardInfoIndex(BClipBoardInfo*) {}

BClipBoardInfo* BClipboard::GetBoardInfoIndex(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index) : nullptr;
}

QSet<long long> BClipboard::infoIdSet() const
{
    QSet<long long> ids;
    for (BClipBoardInfo* info : m_infos) {
        ids.insert(info->GetId());
    }
    return ids;
}
