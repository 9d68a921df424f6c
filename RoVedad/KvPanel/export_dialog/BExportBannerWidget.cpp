#include "BExportBannerWidget.h"

#include "ExportResources.h"
#include "KvWidgetUtils.h"
#include "ScrollPic.h"
#include "ScrollWidget.h"
#include "SensorsDataManager.h"

#include <QUrl>

BExportBannerWidget::BExportBannerWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitExportDialogResources();
    setFixedSize(kWidth, kHeight);
    SetRoundedRectangleWidget(this, 3);
    m_pic = new ScrollPic(this, QSize(kWidth, kHeight));
    m_pic->setDefaultImage(QStringLiteral(":/res/images/export_release/export_banner_default.jpg"));
    PostNetInfo();
    connect(m_pic, &ScrollPic::SignalSendCurrentImageData, this, &BExportBannerWidget::OnReceiveCurrentImageData);
}

BExportBannerWidget::~BExportBannerWidget() = default;

void BExportBannerWidget::PostNetInfo() { kivo::banner::Request(1, this, &BExportBannerWidget::OnReceiveResponse); }

void BExportBannerWidget::OnReceiveResponse(int error_code, std::string)
{
    switch (kivo::banner::Take(error_code, m_bannerList)) {
    case kivo::banner::Outcome::TransportFailed: m_pic->setImageInfoList(m_bannerList, false); break;
    case kivo::banner::Outcome::Refused: break;
    case kivo::banner::Outcome::Accepted: m_pic->setImageInfoList(m_bannerList, true); break;
    }
}

void BExportBannerWidget::OnReceiveCurrentImageData(CRspBannerGet::STBannerPre info)
{
    SensorsDataManager::GetInstance()->AddEvent("editor.publish.banner.0.show",
                                                {{"banner_id", std::to_string(info.id)}}, false);
}

void BExportBannerWidget::mousePressEvent(QMouseEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    std::string id = "-2";
    QString link = kivo::banner::HomePage();
    if ((m_pic->GetIsImageDataLoadingOver() || !m_pic->use_local_image()) && m_pic->CurrentIndex() >= 0) {
        const auto banner = m_pic->GetCurrentImageData();
        id = std::to_string(banner.id);
        link = QString::fromStdString(banner.uri);
    }
    kivo::OpenExternalUrl(QUrl(link, QUrl::TolerantMode));
    SensorsDataManager::GetInstance()->AddEvent("editor.publish.banner.0.click", {{"banner_id", id}}, false);
    QWidget::mousePressEvent(event);
}

void BExportBannerWidget::showEvent(QShowEvent* event)
{
    m_pic->BeginPicChangeTimer();
    QWidget::showEvent(event);
}

void BExportBannerWidget::hideEvent(QHideEvent* event)
{
    m_pic->StopPicChangeTimer();
    QWidget::hideEvent(event);
}
