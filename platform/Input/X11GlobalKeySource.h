#pragma once

#include "platform/Input/GlobalKeySource.h"

namespace quillstead {

// Global keys on X11, from a connection and a thread of its own: XInput 2 raw key events for the
// modifier keys and monitored keys (seen whatever grabs are active), the XKB lock state for Caps
// Lock, XGrabKey for keys and combos (also under Num Lock and Caps Lock), XQueryKeymap to sample.
// A grab the server refuses is an answer (grabAnswered), never a fatal X error; the main thread
// only posts requests to the thread and never waits for the server.
// The connection and its thread open on the first call, not when built: a source made at start-up
// costs the first frame nothing.
class X11GlobalKeySource final : public GlobalKeySource
{
    Q_OBJECT
public:
    explicit X11GlobalKeySource(QObject *parent = nullptr);
    ~X11GlobalKeySource() override;

    // Whether the display answered (asking opens the connection); nothing works otherwise.
    bool isOpen();

    bool install() override;
    Kind kind() const override { return Kind::x11; }
    void registerHotKey(quint32 owner, quint32 id, Keysym key, KeyModifiers modifiers) override;
    void unregisterHotKey(quint32 owner, quint32 id) override;
    void sampleKey(Keysym key, std::function<void(std::optional<bool>)> answer) override;
    void setKeyMonitored(Keysym key, bool monitored) override;

private:
    struct Connection;
    // Opened on the first call; null when the display did not answer.
    Connection *connection();
    std::unique_ptr<Connection> m_connection;
    bool m_opened = false;
    bool m_installed = false;
};

} // namespace quillstead
