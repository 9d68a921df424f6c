// The banner carousel: downloads the pictures of a banner list and shows
// them one after another, sliding the next one in from the right every
// period (5000 ms), with a row of dots to jump to a picture.
//
// The widget is 2w × h for a picture size of w × h; its owner masks it to the
// left w × h, the right half being where pictures slide in from. Until every
// picture has arrived, and for good when a download fails, a list is empty or
// a picture is unusable, the default picture shows. Pictures come over http
// or https only, without cookies, at most 10 MB and 4096 × 4096 pixels each.
//
// Lives on the GUI thread.
#pragma once

#include "BannerCenter.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSize>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;

class ScrollPic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwitchPeriodMs = 5000;
    static constexpr int kSlideMs = 150;
    static constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 4096;

    ScrollPic(QWidget* parent, const QSize& pictureSize);
    ~ScrollPic() override;

    // The picture shown while no banner is (a resource or file path).
    void setDefaultImage(const QString& path);
    // Gives the carousel its banners: with download set, each banner's
    // "image" is fetched; otherwise it is read as a file path. An empty list
    // shows the default picture.
    void setImageInfoList(const QList<CRspBannerGet::STBannerPre>& list, bool download);

    // The banner shown; only meaningful while CurrentIndex() >= 0 (otherwise
    // an empty record).
    CRspBannerGet::STBannerPre GetCurrentImageData() const;
    int CurrentIndex() const { return m_currentIndex; }
    bool GetIsImageDataLoadingOver() const { return m_loadingOver; }
    bool use_local_image() const { return m_useLocalImage; }

    void StopPicChangeTimer();
    // Resumes the rotation, only when it had been started before.
    void BeginPicChangeTimer();
    // Shows the default picture for good.
    void ShowDefaultImage();

    // The rotation period (tests shorten it).
    void SetSwitchPeriod(int ms) { m_periodMs = ms; }
    bool IsRotating() const { return m_timer.isActive(); }
    // The first picture (or the default one) is in place.
    bool IsStarted() const { return m_started; }

signals:
    void SigSendCurrentIndexNum(int index);
    void SignalSendCurrentImageData(CRspBannerGet::STBannerPre banner);

public slots:
    void SlotOnImageSwitchBtnClicked(int id);
    void SlotOnTimerOut();

private:
    void AnalyseBannerList();
    void PictureFinished(int index, bool ok, const QByteArray& body);
    void StartAnimation();
    QPixmap PopOutImage();
    void InitChangeImageButtonGroup();
    void TakeAnimation();
    void checkDot(int index);
    void showDefaultOn(QLabel* label);

    int m_width;
    int m_height;
    QString m_defaultImage;
    QList<CRspBannerGet::STBannerPre> m_bannerList;
    QList<QPushButton*> m_dots;
    QVector<QPixmap> m_rotation;
    QMap<int, QPixmap> m_downloaded;
    QVector<QPixmap> m_allPictures;
    QLabel* m_firstLabel = nullptr;
    QLabel* m_secondLabel = nullptr;
    QTimer m_timer;
    QPropertyAnimation m_outAnimation;
    QPropertyAnimation m_inAnimation;
    int m_currentIndex = 0;
    int m_expected = 0;
    int m_received = 0;
    bool m_firstInFront = true;
    bool m_networkPictures = true;
    bool m_loadingOver = false;
    bool m_timerArmed = false;
    bool m_started = false;
    bool m_useLocalImage = true;
    int m_periodMs = kSwitchPeriodMs;
    int m_generation = 0;
};
