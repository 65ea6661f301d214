#pragma once

#include "platform/Input/SyntheticKeys.h"

#include <QThreadPool>

#include <memory>

namespace quillstead {

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). XTest on a connection of its own, spoken to only from one worker thread. A character the
// keyboard lacks is typed through a spare key code mapped to it for the call, then restored.
class X11SyntheticKeys final : public SyntheticKeys
{
public:
    X11SyntheticKeys();
    ~X11SyntheticKeys() override;

    // Whether the display and its XTest extension answered.
    bool isOpen() const;

    bool canPost() const override { return isOpen(); }
    QCoro::Task<bool> type(QString text) override;
    QCoro::Task<bool> paste(PasteChord chord) override;
    QCoro::Task<bool> selectLeft(int count) override;
    QCoro::Task<bool> collapseRight() override;
    QCoro::Task<std::optional<QString>> primarySelection() override;

    struct Connection;

private:
    mutable QThreadPool m_worker;                     // one thread, kept: the connection is used from it alone
    mutable std::shared_ptr<Connection> m_connection; // made by the first isOpen()
};

} // namespace quillstead
