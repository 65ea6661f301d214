#include "platform/Input/PortalTriggers.h"

#include "platform/Input/GlobalKeySource.h"
#include "platform/Input/KeyCodeNames.h"

#include <map>

namespace quillstead::PortalTriggers {

namespace {

// The keysym a US layout gives each XKB key name; function keys are read off their names.
const std::map<QByteArray, const char *> &keysyms()
{
    static const std::map<QByteArray, const char *> table = {
        {"RWIN", "Super_R"},
        {"LWIN", "Super_L"},
        {"LFSH", "Shift_L"},
        {"RTSH", "Shift_R"},
        {"CAPS", "Caps_Lock"},
        {"LALT", "Alt_L"},
        {"RALT", "Alt_R"},
        {"LCTL", "Control_L"},
        {"RCTL", "Control_R"},
        {"INS", "Insert"},
        {"HOME", "Home"},
        {"END", "End"},
        {"PGUP", "Prior"},
        {"PGDN", "Next"},
        {"DELE", "Delete"},
        {"LEFT", "Left"},
        {"RGHT", "Right"},
        {"DOWN", "Down"},
        {"UP", "Up"},
        {"AE11", "minus"},
        {"AE12", "equal"},
        {"AD11", "bracketleft"},
        {"AD12", "bracketright"},
        {"AC10", "semicolon"},
        {"AC11", "apostrophe"},
        {"TLDE", "grave"},
        {"BKSL", "backslash"},
        {"AB08", "comma"},
        {"AB09", "period"},
        {"AB10", "slash"},
        {"SPCE", "space"},
        {"RTRN", "Return"},
        {"TAB", "Tab"},
        {"BKSP", "BackSpace"},
        {"ESC", "Escape"},
        {"KPEN", "KP_Enter"},
    };
    return table;
}

// The letter and digit rows of a US layout, key by key from the left.
std::optional<QString> rowKey(const QByteArray &name)
{
    static const std::map<QByteArray, const char *> rows
        = {{"AD", "qwertyuiop"}, {"AC", "asdfghjkl"}, {"AB", "zxcvbnm"}, {"AE", "1234567890"}};
    const auto row = rows.find(name.left(2));
    bool ok = false;
    const int index = name.mid(2).toInt(&ok) - 1;
    if (row == rows.end() || !ok || index < 0 || index >= int(qstrlen(row->second)))
        return std::nullopt;
    return QString(QLatin1Char(row->second[index]));
}

std::optional<QString> keysymOf(const QByteArray &name)
{
    if (name.startsWith("FK"))
        return QStringLiteral("F%1").arg(name.mid(2).toInt());
    if (const auto found = keysyms().find(name); found != keysyms().end())
        return QString::fromLatin1(found->second);
    return rowKey(name);
}

} // namespace

std::optional<QString> of(quint16 keyCode, quint16 mask)
{
    const auto name = KeyCodeNames::xkbName(keyCode);
    if (!name)
        return std::nullopt;
    const auto key = keysymOf(*name);
    if (!key)
        return std::nullopt;
    QString trigger;
    for (const auto &[bit, word] :
         {std::pair{GlobalKeySource::controlMask, "CTRL+"}, std::pair{GlobalKeySource::optionMask, "ALT+"},
          std::pair{GlobalKeySource::shiftMask, "SHIFT+"}, std::pair{GlobalKeySource::commandMask, "LOGO+"}}) {
        if (mask & bit)
            trigger += QLatin1String(word);
    }
    return trigger + *key;
}

} // namespace quillstead::PortalTriggers
