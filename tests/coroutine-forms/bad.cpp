// Forms scripts/check-coroutines must report: the line after each marker, with the rule it names.
// Read by the check's self-test only; never compiled.

QCoro::Task<void> conditions(Clock &clock, HttpStream &stream, CancellationToken token)
{
    // flagged: condition
    if (!co_await clock.sleep(delay, token))
        co_return;
    if constexpr (enabled) {
        // flagged: condition
        if ((co_await stream.waitForHead()) && ready)
            co_return;
    }
    // flagged: condition
    while (const auto piece = co_await stream.read())
        consume(*piece);
    // flagged: condition
    for (const QByteArray &line : co_await stream.lines())
        consume(line);
    // flagged: condition
    switch (co_await stream.kind()) {
    default:
        break;
    }
    do {
        consume(token);
        // flagged: condition
    } while (co_await more());
}

QCoro::Task<int> conditionals(bool cached, Source &source)
{
    // flagged: conditional
    const int size = cached ? 0 : co_await source.size();
    // flagged: conditional
    const bool fresh = cached || co_await source.changed();
    // flagged: conditional
    const bool both = co_await source.open() && cached;
    // flagged: conditional
    const QString name = use(cached, source.ready() && co_await source.name());
    // flagged: conditional
    co_return cached ? co_await source.first() : 0;
}

QCoro::Task<void> temporaries(Client &client, std::shared_ptr<Worker> worker)
{
    // flagged: temporary
    co_await client.send(HttpRequest{.url = address});
    // flagged: temporary
    co_await client.post(path, {}, body);
    // flagged: temporary
    const bool typed = co_await runOffThread<bool>(worker, [worker] { return worker->type(); });
    try {
        // flagged: temporary
        const auto answer = co_await withTimeout<bool>(limit, [done](CancellationToken) { return done.wait(); });
    } catch (...) {
    }
    // flagged: temporary
    co_await client.keys(chord(Key::left, {Key::shift}, 2));
    // flagged: temporary
    co_return co_await std::visit(Overloaded{[](const A &) { return a(); }, [](const B &) { return b(); }}, value);
}

void lambdas(QStringList &received, QString text)
{
    // flagged: lambda
    detach([&received, text]() -> QCoro::Task<void> { received << co_await spoken(text); }());
    // flagged: lambda
    auto task = [this](int attempt) -> QCoro::Task<int> { co_return attempt + m_base; }(1);
    // flagged: lambda
    [=]() -> QCoro::Task<void> { co_await m_clock.sleep(delay); }();
}
