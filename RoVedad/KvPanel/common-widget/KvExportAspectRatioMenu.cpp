#include "KvExportAspectRatioMenu.h"

namespace {

struct Row {
    const char* text;
    const char* icon;
    AspectRatio code;
};

const Row kRows[] = {
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "original aspect"), "", 0},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "16x9 (veltrano general)"), ":/res/svg/monitor/16x9.svg", 5},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "9x16 (portrait)"), ":/res/svg/monitor/9x16.svg", 1},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "21x9 (cinema)"), ":/res/svg/monitor/21x19.svg", 6},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "4x3 (standard)"), ":/res/svg/monitor/4x3.svg", 4},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "3x4 (commerce)"), ":/res/svg/monitor/3x4.svg", 2},
    {QT_TRANSLATE_NOOP("KvExportAspectRatioMenu", "1x1 (square)"), ":/res/svg/monitor/1x1.svg", 3},
};

}  // namespace

const QVector<AspectRatio>& KvExportAspectRatioMenu::rowCodes()
{
    static const QVector<AspectRatio> codes = [] {
        QVector<AspectRatio> c;
        for (const Row& row : kRows)
            c << row.code;
        return c;
    }();
    return codes;
}

KvExportAspectRatioMenu::KvExportAspectRatioMenu(QWidget* parent) : CKvMenu(parent, false)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("KvMenu"));
    for (const Row& row : kRows) {
        auto* action = new KvWidgetAction(QStringLiteral(":/res/svg/monitor/btn_select.svg"), tr(row.text),
                                          QString::fromLatin1(row.icon), this);
        const AspectRatio code = row.code;
        connect(action, &KvWidgetAction::clicked, this, [this, code] { ActionTriggered(code); });
        m_rows << action;
    }
    for (KvWidgetAction* action : qAsConst(m_rows))
        AddItem(action);
    m_rows.first()->setSelected(true);
}

void KvExportAspectRatioMenu::setType(const AspectRatio& type) { updateActionStatus(type); }

void KvExportAspectRatioMenu::updateActionStatus(const AspectRatio& type)
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(rowCodes().at(i) == type);
}

void KvExportAspectRatioMenu::ActionTriggered(const AspectRatio& type)
{
    updateActionStatus(type);
    emit aspectRatioType(type);
}
