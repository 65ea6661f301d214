// The scheduled-job card's cron phrase: any text gives a phrase or none, and a phrase only for five
// fields whose minute and hour a clock can show, or for an hourly rhythm every day.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Plugins/ScheduleCardRules.h"

#include <QStringList>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QString> phrase = CronCardRules::friendlyCron(text, us);
    if (!phrase)
        return 0;
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 5 || pieces[2] != u"*" || pieces[3] != u"*")
        fuzz::fail("a phrase for an expression that is not minute hour * * day", text);
    if (phrase->startsWith(QStringLiteral("every hour")) || phrase->endsWith(QStringLiteral(" hours"))
        || phrase->contains(QStringLiteral(" hours at "))) {
        if ((pieces[1] != u"*" && !pieces[1].startsWith(u"*/")) || pieces[4] != u"*")
            fuzz::fail("an hourly phrase for an expression that is not hourly every day", text);
        return 0;
    }
    const int minute = pieces[0].toInt();
    const int hour = pieces[1].toInt();
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23)
        fuzz::fail("a phrase for a time no clock shows", text);
    if (!phrase->endsWith(QStringLiteral(" AM")) && !phrase->endsWith(QStringLiteral(" PM")))
        fuzz::fail("a phrase without its time", *phrase);
    return 0;
}
