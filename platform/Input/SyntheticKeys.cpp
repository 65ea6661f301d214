#include "platform/Input/SyntheticKeys.h"

#include "platform/Input/X11SyntheticKeys.h"

#include <QClipboard>
#include <QGuiApplication>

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

std::unique_ptr<SyntheticKeys> SyntheticKeys::create()
{
#ifdef QUILLSTEAD_HAVE_X11
    // Its connection opens at the first key it posts; one that does not open posts nothing, as here.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<X11SyntheticKeys>();
#endif
    return std::make_unique<NullSyntheticKeys>();
}

namespace {

class ApplicationPasteboard final : public Pasteboard
{
public:
    void setText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    }
    QString text() const override { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
    void setPrimaryText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            clipboard->setText(text, QClipboard::Selection);
    }
};

} // namespace

std::unique_ptr<Pasteboard> Pasteboard::create()
{
    return std::make_unique<ApplicationPasteboard>();
}

} // namespace quillstead
