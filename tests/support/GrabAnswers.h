#pragma once

#include "platform/Input/GlobalKeySource.h"
#include "tests/support/TempFixtures.h"

#include <QObject>

#include <optional>

namespace quillstead::test {

// Registers a grab and waits for its answer (none within the limit: nullopt).
inline std::optional<int> grabAnswer(GlobalKeySource &source, quint32 owner, quint32 id, Keysym keyCode,
                                     KeyModifiers mask, int limitMs = 3000)
{
    std::optional<int> answer;
    const QMetaObject::Connection connection
        = QObject::connect(&source, &GlobalKeySource::grabAnswered, [&](quint32 who, quint32 which, int status) {
              if (who == owner && which == id)
                  answer = status;
          });
    source.registerHotKey(owner, id, keyCode, mask);
    processEventsUntil([&] { return answer.has_value(); }, limitMs);
    QObject::disconnect(connection);
    return answer;
}

} // namespace quillstead::test
