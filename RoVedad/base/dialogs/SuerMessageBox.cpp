#include "SuerMessageBox.h"

#include "BasicVariables.h"
#include "KvWidgetUtils.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

enum class Action { Close, OpenPackage, OpenConfig };

struct ButtonSpec {
    const char* text;  // translated in the SuerMessageBox context
    const char* objectName;
    int result;
    Action action;
};

struct BoxSpec {
    int type;
    QSize size;                   // fixed size; invalid = natural size
    const char* icon;             // resource path, or nullptr for none
    const char* textLabel;        // object name of the main text label
    bool infoAllowed;             // false: the information line never shows
    QVector<ButtonSpec> buttons;  // left to right
    const char* clickEvent;       // analytics event of the two buttons, or nullptr
};

const char* kWarn = ":res/icons/delete_warn.png";
const char* kNotice = ":/res/icons/notice.svg";
const char* kSuccess = ":/res/icons/success.svg";

const ButtonSpec kCancel{"cancel", "Cancel", 0, Action::Close};
const ButtonSpec kConfirm{"confirm", "Yes", 1, Action::Close};
const ButtonSpec kGotIt{"I got it", "Yes", 1, Action::Close};

const QVector<BoxSpec>& table()
{
    static const QVector<BoxSpec> specs = {
        {0, QSize(320, 274), kNotice, "labelText", true, {kCancel, kConfirm}, nullptr},
        {1, QSize(313, 264), kWarn, "labelText", true, {kCancel, kConfirm}, nullptr},
        {2,
         QSize(313, 264),
         kWarn,
         "labelText",
         true,
         {kCancel, kConfirm},
         "editor.homepage.my-work.delete-popup.click"},
        {3,
         QSize(320, 274),
         kNotice,
         "labelText",
         true,
         {{"no", "No", 0, Action::Close}, {"yes", "Yes", 1, Action::Close}},
         nullptr},
        {4,
         QSize(310, 224),
         kNotice,
         "labelText",
         true,
         {{"no", "No", 2, Action::Close}, {"yes", "Yes", 1, Action::Close}},
         nullptr},
        {5, QSize(330, 254), kNotice, "labelText", true, {{"confirm", "login", 1, Action::Close}}, nullptr},
        {6,
         QSize(280, 220),
         kSuccess,
         "labelTextRelease",
         false,
         {{"Go to the creation center to view", "Yes", 1, Action::Close}},
         nullptr},
        {7, QSize(320, 300), kNotice, "labelTextOther", true, {kGotIt}, nullptr},
        {8,
         QSize(340, 254),
         kNotice,
         "labelText",
         true,
         {{"Close application", "Cancel", 0, Action::Close}, {"Upload in background", "Yes", 1, Action::Close}},
         nullptr},
        {9, QSize(320, 274), kNotice, "labelText", true, {kCancel, {"yes", "Yes", 1, Action::Close}}, nullptr},
        {10, QSize(450, 350), kNotice, "labelText", true, {kGotIt}, nullptr},
        {11,
         QSize(313, 264),
         kWarn,
         "labelText",
         true,
         {kCancel, kConfirm},
         "editor.homepage.draft.multimanage-delete-popup.click"},
        {12,
         QSize(330, 254),
         kWarn,
         "labelText",
         true,
         {{"download package", "Cancel", -1, Action::OpenPackage}, {"quit KIVO", "Yes", 1, Action::Close}},
         nullptr},
        {13,
         QSize(330, 254),
         kWarn,
         "labelText",
         true,
         {{"download package", "Cancel", -1, Action::OpenPackage}, {"confirm", "Yes", 1, Action::Close}},
         nullptr},
        {14,
         QSize(330, 254),
         kWarn,
         "labelText",
         true,
         {{"see recommand config", "Cancel", -1, Action::OpenConfig}, {"quit KIVO", "Yes", 1, Action::Close}},
         nullptr},
        {15, QSize(530, 288), kNotice, "labelText", true, {kCancel, kConfirm}, nullptr},
        {16,
         QSize(330, 254),
         kWarn,
         "labelText",
         true,
         {{"Cancel", "Cancel", 0, Action::Close}, {"Download", "Yes", 1, Action::Close}},
         nullptr},
        {17,
         QSize(330, 254),
         kNotice,
         "labelText",
         true,
         {{"Cancel", "Cancel", 0, Action::Close}, {"Start upgrade", "Yes", 1, Action::Close}},
         nullptr},
        {18, QSize(320, 254), kNotice, "labelText", true, {{"Ok", "Yes", 1, Action::Close}}, nullptr},
        {21, QSize(320, 264), nullptr, "labelText", true, {kGotIt}, nullptr},
    };
    return specs;
}

const BoxSpec& specFor(int type)
{
    for (const BoxSpec& s : table()) {
        if (s.type == type)
            return s;
    }
    return table().first();
}

