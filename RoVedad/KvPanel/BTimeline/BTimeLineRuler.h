// The timeline's time ruler, as far as the draft needs it: the user's time
// marks and their JSON ("MarkPointInfo", one object with "key" per mark).
// Drawing the scale comes with the timeline view.
#pragma once

#include <QJsonObject>
#include <QSet>
#include <QWidget>

#include <cstdint>

class BTimeLineRuler : public QWidget {
    Q_OBJECT
public:
    explicit BTimeLineRuler(QWidget* parent = nullptr);

    QSet<int64_t> GetMarkSet() const { return m_marks; }
    void AddMark(int64_t time);
    void RemoveMark(int64_t time);
    void ClearMarks();

    QJsonObject toJson() const;
    // Replaces the marks with those of object. A "key" that is not a finite
    // number within +-2^53 is left out and recorded in errors (when given)
    // under "MarkPointInfo".
    void fromJson(const QJsonObject& object, QJsonObject* errors = nullptr);

signals:
    void sigMarksChanged();

private:
    QSet<int64_t> m_marks;
};
