// The start page's banner area: asks the member site for the start-page
// banners (type 0) once, shows them in its carousel (309 × 497, rounded
// corners), reports each banner shown and each click to analytics, and opens
// a clicked banner's link in the browser (http and https links only; any
// other link opens nothing, the click is still recorded). Until banners show,
// a click opens the platform's home page. The launcher places it as
// "operationAreaLabel".
#pragma once

#include "BannerCenter.h"

#include <QList>
#include <QWidget>
#include <string>

class ScrollPic;

class ScrollWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 309;
    static constexpr int kHeight = 497;

    explicit ScrollWidget(QWidget* parent = nullptr);

    // Sends one more start-page banner request.
    void PostNetInfo();
    ScrollPic* Carousel() const { return m_pic; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    void SlotReceiveCurrentImageData(CRspBannerGet::STBannerPre banner);
    void SlotReceiveResponse(int code, std::string text);

private:
    ScrollPic* m_pic = nullptr;
    QList<CRspBannerGet::STBannerPre> m_bannerList;
};

namespace kivo {
namespace banner {
// The request of one banner strip: type 0 start page, 1 export dialog; the
// answer goes to receiver's slot.
template <typename Receiver>
void Request(int type, Receiver* receiver, void (Receiver::*slot)(int, std::string))
{
    auto registry = CHttpBannerCenter::GetInstance()->m_pDataComponent;
    auto& req = registry->RequestResolver<CReqBannerPost>();
    req.m_nType = type;
    QObject::connect(&req, &CHttpRequest::SigResponse, receiver,
                     [receiver, slot](int code, const std::string& text) { (receiver->*slot)(code, text); });
    req.Request();
}

// What became of a banner request; Accepted appends the answer's banners
// to banners. Logs the outcome.
enum class Outcome { TransportFailed, Refused, Accepted };
Outcome Take(int code, QList<CRspBannerGet::STBannerPre>& banners);

// "true" the first time a flag is asked and the profile's first-open flag is
// set; "false" afterwards.
std::string FirstOpenOnce(bool& used);
// The platform's web site, opened when no banner is current.
QString HomePage();
}  // namespace banner
}  // namespace kivo
