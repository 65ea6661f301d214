#include "platform/Input/KeyboardLayout.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <map>

namespace quillstead {

namespace {

// `key=value` of one INI section; empty when absent.
QString iniValue(const QString &text, const QString &section, const QString &key)
{
    QString current;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        if (current == section && line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

// `NAME="value"` of a shell-style variables file: the first line that sets it, read without a regular
// expression (a start compiles none, and leaves the expression compiler's code unread).
QString shellValue(const QString &text, const QString &name)
{
    for (const QString &raw : text.split(u'\n')) {
        QStringView line = QStringView(raw).trimmed();
        if (!line.startsWith(name))
            continue;
        line = line.sliced(name.size()).trimmed();
        if (!line.startsWith(u'='))
            continue;
        const QStringView value = line.sliced(1).trimmed();
        for (const QChar quote : {u'"', u'\''}) {
            const qsizetype end = value.startsWith(quote) ? value.indexOf(quote, 1) : -1;
            if (end > 0)
                return value.sliced(1, end - 1).trimmed().toString();
        }
        qsizetype end = 0;
        while (end < value.size() && !value[end].isSpace())
            ++end;
        return value.first(end).toString();
    }
    return QString();
}

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(1 << 16));
}

struct XkbDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

} // namespace

namespace KeyboardLayoutRules {

KeyboardLayoutNames namesFrom(const QString &defaultLayout, const QString &defaultVariant, const QString &kxkbrc,
                              const QString &etcDefaultKeyboard)
{
    if (!defaultLayout.trimmed().isEmpty())
        return {defaultLayout.trimmed(), defaultVariant.trimmed()};
    const QString kdeLayouts = iniValue(kxkbrc, QStringLiteral("Layout"), QStringLiteral("LayoutList"));
    if (!kdeLayouts.isEmpty())
        return {kdeLayouts, iniValue(kxkbrc, QStringLiteral("Layout"), QStringLiteral("VariantList"))};
    const QString systemLayouts = shellValue(etcDefaultKeyboard, QStringLiteral("XKBLAYOUT"));
    if (!systemLayouts.isEmpty())
        return {systemLayouts, shellValue(etcDefaultKeyboard, QStringLiteral("XKBVARIANT"))};
    return {QStringLiteral("us"), QString()};
}

KeyboardLayoutNames desktopNames()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return namesFrom(qEnvironmentVariable("XKB_DEFAULT_LAYOUT"), qEnvironmentVariable("XKB_DEFAULT_VARIANT"),
                     fileText(QDir(config).filePath(QStringLiteral("kxkbrc"))),
                     fileText(QStringLiteral("/etc/default/keyboard")));
}

quint32 keysymOf(char32_t character)
{
    if (character == U'\n' || character == U'\r')
        return XKB_KEY_Return;
    return xkb_utf32_to_keysym(character);
}

} // namespace KeyboardLayoutRules

std::shared_ptr<const KeyboardLayout> KeyboardLayout::compile(const KeyboardLayoutNames &names)
{
    // The names alone decide: XKB_DEFAULT_* were read into them already.
    const std::unique_ptr<xkb_context, XkbDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return nullptr;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const QByteArray layout = names.layout.toUtf8();
    const QByteArray variant = names.variant.toUtf8();
    const xkb_rule_names rules{nullptr, nullptr, layout.constData(), variant.constData(), nullptr};
    const std::unique_ptr<xkb_keymap, XkbDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        qCWarning(Log::app,
                  "keyboard layout: \"%s\" (variant \"%s\") does not compile; no character counts as typeable",
                  layout.constData(), variant.constData());
        return nullptr;
    }
    const auto maskOf = [&keymap](std::initializer_list<const char *> names) {
        xkb_mod_mask_t mask = 0;
        for (const char *name : names) {
            const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap.get(), name);
            if (index != XKB_MOD_INVALID && index < 32)
                mask |= xkb_mod_mask_t(1) << index;
        }
        return mask;
    };
    const xkb_mod_mask_t shift = maskOf({XKB_MOD_NAME_SHIFT});
    const xkb_mod_mask_t altGr = maskOf({"Mod5", "LevelThree"});
    // No modifier, Shift alone or AltGr alone.
    const auto reachable
        = [shift, altGr](xkb_mod_mask_t mask) { return mask == 0 || mask == shift || (mask & ~altGr) == 0; };
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap.get());
    // How many of the layouts type each keysym.
    std::map<xkb_keysym_t, xkb_layout_index_t> counted;
    for (xkb_layout_index_t group = 0; group < layouts; ++group) {
        std::unordered_set<xkb_keysym_t> here;
        // Key codes above 255 never reach an X11 window (XWayland), and are not on every keyboard.
        const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), 255);
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= last; ++key) {
            const xkb_layout_index_t keyLayouts = xkb_keymap_num_layouts_for_key(keymap.get(), key);
            if (keyLayouts == 0)
                continue;
            // A key with fewer layouts than the keymap wraps around, as xkb does by default.
            const xkb_layout_index_t keyGroup = group % keyLayouts;
            for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap.get(), key, keyGroup);
                 ++level) {
                const xkb_keysym_t *syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap.get(), key, keyGroup, level, &syms) != 1)
                    continue;
                xkb_mod_mask_t masks[16];
                const size_t count
                    = xkb_keymap_key_get_mods_for_level(keymap.get(), key, keyGroup, level, masks, std::size(masks));
                for (size_t i = 0; i < count; ++i) {
                    if (reachable(masks[i])) {
                        here.insert(syms[0]);
                        break;
                    }
                }
            }
        }
        for (const xkb_keysym_t keysym : here)
            ++counted[keysym];
    }
    auto made = std::make_shared<KeyboardLayout>();
    // evdev's KEY_RIGHTALT, as xkb numbers it.
    constexpr xkb_keycode_t rightAlt = 100 + 8;
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts_for_key(keymap.get(), rightAlt); ++group) {
        const xkb_keysym_t *syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), rightAlt, group, 0, &syms) == 1
            && (syms[0] == XKB_KEY_ISO_Level3_Shift || syms[0] == XKB_KEY_Mode_switch))
            made->m_rightAltIsAltGr = true;
    }
    for (const auto &[keysym, inLayouts] : counted)
        if (inLayouts == layouts)
            made->m_typeable.insert(keysym);
    return made;
}

bool KeyboardLayout::typesAll(const QString &text) const
{
    for (const char32_t character : text.toUcs4())
        if (!types(KeyboardLayoutRules::keysymOf(character)))
            return false;
    return true;
}

} // namespace quillstead
