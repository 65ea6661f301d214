#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <QString>

namespace quillstead {

// The named colours every view draws with. Each is made once, on first use, and shared; none follows
// the desktop's light or dark theme. Several tokens share a value on purpose and stay separate.
namespace AppColor {

const QColor &bgElev();
const QColor &paper();
const QColor &soft();
const QColor &softer();
const QColor &sidebarBg();
const QColor &hairline();
const QColor &hairlineStrong();
const QColor &fg();
const QColor &fgSoft();
const QColor &muted();
const QColor &muted2();
const QColor &accent();
const QColor &accentInk();
const QColor &accentSoft();
const QColor &accentOnDark();
const QColor &accentBright();
const QColor &warnFg();
const QColor &dangerOnDark();
const QColor &liveDot();
const QColor &cardShadow();
const QColor &hudGlass();
const QColor &silver();
const QColor &silverDeep();
const QColor &badgeSentBg();
const QColor &badgeSentFg();
const QColor &badgeWaitBg();
const QColor &badgeWaitFg();
const QColor &positiveFg();
const QColor &positiveBg();
const QColor &dangerFg();
const QColor &dangerBg();
const QColor &link();
const QColor &linkSoft();
const QColor &linkHairline();
const QColor &sideBg();
const QColor &sideBg2();
const QColor &sideLine();
const QColor &sideSeam();
const QColor &sideFg();
const QColor &sideMuted();
const QColor &sideMuted2();
const QColor &sideActive();
const QColor &sideMark();
const QColor &sideHover();
const QColor &sideDimBadge();
const QColor &peach();
const QColor &peach2();
const QColor &good();
const QColor &accentDeep();
// The keyboard focus ring and the halo either side of it: one of the two stands out from any ground.
const QColor &focusRing();
const QColor &focusHalo();

// `colour` with its opacity scaled by `opacity`: an opaque colour drawn at `opacity`.
QColor faded(QColor colour, qreal opacity);

} // namespace AppColor

// One tint per card kind.
namespace CardHue {

const QColor &email();
const QColor &slack();
const QColor &calendar();
const QColor &drive();
const QColor &draft();
const QColor &reminder();
const QColor &skill();
const QColor &integration();
const QColor &linear(); // LinearBrand::nordicGray
const QColor &browser();
const QColor &task();
const QColor &cron(); // AppColor::accent

} // namespace CardHue

// The issue tracker's brand colours.
namespace LinearBrand {

const QColor &nordicGray();
const QColor &markOnDark();

} // namespace LinearBrand

enum class AgentTile { inbox, bell, tasks, cos, cal, flag, doc, target, clock };

// The tile's colour; inbox, cos and flag share CardHue::email.
QColor color(AgentTile tile);

namespace ChannelColor {

// The ground of a channel's badges and marks.
QColor bg(ThreadChannel channel);
// The display name of a channel: "Ondi", "Slack", "iMessage", "Email", "SMS", "Outlook", "Teams",
// "Linear", "Notion", "Project".
QString name(ThreadChannel channel);

} // namespace ChannelColor

// The three typefaces. Inter stands in for the sans faces and JetBrains Mono for the monospaced ones,
// under the face names the views ask for. Sizes are in device-independent pixels (a "point" of the
// layout), so text keeps its proportion to the geometry it sits in.
namespace AppFont {

inline constexpr char geistRegular[] = "Geist-Regular";
inline constexpr char geistMedium[] = "Geist-Medium";
inline constexpr char geistSemiBold[] = "Geist-SemiBold";
inline constexpr char geistMonoRegular[] = "GeistMono-Regular";
inline constexpr char geistMonoMedium[] = "GeistMono-Medium";
inline constexpr char instrumentSerifItalic[] = "Instrument Serif Italic";
inline constexpr char instrumentSerifItalicPostScript[] = "InstrumentSerif-Italic";

using Faces = QSet<QString>;

// Adds the packaged font files (the three sans and the two mono) to the process once; a missing
// file, or one whose face the system's fonts already offer, is skipped. Returns how many files this
// call added: a second call adds none.
// Runs before any view asks for a font: the face probe is made once, on the first request.
int registerFonts();
// Adds the symbol font's file once, at the first symbol font a view asks for (no first frame shows
// one).
void registerSymbolFont();

// The probe of which faces the process can draw, made once on the first font request.
const Faces &availableFaces();

QFont geist(qreal size, QFont::Weight weight = QFont::Normal);
QFont geistMono(qreal size);
QFont serif(qreal size);

// The text font of the HUD and the content views: the application's text face, as geist().
QFont system(qreal size, QFont::Weight weight = QFont::Normal);

// The same choices over a given set of faces, so the fallbacks can be tested.
QFont geist(qreal size, QFont::Weight weight, const Faces &faces);
QFont geistMono(qreal size, const Faces &faces);
QFont serif(qreal size, const Faces &faces);

// The face geist() draws for a weight: medium gives Geist-Medium, semibold and bold Geist-SemiBold,
// anything else Geist-Regular.
QString geistFace(QFont::Weight weight);

// Qt's point size for a layout size in device-independent pixels (Qt points assume 96 dpi).
qreal qtPointSize(qreal size);

} // namespace AppFont

} // namespace quillstead
