#include "platform/Input/SyntheticKeys.h"

#include "core/Services/Async/Clock.h"
#include "platform/Input/PortalSyntheticKeys.h"
#include "platform/Input/WaylandPasteboard.h"
#include "platform/Input/X11SyntheticKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace quillstead {

QCoro::Task<bool> NullSyntheticKeys::type(QString)
{
    co_return false;
}

QCoro::Task<bool> NullSyntheticKeys::paste(PasteChord)
{
    co_return false;
}

QCoro::Task<bool> NullSyntheticKeys::selectLeft(int)
{
    co_return false;
}

QCoro::Task<bool> NullSyntheticKeys::collapseRight()
{
    co_return false;
}

QCoro::Task<std::optional<QString>> NullSyntheticKeys::primarySelection()
{
    co_return std::nullopt;
}

namespace {

// Qt draws through Wayland, or would but for a platform chosen by hand that is not X11's.
bool onWayland()
{
    const QString platform = QGuiApplication::platformName();
    return platform.startsWith(QLatin1String("wayland"))
        || (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform != QLatin1String("xcb"));
}

} // namespace

std::unique_ptr<SyntheticKeys> SyntheticKeys::create(std::function<void(bool)> selfTyping)
{
    // The session is asked for when dictation first types; X11 keys under XWayland reach only X11 windows.
    if (onWayland())
        return std::make_unique<PortalSyntheticKeys>(QDBusConnection::sessionBus(), KeyboardLayoutRules::desktopNames(),
                                                     Clock::shared(), std::move(selfTyping));
#ifdef QUILLSTEAD_HAVE_X11
    // Its connection opens at the first key it posts; one that does not open posts nothing, as here.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<X11SyntheticKeys>();
#endif
    return std::make_unique<NullSyntheticKeys>();
}

namespace {

// Text that counts its reads: Qt asks it for its data whenever a program pastes it.
class CountedText final : public QMimeData
{
public:
    CountedText(const QString &text, std::shared_ptr<int> reads)
        : m_reads(std::move(reads))
    {
        setText(text);
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        ++*m_reads;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<int> m_reads; // the pasteboard's: Qt frees the text when another owner takes over
};

class ApplicationPasteboard final : public Pasteboard
{
public:
    void setText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setMimeData(new CountedText(text, m_reads), QClipboard::Clipboard);
    }
    QString text() const override { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
    void setPrimaryText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            clipboard->setMimeData(new CountedText(text, m_reads), QClipboard::Selection);
    }
    int reads() const override { return *m_reads; }

private:
    std::shared_ptr<int> m_reads = std::make_shared<int>(0);
};

} // namespace

QCoro::Task<bool> Pasteboard::placeForPaste(QString text)
{
    setText(text);
    co_return true;
}

std::unique_ptr<Pasteboard> Pasteboard::create()
{
    if (onWayland())
        return std::make_unique<WaylandPasteboard>();
    return std::make_unique<ApplicationPasteboard>();
}

} // namespace quillstead
