// Bases of the application's spin boxes: Qt spin boxes whose text editor is
// a CKvLineEdit. Their context menu appears only while they have focus: Qt's
// own spin-box menu when UserStandMenu(true) was set, otherwise the line
// edit's menu popped up at the pointer.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

class CKvLineEdit;
class QAbstractSpinBox;

class BaseSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit BaseSpinBox(QWidget* parent = nullptr);
    void UserStandMenu(bool standard) { m_useStandardMenu = standard; }
    CKvLineEdit* kvLineEdit() const { return m_lineEdit; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CKvLineEdit* m_lineEdit = nullptr;
    bool m_useStandardMenu = false;
};

class BaseDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit BaseDoubleSpinBox(QWidget* parent = nullptr);
    void UserStandMenu(bool standard) { m_useStandardMenu = standard; }
    CKvLineEdit* kvLineEdit() const { return m_lineEdit; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CKvLineEdit* m_lineEdit = nullptr;
    bool m_useStandardMenu = false;
};