// Used for translation lookup of the table's texts.
const char* kContext = "SuerMessageBox";

}  // namespace

QVector<int> SuerMessageBox::KnownTypes()
{
    QVector<int> types;
    for (const BoxSpec& s : table())
        types << s.type;
    return types;
}

SuerMessageBox::SuerMessageBox(const QString& text, const QString& info, BoxType type, QWidget* parent)
    : BaseCustomDialog(parent), m_type(type)
{
    const BoxSpec& spec = specFor(type);
    setObjectName(QStringLiteral("SuerMessageBox"));
    setStyle(new ProxyStyle());
    setModal(true);
    if (spec.size.isValid())
        setFixedSize(spec.size);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 10, 20, 20);
    auto* top = new QHBoxLayout();
    top->addStretch();
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btn_close"));
    m_close->setFixedSize(28, 28);
    top->addWidget(m_close);
    root->addLayout(top);
    connect(m_close, &QPushButton::clicked, this, [this] { done(0); });

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("labelIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    if (spec.icon) {
        m_icon->setPixmap(
            QPixmap(QString::fromLatin1(spec.icon)).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_icon->hide();
    }
    root->addWidget(m_icon);

    m_text = new QLabel(text, this);
    m_text->setObjectName(QString::fromLatin1(spec.textLabel));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    root->addWidget(m_text);

    m_info = new QLabel(info, this);
    m_info->setObjectName(QStringLiteral("labelInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    m_info->setVisible(spec.infoAllowed && !info.isEmpty());
    root->addWidget(m_info);
    root->addStretch();

    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setSpacing(20);
    m_buttonRow->addStretch();
    for (const ButtonSpec& b : spec.buttons) {
        auto* button = new QPushButton(QCoreApplication::translate(kContext, b.text), this);
        button->setObjectName(QString::fromLatin1(b.objectName));
        button->setMinimumWidth(96);
        button->setFixedHeight(32);
        m_buttonRow->addWidget(button);
        m_buttons << button;
        const int result = b.result;
        const Action action = b.action;
        const char* event = spec.clickEvent;
        connect(button, &QPushButton::clicked, this, [this, result, action, event] {
            if (event) {
                SensorsDataManager::GetInstance()->AddEvent(event, {{"click_type", result == 1 ? "confirm" : "cancel"}},
                                                            false);
            }
            if (action != Action::Close)
                BasicVariables::EnsureInitialized();
            switch (action) {
            case Action::OpenPackage: kivo::OpenExternalUrl(QUrl(BasicVariables::package_download_url)); return;
            case Action::OpenConfig:
                kivo::OpenExternalUrl(
                    QUrl(BasicVariables::officeSiteUrl + QStringLiteral("/recommended-configuration")));
                return;
            case Action::Close: done(result); return;
            }
        });
    }
    m_buttonRow->addStretch();
    root->addLayout(m_buttonRow);
    if (!m_buttons.isEmpty())
        m_buttons.last()->setDefault(true);
}

void SuerMessageBox::setBtnText(const QString& left, const QString& right)
{
    if (m_buttons.size() == 1) {
        m_buttons[0]->setText(right.isEmpty() ? left : right);
        return;
    }
    if (m_buttons.size() >= 2) {
        m_buttons.first()->setText(left);
        m_buttons.last()->setText(right);
    }
}

void SuerMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_bEscPressed = true;
        done(0);
        return;
    }
    BaseCustomDialog::keyPressEvent(event);
}

SureCheckMessageBox::SureCheckMessageBox(const QString& text, const QString& info, BoxType, QWidget* parent)
    : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("SureCheckMessageBox"));
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(324, 240);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 24, 20, 20);
    root->setSpacing(10);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("labelText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto* infoLabel = new QLabel(info, this);
    infoLabel->setObjectName(QStringLiteral("labelInfo"));
    infoLabel->setWordWrap(true);
    infoLabel->setAlignment(Qt::AlignCenter);
    infoLabel->setVisible(!info.isEmpty());
    m_check = new QCheckBox(tr("Automatically generates subtitle tracks"), this);
    m_check->setObjectName(QStringLiteral("storylinecheckbox"));
    m_check->setChecked(true);
    root->addWidget(label);
    root->addWidget(infoLabel);
    root->addStretch();
    root->addWidget(m_check, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setSpacing(20);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* yes = new QPushButton(tr("confirm"), this);
    yes->setObjectName(QStringLiteral("Yes"));
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(yes);
    row->addStretch();
    root->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(yes, &QPushButton::clicked, this, [this] { done(1); });
}

void SureCheckMessageBox::SetCheckBoxChecked(bool checked) { m_check->setChecked(checked); }

bool SureCheckMessageBox::getCheckState() const { return m_check->isChecked(); }
