// The shared application dialogs: message, progress, reverse, colour,
// text input, policy page, version notice, device information, guide,
// count-down, folder picker and the reminder toast.
#pragma once

#include "BaseCustomDialog.h"

#include <QColor>
#include <QLabel>
#include <QStringList>

class QColorDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

// Modal confirmation dialog: a title line (hidden when empty), a text, an
// icon, OK and, on request, Cancel. exec() returns 1 only for OK.
class CKvMsgDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    CKvMsgDialog(const QString& title, const QString& text, QWidget* parent = nullptr, const bool& withCancel = false);
    void setTitleVisible(bool visible);
    void setIconVisable(const bool& visible);
    void setOkText(const QString& text);
    void setCancleText(const QString& text);

private:
    QLabel* m_title = nullptr;
    QLabel* m_icon = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Frameless progress dialog: bar 0..100 and the label "<title> <value> %".
class BProgressDialog : public QDialog {
    Q_OBJECT
public:
    BProgressDialog(const QString& title, QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_value; }

signals:
    void sigValueChange(int value);
    void sigFinish();
    void sigCancel();

private:
    QString m_title;
    int m_value = 0;
    QProgressBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
};

// Shown while a clip is reversed: "Clip is being reversed...N%" and cancel.
class CKvReverseDialog : public QDialog {
    Q_OBJECT
public:
    explicit CKvReverseDialog(QWidget* parent = nullptr);
    void updateProgress(int percent);
    bool isCancelled() const { return m_cancelled; }
    QString text() const;

private:
    QLabel* m_label = nullptr;
    QLabel* m_animation = nullptr;
    QTimer* m_timer = nullptr;
    bool m_cancelled = false;
    int m_frame = 0;
};

// Colour picker: an embedded QColorDialog starting at white with "ok" and
// "cancel"; ok emits currentColorChanged and accepts. Deletes itself when closed.
class CKvColorDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    explicit CKvColorDialog(QWidget* parent = nullptr);
    QColorDialog* colorDialog() const { return m_color; }

signals:
    void currentColorChanged(const QColor& color);

private:
    QColorDialog* m_color = nullptr;
};

// Text input: title, text, a line edit limited to maxLength characters;
// closePage(true) on confirm, closePage(false) otherwise.
class BTTSInputDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    BTTSInputDialog(QWidget* parent, const QString& title, const QString& text, int maxLength);
    void setOkText(const QString& text);
    void setCancleText(const QString& text);
    QString currentText() const;
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void closePage(bool confirmed);

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_emitted = false;
    void finish(bool confirmed);
};

// Shows an HTML page from the resources; links open in the browser (http/https only).
class CKvPolicyDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    CKvPolicyDialog(const QString& title, const QString& htmlResource, QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

// The version notice: product version, build and engine version.
class CKvVersionUpdateDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    explicit CKvVersionUpdateDialog(QWidget* parent = nullptr);
};

// Device information (system, processor, memory, disk, graphics). Deletes
// itself when closed.
class CKvDeviceInfoDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    explicit CKvDeviceInfoDialog(QWidget* parent = nullptr);
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// What a guide shows.
struct GuideDetail {
    QString videoPath;  // local file or address of the guide video
    QString heading;
    QStringList tips;  // one row per line
    QString buttonText;
};

class QMediaPlayer;
// Guide: the video (played in a loop), the heading, the tip rows and the
// confirming button.
class CKvGuideDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    CKvGuideDialog(GuideDetail& detail, QWidget* parent = nullptr);

private:
    QMediaPlayer* m_player = nullptr;
};

// Count-down dialog of 136 x 136 with the remaining seconds.
class KvCountDownDialog : public QDialog {
    Q_OBJECT
public:
    KvCountDownDialog(unsigned int seconds, QWidget* parent = nullptr, int tickMs = 1000);
    QString currentText() const;

signals:
    // The number shown after each tick (0 when the dialog closes).
    void sigTick(unsigned int secondsLeft);

private:
    QLabel* m_label = nullptr;
    unsigned int m_left;
};

namespace utils {
// Shows the count-down over the main window and returns after that many
// seconds; returns at once for 0.
void PopupCountDownDlg(unsigned int seconds);
}  // namespace utils

class CKvFileDialogUtils {
public:
    // The folder picker "Select export path" at the start folder; empty when cancelled.
    static QString MseGetFolderName(const QString& startFolder);
};

// The reminder toast: a short message over a window that fades by itself.
class KvToast : public QLabel {
    Q_OBJECT
public:
    // Shows the text centred over the parent (or the screen) for durationMs.
    static KvToast* ShowToast(const QString& text, QWidget* parent = nullptr, int durationMs = 2000);

private:
    KvToast(const QString& text, QWidget* parent);
};
