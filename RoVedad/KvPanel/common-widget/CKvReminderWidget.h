// Transient notices: frameless, translucent tool windows that stay on top,
// delete themselves when closed and centre themselves over their parent's
// top-level window whenever they are resized.
//
//  - CKvReminderWidget: the toast; one or two lines, gone after 2 s (4 s
//    with a second line). Each of the two entry points keeps at most one
//    toast on screen: a new toast closes the previous one of the same entry
//    point.
//  - CKvReminderBox: a message-box toast with a settable showing time.
//  - CKvProcessWidget: a one-line notice that stays until its owner calls
//    closeFrame().
#pragma once

#include <QFrame>
#include <QMessageBox>
#include <QPointer>

class QLabel;

class CKvReminderWidget : public QFrame {
    Q_OBJECT
public:
    CKvReminderWidget(const QString& text, QWidget* parent, const QString& text2 = QString());
    ~CKvReminderWidget() override;

    // Closes the previous toast of this entry point, opens a new one over
    // parent's window and returns it (null once it is gone).
    static QPointer<CKvReminderWidget> Show(const QString& text, QWidget* parent, const QString& text2 = QString());
    // The same, with its own previous toast, placed centred horizontally on
    // container with its top edge at the container's middle.
    static QPointer<CKvReminderWidget> ShowAtContainerCenter(const QString& text, QWidget* container, QWidget* parent,
                                                             const QString& text2 = QString());

signals:
    // Emitted when the toast is destroyed.
    void SendCloseSignal();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static QPointer<CKvReminderWidget> open(QPointer<CKvReminderWidget>& last, const QString& text, QWidget* parent,
                                            const QString& text2);

    QLabel* m_label = nullptr;
    QString m_text;
};

class CKvReminderBox : public QMessageBox {
    Q_OBJECT
public:
    CKvReminderBox(const QString& text, QWidget* parent);

    // Showing time in milliseconds (2000 at first); taken at the next Show().
    void SetShowTime(unsigned int ms) { m_showTime = ms; }
    // Shows the box (application modal) without waiting; it goes after the
    // showing time.
    void Show();

public slots:
    void OnTimeupDestroy();

signals:
    void signalReminderBoxClosed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    unsigned int m_showTime = 2000;
};

class CKvProcessWidget : public QFrame {
    Q_OBJECT
public:
    // parent is required: the notice gives activation back to its window
    // when it goes.
    CKvProcessWidget(const QString& text, QWidget* parent);
    ~CKvProcessWidget() override;

    // Stores the text and widens the label for it; the label keeps showing
    // the constructor's text.
    void setText(const QString& text);
    // Closes (and deletes) the notice on the next event-loop pass.
    void closeFrame();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QString m_text;
};
