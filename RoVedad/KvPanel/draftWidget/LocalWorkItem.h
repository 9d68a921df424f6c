// The first cell of the works: publishing a video file from disk. A click
// checks the login, lets the user choose a file, checks that the platform can
// take it (CheckVideoValid), makes the work's folder with a cover from the
// first frame and emits sigReleaseLocalVideo. GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

class LocalWorkItem : public QWidget {
    Q_OBJECT
public:
    explicit LocalWorkItem(QWidget* parent = nullptr);

    // The empty text when the platform can take the video file at path,
    // otherwise the message that says why not. A file that is not a readable
    // video with a picture (no engine to probe it, an unreadable or empty
    // file, no video stream, a zero frame size) is refused. imageRatio and
    // duration (milliseconds) are filled once the file has been probed.
    static QString CheckVideoValid(const QString& path, float& imageRatio, qint64& duration);

    // Makes "<draft root>/works/<new id>" with "cover.jpg" from the video's
    // first frame (fitted into 250 x 141); the new id (upper-case UUID), or
    // empty when the folder cannot be made.
    static QString PrepareWorkFolder(const QString& path);

    bool CheckLoginInfo();

public slots:
    void OnUploadLocalFileBtnClicked(bool is_btn_clicked = true);

signals:
    void sigReleaseLocalVideo(const QString& id, const QString& name, const QString& filePath, const float& imageRatio,
                              const qint64& duration);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_uploadArea = nullptr;
    QPushButton* m_releaseBtn = nullptr;
};
