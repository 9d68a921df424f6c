// The panel of the release dialog that runs one export of the main timeline
// and shows how it goes: percent and bar, success or failure with a retry,
// an abandon with confirmation, the finished file revealed in the file
// manager, and a fold-out list of eight export details. In works mode (a
// work opened from the works list) it runs nothing and shows the details
// stored with the work.
//
// The engine writes to "<name>.kivo-part.<ext>" beside the target; only a
// successful export replaces the target (by rename), so a failure or an
// abandon leaves the file the user had there untouched.
//
// GUI thread only.
#pragma once

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "ExportOptions.h"

class QLabel;
class QProgressBar;
class QPushButton;
class ToolTips;

// The title of a detail row: its words spread over the width, then a colon.
class BEportInfoLabel : public QWidget {
    Q_OBJECT
public:
    BEportInfoLabel(const QString& text, QWidget* parent);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class BExportProgressWidget : public QWidget {
    Q_OBJECT
public:
    enum ExportInfoLabelType {
        LabelWorkName = 0,
        LabelExportPath,
        LabelResolution,
        LabelEncode,
        LabelFormat,
        LabelFrameRate,
        LabelBitRate,
        LabelDuration,
    };
    Q_ENUM(ExportInfoLabelType)

    BExportProgressWidget(const SReleaseTexportParams& params, bool fromWorks, QWidget* parent);
    ~BExportProgressWidget() override;

    // The folder (or a file in it) the open-folder button reveals.
    void SetStorePath(const QString& path) { storePath_ = path; }
    // Asks whether to abandon the running export (fromClose: the dialog's
    // close button asked) and abandons it on "yes": the make is stopped
    // without blocking, and sigEngineExportingCancle(true) follows once it
    // has stopped and its part file is gone.
    void IsCancelExporting(int fromClose);
    // Export details in "<folder>/export_info.json".
    void SaveExportDetailToJson(const QString& folder);
    void ReadExportDetailFromJson(const QString& folder);

    // Clears the main window's pending application quit when the user keeps
    // an export running.
    void SetQuitRequestClearer(std::function<void()> clear) { clearQuitRequest_ = std::move(clear); }

    const SReleaseTexportParams& params() const { return params_; }
    const QImage& firstImage() const { return firstImage_; }
    bool isMaking() const { return isEngingeMaking_; }
    QString statusText() const;
    QString percentText() const;
    QLabel* valueLabel(ExportInfoLabelType type) const { return infoLabels_.value(type); }
    QPushButton* retryButton() const { return retryBtn_; }
    QPushButton* detailButton() const { return detailBtn_; }
    QPushButton* openFolderButton() const { return openDirBtn_; }

    static QString export_error_str(qma::QmMakeRes res);
    static QString ParseFormatDuration(qint64 ms) { return exportoptions::FormatDuration(ms); }

signals:
    void sigEngineExportStartStatusChanged(bool status);
    void sigEngineExportFinished(int retCode);
    void sigEngineExportingCancle(bool is_cancle);

public slots:
    void OnStartExportFileByTimeline();
    void OnOpenFileDirectoryBtnClicked();
    void OnShowDetailInfoBtnClicked(bool bchecked);
    void OnExportRetryBtnClicked();
    void OnEngineMakeProgress(long long llPos, int nProgress);
    void OnEngineMakeDone();
    void UpdateLabelInfo(ExportInfoLabelType type);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void InitForm();
    // Grabs the first frame (the cover and its ratio) on the engine's
    // thread, then calls then() unless the widget went meanwhile.
    void UpdateFirstImage(std::function<void()> then);
    void startMake();
    void UpdateExportConfigInfo();
    void OnEngineMakeFailed(qma::QmMakeRes res, const QString& errStr);
    void setRetryLook(bool retry);
    void export_log(const std::string& step, const std::string& error, qint64 duration, double speed);
    void removePartFile();

    QWidget* cardWidget_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* detailBtn_ = nullptr;
    QWidget* actionBox_ = nullptr;
    QPushButton* retryBtn_ = nullptr;
    QPushButton* openDirBtn_ = nullptr;
    QWidget* detailWidget_ = nullptr;
    QString storePath_;
    QMap<ExportInfoLabelType, QLabel*> infoLabels_;
    QMap<ExportInfoLabelType, ToolTips*> infoTips_;
    bool fromWorks_ = false;
    bool isEngingeMaking_ = false;
    // A run waiting for its first frame before the make starts; abandoning
    // it or starting another moves startRun_ on, so it never starts.
    bool makePending_ = false;
    // An abandoned make is being stopped; its report follows.
    bool abandoning_ = false;
    int startRun_ = 0;
    qma::QmMakeConfig makeConfig_;
    SReleaseTexportParams params_;
    QImage firstImage_;
    qint64 exportStartMs_ = 0;
    qint64 attemptStartMs_ = 0;
    int retryCount_ = 0;
    std::string flowId_;
    QString partPath_;
    std::function<void()> clearQuitRequest_;
};
