/*
 * Holds the interface's colours and hands them out by name. The application's colours are one
 * macro list, expanded once into the fields of a table and once into the accessors of AppColor, so
 * an entry added there gets both. The tables are function-local statics built at first use, which
 * lets the card hues read the other two while they are being built. The functions for tiles and
 * channels choose from these tables, from fixed values or from CatchupBubblePalette.
 */
#include "ui/DesignTokens.h"

#include "core/Chat/Catchup/CatchupBubblePalette.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <array>

namespace quillstead {

QColor AppColor::faded(QColor colour, qreal opacity)
{
    // Multiplies the alpha the colour already has instead of replacing it: 0.5 faded by 0.5 gives
    // 0.25. The parameter is a copy, so the caller's colour stays as it was.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

namespace {

QColor hex(QRgb rgb)
{
    // QColor::fromRgb(QRgb) ignores the alpha byte and gives an opaque colour, so the values can
    // be written as plain RRGGBB: 0x4B2FB8 is red 75, green 47, blue 184.
    return QColor::fromRgb(rgb);
}

// Each entry is a name and an initialiser, handed to whatever macro is passed as X. Commas in an
// initialiser must stay inside parentheses, or they would split it into more arguments. Every line
// but the last needs its backslash, and a // comment in the list would swallow the entries after
// it, since lines are joined before comments are removed. Equal values under several names, such
// as badgeSentFg, positiveFg and good, are separate entries: changing one leaves the others.
#define QUILLSTEAD_APP_COLORS(X)                                                                                       \
    X(bgElev, hex(0xFBFBFD))                                                                                           \
    X(paper, hex(0xFFFFFF))                                                                                            \
    X(soft, hex(0xF3F3F8))                                                                                             \
    X(softer, hex(0xEAEAF2))                                                                                           \
    X(sidebarBg, hex(0xF5F5FA))                                                                                        \
    X(hairline, AppColor::faded(QColor(0, 0, 0), 0.07))                                                                \
    X(hairlineStrong, AppColor::faded(QColor(0, 0, 0), 0.12))                                                          \
    X(fg, hex(0x14122A))                                                                                               \
    X(fgSoft, hex(0x2A2745))                                                                                           \
    X(muted, hex(0x686780))                                                                                            \
    X(muted2, hex(0x6B6889))                                                                                           \
    X(accent, hex(0x4B2FB8))                                                                                           \
    X(accentInk, hex(0x22134F))                                                                                        \
    X(accentSoft, hex(0xEDE9F9))                                                                                       \
    X(accentOnDark, hex(0xB4A7F2))                                                                                     \
    X(accentBright, hex(0x6F5CE0))                                                                                     \
    X(warnFg, hex(0x9C5A0F))                                                                                           \
    X(dangerOnDark, hex(0xE0795F))                                                                                     \
    X(liveDot, hex(0x6FB98A))                                                                                          \
    X(cardShadow, AppColor::faded(hex(0x14122A), 0.035))                                                               \
    X(hudGlass, hex(0x1B1A2B))                                                                                         \
    X(silver, hex(0xC9C9D8))                                                                                           \
    X(silverDeep, hex(0x6F6898))                                                                                       \
    X(badgeSentBg, AppColor::faded(hex(0x2EB36B), 0.12))                                                               \
    X(badgeSentFg, hex(0x297642))                                                                                      \
    X(badgeWaitBg, AppColor::faded(hex(0xFFA028), 0.14))                                                               \
    X(badgeWaitFg, hex(0x9C5A0F))                                                                                      \
    X(positiveFg, hex(0x297642))                                                                                       \
    X(positiveBg, AppColor::faded(hex(0x2EB36B), 0.12))                                                                \
    X(dangerFg, hex(0xB43A2A))                                                                                         \
    X(dangerBg, AppColor::faded(hex(0xB43A2A), 0.10))                                                                  \
    X(link, hex(0x3D46C4))                                                                                             \
    X(linkSoft, AppColor::faded(hex(0x3D46C4), 0.07))                                                                  \
    X(linkHairline, AppColor::faded(hex(0x3D46C4), 0.18))                                                              \
    X(sideBg, hex(0x202030))                                                                                           \
    X(sideBg2, hex(0x262636))                                                                                          \
    X(sideLine, hex(0x2F2F42))                                                                                         \
    X(sideSeam, hex(0x3A3748))                                                                                         \
    X(sideFg, hex(0xECEAF6))                                                                                           \
    X(sideMuted, hex(0xA9A5BF))                                                                                        \
    X(sideMuted2, hex(0x9A98AD))                                                                                       \
    X(sideActive, hex(0x2A2A3D))                                                                                       \
    X(sideMark, hex(0xF4F3FA))                                                                                         \
    X(sideHover, AppColor::faded(QColor(255, 255, 255), 0.04))                                                         \
    X(sideDimBadge, AppColor::faded(QColor(255, 255, 255), 0.07))                                                      \
    X(peach, hex(0xEDE9F9))                                                                                            \
    X(peach2, hex(0xDED7F4))                                                                                           \
    X(good, hex(0x297642))                                                                                             \
    X(accentDeep, hex(0x2E1A6E))                                                                                       \
    X(focusRing, hex(0x4B2FB8))                                                                                        \
    X(focusHalo, hex(0xFFFFFF))

struct AppColorTable
{
// Makes a member with its default initialiser: X(paper, hex(0xFFFFFF)) becomes QColor paper =
// hex(0xFFFFFF);
#define QUILLSTEAD_FIELD(name, value) QColor name = value;
    QUILLSTEAD_APP_COLORS(QUILLSTEAD_FIELD)
#undef QUILLSTEAD_FIELD
};

const AppColorTable &appColors()
{
    // Built at the first call, under the language's guard for concurrent first calls, so even a
    // static object elsewhere that asks for a colour while it is constructed finds the table
    // filled. The references the accessors return stay valid until the statics are destroyed at
    // exit.
    static const AppColorTable table;
    return table;
}

struct LinearBrandTable
{
    QColor nordicGray = hex(0x222326);
    QColor markOnDark = QColor(255, 255, 255);
};

const LinearBrandTable &linearBrand()
{
    static const LinearBrandTable table;
    return table;
}

// Building this table may first build the other two, through `linear` and `cron`. Those must not
// read a card hue in return: the call would re-enter a static that is still being initialised,
// which is undefined.
struct CardHueTable
{
    QColor email = hex(0x94624C);
    QColor slack = hex(0x5B745E);
    QColor calendar = hex(0x5F7083);
    QColor drive = hex(0x7C6D46);
    QColor draft = hex(0x836A48);
    QColor reminder = hex(0x996137);
    QColor skill = hex(0x79687F);
    QColor integration = hex(0x7A6883);
    // A copy taken when the table is built, so the card follows the brand's colour without a
    // second literal.
    QColor linear = LinearBrand::nordicGray();
    QColor browser = hex(0x4F6E8C);
    QColor task = hex(0x716E66);
    // Takes the application's accent, so changing that entry in the list changes this hue too.
    QColor cron = AppColor::accent();
};

const CardHueTable &cardHues()
{
    static const CardHueTable table;
    return table;
}

} // namespace

namespace AppColor {

// Ignores the value, which is there only because the list passes two arguments. For `accent` it
// makes a function accent() that returns appColors().accent; the name serves both as function and
// as field. The expansions are whole function bodies, so the list needs no separators.
#define QUILLSTEAD_ACCESSOR(name, value)                                                                               \
    const QColor &name()                                                                                               \
    {                                                                                                                  \
        return appColors().name;                                                                                       \
    }
QUILLSTEAD_APP_COLORS(QUILLSTEAD_ACCESSOR)
#undef QUILLSTEAD_ACCESSOR

} // namespace AppColor

namespace CardHue {

// These accessors are written by hand, unlike those of AppColor: a new hue needs a field in
// CardHueTable and a function here.
const QColor &email()
{
    return cardHues().email;
}
const QColor &slack()
{
    return cardHues().slack;
}
const QColor &calendar()
{
    return cardHues().calendar;
}
const QColor &drive()
{
    return cardHues().drive;
}
const QColor &draft()
{
    return cardHues().draft;
}
const QColor &reminder()
{
    return cardHues().reminder;
}
const QColor &skill()
{
    return cardHues().skill;
}
const QColor &integration()
{
    return cardHues().integration;
}
const QColor &linear()
{
    return cardHues().linear;
}
const QColor &browser()
{
    return cardHues().browser;
}
const QColor &task()
{
    return cardHues().task;
}
// Returns the table's own copy, equal in colour to AppColor::accent() but a different object.
const QColor &cron()
{
    return cardHues().cron;
}

} // namespace CardHue

namespace LinearBrand {

const QColor &nordicGray()
{
    return linearBrand().nordicGray;
}
const QColor &markOnDark()
{
    return linearBrand().markOnDark;
}

} // namespace LinearBrand

// Returns by value, because some tiles' colours are made on the spot and have no table entry to
// refer to.
QColor color(AgentTile tile)
{
    switch (tile) {
    case AgentTile::inbox:
    case AgentTile::cos:
    case AgentTile::flag:
        // Three tiles share this hue, so they cannot be told apart by colour alone.
        return CardHue::email();
    case AgentTile::bell:
        return hex(0xC98A5E);
    case AgentTile::tasks:
        // Borrowed from the drive card: changing that hue recolours this tile as well.
        return CardHue::drive();
    case AgentTile::cal:
        return hex(0x9C7B57);
    case AgentTile::doc:
        return hex(0x9A8C6B);
    case AgentTile::target:
        return hex(0x8E7E64);
    case AgentTile::clock:
        return hex(0xA89070);
    }
    // The switch has no default, so a compiler can point out an unhandled tile. A value outside
    // the enumerators ends here and gets the same hue as the inbox tile.
    return CardHue::email();
}

namespace ChannelColor {

// Some channels have a colour chosen here; the others leave the switch and are looked up by their
// raw value.
QColor bg(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::assistant:
    case ThreadChannel::project:
        return AppColor::fg();
    case ThreadChannel::linear:
        return LinearBrand::nordicGray();
    case ThreadChannel::notion:
        return hex(0x191919);
    // Listed by name instead of under a default, so a compiler that checks enum switches can
    // report a new channel. Without a case of its own, such a channel would also go on to the
    // lookup.
    case ThreadChannel::slack:
    case ThreadChannel::imessage:
    case ThreadChannel::email:
    case ThreadChannel::sms:
    case ThreadChannel::outlook:
    case ThreadChannel::teams:
        break;
    }
    const auto brand = CatchupBubblePalette::brand(rawValue(channel));
    // Opaque black when the palette gives no brand colour, so the caller still gets a valid colour
    // to paint with.
    if (!brand)
        return QColor(0, 0, 0);
    // This constructor takes whole numbers from 0 to 255 and makes the colour opaque.
    return QColor(brand->red, brand->green, brand->blue);
}

QString name(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::assistant:
        return QStringLiteral("Ondi");
    case ThreadChannel::slack:
        return QStringLiteral("Slack");
    case ThreadChannel::imessage:
        return QStringLiteral("iMessage");
    case ThreadChannel::email:
        return QStringLiteral("Email");
    case ThreadChannel::sms:
        return QStringLiteral("SMS");
    case ThreadChannel::outlook:
        return QStringLiteral("Outlook");
    case ThreadChannel::teams:
        return QStringLiteral("Teams");
    case ThreadChannel::linear:
        return QStringLiteral("Linear");
    case ThreadChannel::notion:
        return QStringLiteral("Notion");
    case ThreadChannel::project:
        return QStringLiteral("Project");
    }
    return {};
}

} // namespace ChannelColor

} // namespace quillstead
