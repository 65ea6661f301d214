// Near misses scripts/check-coroutines must leave alone: no line here is reported.
// Read by the check's self-test only; never compiled.

QCoro::Task<void> statements(Clock &clock, HttpStream &stream, CancellationToken token, bool cached)
{
    // if (co_await clock.sleep(delay)) in a comment, and /* while (co_await x) */ in another.
    const QString shown = QStringLiteral("if (co_await x) or cached ? co_await y : z");
    const QChar open = u'(';
    const int many = 1'000'000;
    const bool slept = co_await clock.sleep(delay, token);
    if (!slept || token.isCancelled())
        co_return;
    for (;;) {
        QCoro::Task<bool> sleeping = clock.sleep(delay, token);
        const bool again = co_await std::move(sleeping);
        if (!again && cached)
            break;
    }
    if (cached && open == u')')
        co_await stream.close();
    else
        co_await stream.drain();
    for (int i = 0; i < many; ++i)
        co_await stream.step(i);
    switch (kind) {
    case Kind::head:
        co_await stream.waitForHead();
        break;
    }
    const bool ready = cached && slept;
    co_await stream.flush(ready ? 1 : 2);
    auto &&piece = co_await stream.read();
    const std::vector<int> sizes{co_await stream.size(), 2};
    co_return;
}

QCoro::Task<void> namedFirst(Client &client, std::shared_ptr<Worker> worker)
{
    const HttpRequest request{.url = address};
    co_await client.send(request);
    const QStringList noCc;
    co_await client.post(path, noCc, body);
    const std::function<bool()> work = [worker] { return worker->type(); };
    const bool typed = co_await runOffThread<bool>(worker, work);
    co_await client.send(request, items[0], std::chrono::seconds(60));
    const auto waited = co_await runOffThread<std::optional<QString>>(worker, std::move(work));
}

bool kept(const QList<int> &values)
{
    // A condition that holds a lambda coroutine awaits inside that lambda, not in the condition.
    if (std::any_of(values.begin(), values.end(), [](int v) { return v > 0; }))
        detach([](int v) -> QCoro::Task<void> { co_await spoken(v); }(values.first()));
    detach([](QStringList *into, QString line) -> QCoro::Task<void> {
        *into << line;
        co_return;
    }(&received, std::move(text)));
    const int first = [&values] { return values.first(); }();
    return first > 0;
}

QCoro::Task<void> awaitedWhileAlive(QList<int> values)
{
    // A lambda coroutine that takes what it needs as a parameter holds no capture that could die first.
    auto later = [](QList<int> held) -> QCoro::Task<void> { co_await use(held); };
    co_await later(std::move(values));
}
