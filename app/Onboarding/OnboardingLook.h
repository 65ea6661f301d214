#pragma once

#include "ui/DesignTokens.h"

#include <QColor>
#include <QFont>

namespace quillstead {

// The first-run window's palette: light grey-lavender with one violet accent. The onboarding screens and
// the sheets that borrow their look draw with these, never with AppColor.
namespace OnbColor {

const QColor &bg();
const QColor &bgElev();
const QColor &fg();
const QColor &fgSoft();
const QColor &muted();
const QColor &muted2();
const QColor &hairline();
const QColor &hairlineStrong();
const QColor &soft();
const QColor &accent();
const QColor &accentDeep();
const QColor &accentSoft();
const QColor &accentInk();
const QColor &titlebarTop();
const QColor &titlebarBot();
const QColor &successGreen();
const QColor &errorRed();
// The dark practice surfaces, derived from the voice panel's glass and the sidebar's ink.
const QColor &hudBg();
const QColor &hudInk();

} // namespace OnbColor

// The onboarding type: the application's Geist faces when the one-time probe found them, the system font
// of the same size otherwise (monospaced for mono). The choices are AppFont's; this names them for the
// onboarding screens.
namespace OnbFont {

const AppFont::Faces &availableFaces();

QFont sans(qreal size, QFont::Weight weight = QFont::Normal);
QFont mono(qreal size);
// The italic run of the headlines.
QFont serifItalic(qreal size);

} // namespace OnbFont

} // namespace quillstead
