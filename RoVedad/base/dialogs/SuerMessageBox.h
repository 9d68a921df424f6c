// The application's styled modal message boxes.
//
// One table describes every kind: its fixed size, picture, labels and
// buttons (text, object name and the code exec() ends with, or an address it
// opens while the box stays). exec() returns the code of the button that
// ended the box; the close button and Escape end it with 0, and Escape also
// sets the escape flag.
#pragma once

#include "BaseCustomDialog.h"

#include <QString>
#include <QVector>

class QLabel;
class QPushButton;
class QCheckBox;
class QHBoxLayout;

class SuerMessageBox : public BaseCustomDialog {
    Q_OBJECT
public:
    enum BoxType {
        BoxTypeDefault = 0,
        BoxTypeDeleteWarn = 1,         // cancel / confirm, 313 x 264
        BoxTypeDeleteWork = 2,         // as 1, records the works delete event
        BoxTypeYesNo = 3,              // yes (1) / no (0), 320 x 274
        BoxTypeYesNoClose = 4,         // yes (1) / no (2) / close (0), 310 x 224
        BoxTypeConfirmNotice = 5,      // one "confirm", 330 x 254
        BoxTypeReleaseSuccess = 6,     // one button, 280 x 220
        BoxTypeGotIt = 7,              // one "I got it", 320 x 300
        BoxTypeUploadOrClose = 8,      // background upload (1) / close (0), 340 x 254
        BoxTypeYesCancel = 9,          // cancel (0) / yes (1) with the information line
        BoxTypeWideNotice = 10,        // one "I got it", 450 x 350
        BoxTypeDeleteDrafts = 11,      // as 1, records the batch delete event
        BoxTypeQuitOrPackage = 12,     // "download package" (opens) / "quit KIVO" (1)
        BoxTypeConfirmOrPackage = 13,  // "download package" (opens) / "confirm" (1)
        BoxTypeQuitOrConfig = 14,      // "see recommand config" (opens) / "quit KIVO" (1)
        BoxTypeCancelConfirm = 15,     // cancel (0) / confirm (1), 530 x 288
        BoxTypeDownload = 16,          // Cancel (0) / Download (1), warning picture
        BoxTypeUpgrade = 17,           // Cancel (0) / Start upgrade (1)
        BoxTypeOk = 18,                // one "Ok"
        BoxTypeNoticeNoIcon = 21,      // one "I got it", 320 x 264, no picture
    };
    Q_ENUM(BoxType)

    SuerMessageBox(const QString& text, const QString& info, BoxType type, QWidget* parent = nullptr);

    // Relabels the left and the right button (a single button takes right).
    void setBtnText(const QString& left, const QString& right);
    BoxType boxType() const { return m_type; }
    bool IsEscapePressed() const { return m_bEscPressed; }

    // Left the box with the Escape key (readable after exec).
    bool m_bEscPressed = false;

    // The kinds the table knows.
    static QVector<int> KnownTypes();

protected:
    void keyPressEvent(QKeyEvent* event) override;

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_close = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QVector<QPushButton*> m_buttons;

private:
    BoxType m_type;
};

// Confirmation box with a check box (kind 0: 324 x 240, "Automatically
// generates subtitle tracks", checked at first).
class SureCheckMessageBox : public BaseCustomDialog {
    Q_OBJECT
public:
    enum BoxType { BoxTypeSubtitleTracks = 0 };
    SureCheckMessageBox(const QString& text, const QString& info, BoxType type, QWidget* parent = nullptr);
    void SetCheckBoxChecked(bool checked);
    bool getCheckState() const;

private:
    QCheckBox* m_check = nullptr;
};
