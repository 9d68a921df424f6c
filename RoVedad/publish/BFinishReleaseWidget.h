// The toast that tells whether a work was published: a small stay-on-top
// frame over its parent with the outcome and the work's name. It closes and
// deletes itself when its showing time has passed. GUI thread only.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;

class BFinishReleaseWidget : public QFrame {
    Q_OBJECT
public:
    BFinishReleaseWidget(const QString& workName, QWidget* parent);

    // true: "Works published successfully!", false: "Failed to publish the work!".
    void setStatus(bool published);
    // Showing time in milliseconds (5000 at first); taken at the next show().
    void setShowTime(int ms) { m_showTime = ms; }
    void show();

    QString text() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_name = nullptr;
    int m_showTime = 5000;
};
