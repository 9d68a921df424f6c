// The export settings dialog: a preview of the timeline's first frame, the
// work's name (edited in place), the duration and an estimate of the export
// time, five options (resolution, frame rate, bit rate on stepped sliders;
// format and codec as pairs of check boxes) and the export folder. Every
// choice is remembered in the settings store "export". The "export" button
// checks the name and the target file, fills the export job and runs the
// release dialog; when that returns the dialog closes and leaves a result
// for the main window:
//   0 finished (or closed by its own close button),
//   1 the export was cancelled: run the dialog again,
//   2 the work is to be uploaded (m_resultVideoPath, m_resultPublishText).
//
// A frameless window with its own title row (see ExportWindowGlue.h).
// GUI thread only.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QVector>

#include <array>

#include "BExportReleaseDialog.h"
#include "BaseCustomDialog.h"
#include "ExportOptions.h"

class BRedSlider;
class CKvLineEdit;
class ExportTitleRow;
class KvLocalSettings;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class ToolTips;

class CBExportDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    CBExportDialog(QWidget* parent, QString name, bool hideMinimise);
    ~CBExportDialog() override;

    void SetQuitHooks(const ExportQuitHooks& hooks) { m_hooks = hooks; }

    // One attempt to read the first frame (retried every 100 ms, six in all).
    void getFirstFrame();
    void updatePreviweImage();
    // Refreshes the duration and estimate texts.
    void buildSrcSize();
    // True, with a message, for an empty name or one holding / \ : * ? " < > |.
    bool IsFileNameInvalid(const QString& name, QString& message) const;
    // The engine's progress notices forwarded by the main window: unused.
    void updateProgress(int) {}
    void compileFinished() {}

    // The job the "export" button would hand over now (without the target
    // checks), as the dialog's choices stand.
    SReleaseTexportParams currentJob() const;
    QString exportFolder() const { return m_exportFolder; }
    QString liveName() const { return m_liveName; }
    int formatIndex() const { return m_formatIndex; }
    int codecIndex() const { return m_codecIndex; }
    BRedSlider* slider(int option) const { return m_sliders.value(option); }
    QCheckBox* checkBox(int option, int which) const;
    QString durationText() const;
    QString estimateText() const;
    BExportReleaseDialog* releaseDialog() const { return m_releaseDialog; }
    ExportTitleRow* titleRow() const { return m_titleRow; }

    int m_resultCode = 0;
    QString m_resultVideoPath;
    QString m_resultPublishText;

signals:
    void sigToLogin();
    void sigSynMin();
    void viewIsAppear();
    void sigSynRecover();
    void closeBtnClicked();
    void minBtnClicked();
    void shouldQuitApp();

public slots:
    void handleExportDialogQuitApp();
    void onExportSlots();
    void onChangeExportPositionSlot();
    void onViewAppeared() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* addLayoutForExportOption(int index);
    QVBoxLayout* addLayoutForExportOptionCheckBox(int index);
    void onConfigChanged(int index, int value);
    void uploadExportStatusChangeBuringPoint(int index);
    void showNamePage(bool edit);
    void commitName();
    void showFolder(int elideWidth);
    void buildForm();
    int step(int option) const;

    KvLocalSettings* m_settings = nullptr;
    QString m_exportFolder;
    QString m_liveName;
    QString m_committedName;
    int m_formatIndex = 0;
    int m_codecIndex = 0;
    QVector<BRedSlider*> m_sliders;
    std::array<QString, 3> m_initialTexts;
    std::array<bool, 6> m_eventReported{};
    int m_firstFrameTries = 0;
    QImage m_previewImage;
    QPointer<BExportReleaseDialog> m_releaseDialog;
    bool m_hideMinimise = false;
    ExportQuitHooks m_hooks;

    ExportTitleRow* m_titleRow = nullptr;
    QLabel* m_previewLabel = nullptr;
    QStackedLayout* m_nameStack = nullptr;
    QLabel* m_nameLabel = nullptr;
    ToolTips* m_nameTip = nullptr;
    CKvLineEdit* m_nameEdit = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLabel* m_estimateLabel = nullptr;
    QPushButton* m_folderButton = nullptr;
    ToolTips* m_folderTip = nullptr;
    QPushButton* m_folderPickButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    std::array<std::array<QCheckBox*, 2>, 2> m_checkBoxes{};
};
