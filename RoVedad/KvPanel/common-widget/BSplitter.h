// The application's splitter: 1-pixel transparent handles that report when
// they are dragged (splitterMouseMove, before each move) and released
// (splitterMouseReleased).
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

class BSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    BSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

signals:
    void mouseMove();
    void mouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class BSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit BSplitter(QWidget* parent = nullptr);
    BSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void splitterMouseMove();
    void splitterMouseReleased();

protected:
    QSplitterHandle* createHandle() override;

private:
    void setUp();
};
