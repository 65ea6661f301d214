/*
 * Picks the account's label and avatar letters by falling back from the first name to the e-mail
 * address, and the root screen from three flags. The functions keep no state, so the same input
 * gives the same result.
 */
#include "core/Services/Account/AccountDisplay.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/TrimmedText.h"

#include <QStringList>

namespace quillstead {

QString AccountDisplay::name(const std::optional<QString> &firstName, const std::optional<QString> &email)
{
    if (const auto first = trimmedNonEmpty(firstName))
        return *first;
    if (const auto address = trimmedNonEmpty(email))
        return *address;
    return QStringLiteral("You");
}

QString AccountDisplay::initials(const std::optional<QString> &firstName, const std::optional<QString> &email)
{
    if (const auto first = trimmedNonEmpty(firstName)) {
        const QStringList words = first->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString letters;
        // "ada mary byron" gives "AM": the third word is ignored, and runs of spaces leave no
        // empty words.
        for (qsizetype i = 0; i < words.size() && i < 2; ++i)
            letters += Graphemes::left(words.at(i), 1);
        letters = letters.toUpper();
        if (!letters.isEmpty())
            return letters;
    }
    if (const auto address = trimmedNonEmpty(email)) {
        const QString first = Graphemes::left(*address, 1);
        // toUcs4() joins a surrogate pair into one code point before the test; value(0) gives 0
        // for an empty list, which is neither letter nor number.
        if (QChar::isLetterOrNumber(first.toUcs4().value(0)))
            return first.toUpper();
    }
    return {};
}

RootRoute RootRouteRules::resolve(bool isLaunching, bool didCompleteOnboarding, bool isOnboardingPhase)
{
    if (isLaunching)
        return RootRoute::launch;
    // A finished onboarding is not enough: while the phase flag is set the route stays on
    // onboarding.
    if (didCompleteOnboarding && !isOnboardingPhase)
        return RootRoute::main;
    return RootRoute::onboarding;
}

} // namespace quillstead
