#include "ScrollWidget.h"

#include "BasicVariables.h"
#include "KvWidgetUtils.h"
#include "ScrollPic.h"
#include "SensorsDataManager.h"
#include "UserProfile.h"

#include <KivoLog.h>

#include <QBitmap>
#include <QPainter>
#include <QUrl>

namespace kivo {
namespace banner {

Outcome Take(int code, QList<CRspBannerGet::STBannerPre>& banners)
{
    if (code != 0) {
        KLOG_INFO("Fail to receive network banner list");
        return Outcome::TransportFailed;
    }
    auto rsp = CHttpBannerCenter::GetInstance()->m_pDataComponent->GetResponse<CRspBannerGet>().lock();
    if (!rsp || !rsp->Succeeded())
        return Outcome::Refused;
    banners += rsp->GetListInSearch();
    KLOG_INFO("Success receive network banner list");
    return Outcome::Accepted;
}

std::string FirstOpenOnce(bool& used)
{
    const bool first = !used && UserProfile::GetProfile()->IsFirstOpen();
    used = true;
    return first ? "true" : "false";
}

QString HomePage() { return BasicVariables::Host(QStringLiteral("main_site")); }

}  // namespace banner
}  // namespace kivo

namespace {
bool g_showFirstOpenUsed = false;
bool g_clickFirstOpenUsed = false;
}  // namespace

ScrollWidget::ScrollWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    m_pic = new ScrollPic(this, QSize(kWidth, kHeight));
    m_pic->setDefaultImage(QStringLiteral(":/res/images/lose_Internet.png"));
    connect(m_pic, &ScrollPic::SignalSendCurrentImageData, this, &ScrollWidget::SlotReceiveCurrentImageData);
    PostNetInfo();

    QBitmap mask(kWidth, kHeight);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(0, 0, kWidth, kHeight), 13, 13);
    painter.end();
    setMask(mask);
}

void ScrollWidget::PostNetInfo() { kivo::banner::Request(0, this, &ScrollWidget::SlotReceiveResponse); }

void ScrollWidget::SlotReceiveResponse(int code, std::string)
{
    switch (kivo::banner::Take(code, m_bannerList)) {
    case kivo::banner::Outcome::TransportFailed: m_pic->setImageInfoList(m_bannerList, false); break;
    case kivo::banner::Outcome::Refused: break;
    case kivo::banner::Outcome::Accepted: m_pic->setImageInfoList(m_bannerList, true); break;
    }
}

void ScrollWidget::SlotReceiveCurrentImageData(CRspBannerGet::STBannerPre banner)
{
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.banner.0.show",
                                                {{"banner_title", banner.title},
                                                 {"banner_id", std::to_string(banner.id)},
                                                 {"is_first_open", kivo::banner::FirstOpenOnce(g_showFirstOpenUsed)},
                                                 {"jump_url", banner.uri}},
                                                false);
}

void ScrollWidget::mousePressEvent(QMouseEvent* event)
{
    KLOG_INFO("start-page banner clicked");
    const std::string firstOpen = kivo::banner::FirstOpenOnce(g_clickFirstOpenUsed);
    std::string id = "-1";
    std::string title = "本地";
    std::string uri = kivo::banner::HomePage().toStdString();
    if ((m_pic->GetIsImageDataLoadingOver() || !m_pic->use_local_image()) && m_pic->CurrentIndex() >= 0) {
        const auto banner = m_pic->GetCurrentImageData();
        id = std::to_string(banner.id);
        title = banner.title;
        uri = banner.uri;
    }
    kivo::OpenExternalUrl(QUrl(QString::fromStdString(uri)));
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.homepage.banner.0.click",
        {{"banner_id", id}, {"is_first_open", firstOpen}, {"banner_title", title}, {"jump_url", uri}}, false);
    QWidget::mousePressEvent(event);
}

void ScrollWidget::showEvent(QShowEvent* event)
{
    m_pic->BeginPicChangeTimer();
    QWidget::showEvent(event);
}

void ScrollWidget::hideEvent(QHideEvent* event)
{
    m_pic->StopPicChangeTimer();
    QWidget::hideEvent(event);
}
