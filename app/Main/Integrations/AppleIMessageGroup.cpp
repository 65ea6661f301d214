#include "app/Main/Integrations/AppleIMessageGroup.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Integrations/IntegrationGroupParts.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillstead {

namespace Parts = IntegrationGroupParts;

AppleIMessageGroup::AppleIMessageGroup(IMessagePermissions &permissions, QWidget *parent)
    : QWidget(parent)
    , m_permissions(permissions)
{
    setObjectName(QStringLiteral("integrationGroup-apple"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_permissions, &IMessagePermissions::changed, this, &AppleIMessageGroup::rebuild);
    rebuild();
}

void AppleIMessageGroup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_permissions.refresh();
}

void AppleIMessageGroup::rebuild()
{
    if (m_frame) {
        m_frame->hide();
        m_frame->setParent(nullptr);
        m_frame->deleteLater();
    }
    m_frame = Parts::frame(QStringLiteral("groupFrame"), this);
    QVBoxLayout *column = Parts::column(m_frame);
    const bool connected = m_permissions.isFullyConnected();
    QWidget *status = nullptr;
    if (connected) {
        status = new QWidget(m_frame);
        status->setObjectName(QStringLiteral("connectedMark"));
        auto *line = new QHBoxLayout(status);
        line->setContentsMargins(0, 4, 0, 0);
        line->setSpacing(5);
        line->addWidget(textLabel(SymbolGlyphs::text(u"checkmark"), SymbolGlyphs::font(10), AppColor::good(),
                                  QStringLiteral("connectedCheck"), status));
        line->addWidget(textLabel(QStringLiteral("Connected"), AppFont::geist(12, QFont::Medium), AppColor::good(),
                                  QStringLiteral("connectedText"), status));
    } else {
        AccentPillButton *button = Parts::connectButton(m_frame);
        connect(button, &QAbstractButton::clicked, this, &AppleIMessageGroup::permissionsSheetRequested);
        status = button;
    }
    QWidget *tile
        = Parts::tile(ChannelColor::bg(ThreadChannel::imessage), QStringLiteral("message.fill"), QString(), m_frame);
    column->addWidget(Parts::headerRow(tile, QStringLiteral("Apple"), subtitle, status, m_frame));
    if (connected) {
        PlainTextButton::Look look;
        look.font = AppFont::geist(12);
        look.colour = AppColor::accent();
        auto *manage = new PlainTextButton(QStringLiteral("Manage permissions"), look, m_frame);
        manage->setObjectName(QStringLiteral("managePermissionsButton"));
        connect(manage, &QPushButton::clicked, this, &AppleIMessageGroup::permissionsSheetRequested);
        column->addWidget(manage, 0, Qt::AlignLeft);
    }
    layout()->addWidget(m_frame);
}

} // namespace quillstead
