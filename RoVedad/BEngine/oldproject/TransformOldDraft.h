#pragma once
// The old-project converter behind its progress dialog, the material source
// it waits on, and the launcher's upgrade flow with its message boxes.
//
// TransformOldDraft::start runs the reading core (OldProjectReader.h) on a
// worker thread while the window thread shows "The draft is being upgraded"
// and keeps painting; Cancel sets an atomic that the worker reads before
// every token, material and still, and writes nothing afterwards.

#include "OldProjectReader.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

class BProgressDialog;
struct AssetItemInfo;

// The material downloader. This build has no material service: every
// request fails with "not available" (-11). Signals arrive on the thread the
// object lives in.
class CBEffectDownloader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Asks for the materials ids of one category; answers with one of the
    // two signals per request.
    virtual void loadNormalInfo(const QList<int>& ids, int category);

signals:
    void signalEffectLoadFailed(const QString& reason);
    void signalEffectLoadFinished(const QString& id, const AssetItemInfo& info);
};

namespace oldproject {

// Answers material requests of a worker thread through downloaders made on
// the window thread (the thread `this` lives in). A request waits for the
// downloader's answer at most `timeoutMs`, or until cancel is set.
class MaterialSource : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<CBEffectDownloader*(QObject* parent)>;
    explicit MaterialSource(Factory factory = {}, int timeoutMs = 10000, QObject* parent = nullptr);
    // Worker thread only (never the window thread: it would wait on itself).
    Material Fetch(const QString& id, int category, const std::atomic<bool>* cancel);

private:
    Factory m_factory;
    int m_timeoutMs;
};

}  // namespace oldproject

class TransformOldDraft : public QThread {
    Q_OBJECT
public:
    TransformOldDraft(const QString& draftDir, const QString& fileName, QObject* parent = nullptr);
    ~TransformOldDraft() override;

    // Runs the conversion and returns when it is over. False when the folder
    // holds the marker already (nothing done) or the user cancelled (nothing
    // written); true otherwise, and isSuccess tells the result.
    bool start(QThread::Priority priority = QThread::InheritPriority);
    int isSuccess() const { return m_resultCode; }
    QString errorString() const { return oldproject::ErrorText(m_resultCode); }
    BProgressDialog* progressDialog() const;
    // For tests: the material downloaders to use.
    void setDownloaderFactory(oldproject::MaterialSource::Factory factory);

signals:
    void sigProgress(int percent);

protected:
    void run() override;

private:
    QString m_draftDir;
    QString m_fileName;
    int m_resultCode = 0;
    std::atomic<bool> m_cancel{false};
    QPointer<BProgressDialog> m_progressDialog;
    oldproject::MaterialSource* m_materials = nullptr;
};

namespace oldproject {

// The launcher's upgrade of the XML project xmlName in folder: runs the
// converter and tells the user about a failure (box 16 with "DownLoad",
// which opens the installer page when it is an https address, or box 18).
// True on success; false with the failure text for analytics otherwise, and
// without a text when nothing ran (marker present) or the user cancelled.
bool UpgradeOldDraft(const QString& folder, const QString& xmlName, QString& failure);

}  // namespace oldproject
