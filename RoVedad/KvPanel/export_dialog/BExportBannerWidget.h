// The banner strip of the release dialog: asks the member site for the
// export page's banners (type 1), shows them in a 540 × 90 carousel, reports
// each banner shown and each click to analytics, and opens a clicked
// banner's link in the browser (http and https only; any other link opens
// nothing, the click is still recorded). Until banners show, a click opens
// the platform's web site with the banner id "-2".
#pragma once

#include "BannerCenter.h"

#include <QList>
#include <QWidget>
#include <string>

class ScrollPic;

class BExportBannerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 90;

    explicit BExportBannerWidget(QWidget* parent = nullptr);
    ~BExportBannerWidget() override;

    // Sends one more banner request.
    void PostNetInfo();
    ScrollPic* Carousel() const { return m_pic; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    void OnReceiveResponse(int error_code, std::string text);
    void OnReceiveCurrentImageData(CRspBannerGet::STBannerPre info);

private:
    ScrollPic* m_pic = nullptr;
    QList<CRspBannerGet::STBannerPre> m_bannerList;
};
