// An integration write's request body as its card shows it: the top-level facts and the indented body.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/ActionTags/IntegrationWriteFacts.h"
#include "core/Services/Coding/Graphemes.h"

#include <QJsonDocument>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QString> input = body;
    const QList<IntegrationWriteFacts::Fact> facts = IntegrationWriteFacts::facts(input);
    if (facts.size() > IntegrationWriteFacts::maxFacts)
        fuzz::fail("more facts than the card shows", QString::number(facts.size()));
    for (qsizetype i = 0; i < facts.size(); ++i) {
        if (i > 0 && !(facts[i - 1].label.toUcs4() < facts[i].label.toUcs4()))
            fuzz::fail("facts out of code-point order or repeated", facts[i].label);
        if (Graphemes(facts[i].value).count() > IntegrationWriteFacts::maxValueChars + 1)
            fuzz::fail("a fact's value longer than its cap", facts[i].value);
    }
    if (!facts.isEmpty() && !QJsonDocument::fromJson(body.toUtf8()).isObject())
        fuzz::fail("facts from a body that is no JSON object");

    const std::optional<QString> pretty = IntegrationWriteFacts::prettyBody(input);
    if (pretty.has_value() == body.isEmpty())
        fuzz::fail("the body shown for nothing, or nothing shown for a body");
    const QJsonDocument parsed = QJsonDocument::fromJson(body.toUtf8());
    // Compared as maps: QJsonObject orders keys of odd code points one way when parsing and another
    // when comparing, so two documents holding the same members can compare unequal.
    if (pretty && !parsed.isNull() && QJsonDocument::fromJson(pretty->toUtf8()).toVariant() != parsed.toVariant())
        fuzz::fail("the indented body says something else", *pretty);
    return 0;
}
