// The project name in the middle of the main window's title bar, between two
// small television icons. A click on the name or the pencil turns it into a
// line edit; finishing the edit stores the name and announces it. The
// monitor also borrows the widget for a short status text ("Rotate: 90°",
// "Previewing : clip.mp4"), after which the name comes back.
#pragma once

#include <QString>
#include <QWidget>

class CKvLineEdit;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;

class KvMainTitleCenterWidget : public QWidget {
    Q_OBJECT
public:
    KvMainTitleCenterWidget(QString projectName, QWidget* parent);
    ~KvMainTitleCenterWidget() override;

    // Shows name (also in the editor when updateEditor) and ends any
    // temporary text.
    void SetProjectName(const QString& name, bool updateEditor);
    // show: the name page with text elided to 180 px; otherwise the line
    // edit with text, focused and selected.
    void ChangeShowOrEditStatus(bool show, const QString& text);

    // The project name; read after signalProjectNameChanged().
    QString projectName;

    bool isEditing() const;
    QLabel* titleLabel() const { return m_titleLabel; }
    CKvLineEdit* titleLineEdit() const { return m_titleLineEdit; }
    QPushButton* editButton() const { return m_editBtn; }

signals:
    // Every finished edit, also when the name did not change.
    void signalProjectNameChanged();

public slots:
    // A non-empty text is shown in place of the name (and the pencil hidden);
    // with autoRestore the name comes back 200 ms after the last such text.
    // An empty text brings the name back.
    void OnChangeTitleText(const QString& text, bool autoRestore = false);
    void OnRotationShowTimerOut();
    void OnEditProjectNameBtnClicked();
    void OnProjectNameLineEditFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_tvLeftLabel = nullptr;
    QLabel* m_tvRightLabel = nullptr;
    QWidget* m_showPage = nullptr;
    QWidget* m_editPage = nullptr;
    QLabel* m_titleLabel = nullptr;
    CKvLineEdit* m_titleLineEdit = nullptr;
    QPushButton* m_editBtn = nullptr;
    QStackedLayout* m_pages = nullptr;
    QTimer* m_restoreTimer = nullptr;
    bool m_editFocused = false;
};
