/*
 * Turns symbol names into glyphs of one icon font through a sorted table built at compile time.
 * codePoint() is the one place that searches it; text() and draw() build on that, and icon()
 * paints by calling draw(), so a name resolves alike in all of them. An unknown name gives an
 * empty result or draws nothing, and is logged once per process. The shared state is the set of
 * names already logged, behind a mutex, and a single draw watch that draw() asks before it paints.
 */
#include "ui/SymbolGlyphs.h"

#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"

#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace quillstead::SymbolGlyphs {

namespace {

// One row of the table. Several names may share a code point (bell.slash and bell.slash.fill are
// both 0xe7f6), so a glyph can't be turned back into one name.
struct Entry
{
    // Views a string literal, which lives as long as the program, so the row owns nothing.
    std::string_view name;
    // One UTF-16 unit is enough: the table's values all lie in the private-use area from 0xE000 to
    // 0xF8FF, which is also the range SymbolAccessibility strips from spoken text.
    char16_t codePoint;
};

// Sorted by name for a binary search; the comment names the Material icon.
constexpr auto entries = std::to_array<Entry>({
    {"antenna.radiowaves.left.and.right", 0xe8bf},     // settings_input_antenna
    {"archivebox", 0xe149},                            // archive
    {"arrow.clockwise", 0xe5d5},                       // refresh
    {"arrow.clockwise.circle.fill", 0xe5d5},           // refresh
    {"arrow.down.circle.fill", 0xf181},                // arrow_circle_down
    {"arrow.left", 0xe5c4},                            // arrow_back
    {"arrow.right", 0xe5c8},                           // arrow_forward
    {"arrow.triangle.2.circlepath", 0xe627},           // sync
    {"arrow.up", 0xe5d8},                              // arrow_upward
    {"arrow.up.forward.square", 0xe89e},               // open_in_new
    {"arrow.up.left.and.arrow.down.right", 0xf1ce},    // open_in_full
    {"arrow.up.right", 0xf1e1},                        // north_east
    {"arrow.uturn.backward", 0xe166},                  // undo
    {"arrow.uturn.backward.circle", 0xe166},           // undo
    {"arrow.uturn.forward.circle.fill", 0xe15a},       // redo
    {"arrowshape.turn.up.left", 0xe15e},               // reply
    {"bell", 0xe7f5},                                  // notifications_none
    {"bell.badge", 0xe7f7},                            // notifications_active
    {"bell.fill", 0xe7f4},                             // notifications
    {"bell.slash", 0xe7f6},                            // notifications_off
    {"bell.slash.fill", 0xe7f6},                       // notifications_off
    {"bolt.fill", 0xea0b},                             // bolt
    {"bolt.horizontal", 0xea0b},                       // bolt
    {"bolt.slash", 0xe3e6},                            // flash_off
    {"book.closed", 0xe865},                           // book
    {"book.fill", 0xea19},                             // menu_book
    {"brain", 0xea4a},                                 // psychology
    {"briefcase", 0xe8f9},                             // work
    {"bubble.fill", 0xe0ca},                           // chat_bubble
    {"bubble.left.and.text.bubble.right", 0xe0bf},     // forum
    {"bubble.left.fill", 0xe0ca},                      // chat_bubble
    {"building.2", 0xe0af},                            // business
    {"calendar", 0xe935},                              // calendar_today
    {"calendar.badge.clock", 0xe616},                  // event_note
    {"cart.fill", 0xe8cc},                             // shopping_cart
    {"chart.bar.fill", 0xe26b},                        // bar_chart
    {"chart.line.uptrend.xyaxis", 0xe8e5},             // trending_up
    {"checklist", 0xe6b1},                             // checklist
    {"checkmark", 0xe5ca},                             // check
    {"checkmark.circle", 0xe92d},                      // check_circle_outline
    {"checkmark.circle.fill", 0xe86c},                 // check_circle
    {"checkmark.seal", 0xef76},                        // verified
    {"checkmark.seal.fill", 0xef76},                   // verified
    {"checkmark.shield", 0xe8e8},                      // verified_user
    {"chevron.down", 0xe5cf},                          // expand_more
    {"chevron.right", 0xe5cc},                         // chevron_right
    {"chevron.up", 0xe5ce},                            // expand_less
    {"circle", 0xe836},                                // radio_button_unchecked
    {"circle.dashed", 0xe836},                         // radio_button_unchecked
    {"circle.dotted", 0xe836},                         // radio_button_unchecked
    {"clock", 0xe8b5},                                 // schedule
    {"clock.arrow.circlepath", 0xe889},                // history
    {"cpu", 0xe322},                                   // memory
    {"creditcard", 0xe870},                            // credit_card
    {"cursorarrow.click", 0xe762},                     // ads_click
    {"doc", 0xe873},                                   // description
    {"doc.fill", 0xe873},                              // description
    {"doc.on.clipboard.fill", 0xe14f},                 // content_paste
    {"doc.on.doc", 0xe14d},                            // content_copy
    {"doc.richtext", 0xef42},                          // article
    {"doc.text", 0xe873},                              // description
    {"doc.text.fill", 0xe873},                         // description
    {"doc.text.magnifyingglass", 0xe880},              // find_in_page
    {"dollarsign.circle.fill", 0xe263},                // monetization_on
    {"dot.radiowaves.left.and.right", 0xe51e},         // sensors
    {"ellipsis", 0xe5d3},                              // more_horiz
    {"envelope", 0xe0e1},                              // mail_outline
    {"envelope.badge", 0xf18a},                        // mark_email_unread
    {"envelope.fill", 0xe158},                         // mail
    {"envelope.open", 0xe151},                         // drafts
    {"exclamationmark", 0xe645},                       // priority_high
    {"exclamationmark.circle", 0xe001},                // error_outline
    {"exclamationmark.circle.fill", 0xe000},           // error
    {"exclamationmark.triangle", 0xf083},              // warning_amber
    {"exclamationmark.triangle.fill", 0xe002},         // warning
    {"eye.slash", 0xe8f5},                             // visibility_off
    {"film", 0xe02c},                                  // movie
    {"flag", 0xe153},                                  // flag
    {"flag.checkered", 0xf06e},                        // sports_score
    {"folder", 0xe2c7},                                // folder
    {"folder.badge.plus", 0xe2cc},                     // create_new_folder
    {"folder.fill", 0xe2c7},                           // folder
    {"folder.fill.badge.gearshape", 0xe617},           // folder_special
    {"gear", 0xe8b8},                                  // settings
    {"gearshape.2.fill", 0xe8b8},                      // settings
    {"gift.fill", 0xe8f6},                             // card_giftcard
    {"globe", 0xe80b},                                 // public
    {"hammer", 0xe869},                                // build
    {"hand.raised", 0xe925},                           // pan_tool
    {"info.circle", 0xe88f},                           // info_outline
    {"keyboard", 0xe312},                              // keyboard
    {"largecircle.fill.circle", 0xe837},               // radio_button_checked
    {"lightbulb.fill", 0xe0f0},                        // lightbulb
    {"lightbulb.max.fill", 0xe79a},                    // tips_and_updates
    {"link", 0xe157},                                  // link
    {"link.badge.plus", 0xe178},                       // add_link
    {"lock", 0xe899},                                  // lock_outline
    {"lock.fill", 0xe897},                             // lock
    {"lock.shield", 0xe32a},                           // security
    {"lock.shield.fill", 0xe32a},                      // security
    {"magnifyingglass", 0xe8b6},                       // search
    {"mappin.and.ellipse", 0xe55f},                    // place
    {"mappin.circle", 0xe0c8},                         // location_on
    {"megaphone.fill", 0xef49},                        // campaign
    {"message", 0xe0cb},                               // chat_bubble_outline
    {"message.badge.filled.fill", 0xf189},             // mark_chat_unread
    {"message.fill", 0xe0b7},                          // chat
    {"mic", 0xe02a},                                   // mic_none
    {"mic.fill", 0xe029},                              // mic
    {"minus", 0xe15b},                                 // remove
    {"minus.circle", 0xe15d},                          // remove_circle_outline
    {"moon.zzz", 0xef44},                              // bedtime
    {"number", 0xe9ef},                                // tag
    {"paperclip", 0xe226},                             // attach_file
    {"paperplane.fill", 0xe163},                       // send
    {"pause.fill", 0xe034},                            // pause
    {"pencil", 0xe3c9},                                // edit
    {"pencil.line", 0xe3c9},                           // edit
    {"person.2", 0xe7fc},                              // people_outline
    {"person.2.fill", 0xe7fb},                         // people
    {"person.badge.minus", 0xef66},                    // person_remove
    {"person.crop.circle", 0xe853},                    // account_circle
    {"person.crop.circle.badge.questionmark", 0xe94c}, // contact_support
    {"person.text.rectangle.fill", 0xea67},            // badge
    {"person.wave.2", 0xe91f},                         // record_voice_over
    {"photo", 0xe410},                                 // photo
    {"photo.fill", 0xe410},                            // photo
    {"pin", 0xf10d},                                   // push_pin
    {"pin.slash", 0xe0c7},                             // location_off
    {"play.fill", 0xe037},                             // play_arrow
    {"plus", 0xe145},                                  // add
    {"plus.circle", 0xe148},                           // add_circle_outline
    {"powerplug.fill", 0xe63c},                        // power
    {"questionmark.circle", 0xe8fd},                   // help_outline
    {"rectangle.and.pencil.and.ellipsis", 0xe745},     // edit_note
    {"rectangle.on.rectangle", 0xe3e0},                // filter_none
    {"rectangle.portrait.and.arrow.right", 0xe9ba},    // logout
    {"rectangle.stack.fill", 0xe53b},                  // layers
    {"scalemass", 0xeb5f},                             // scale
    {"slider.horizontal.3", 0xe429},                   // tune
    {"sparkle", 0xe65f},                               // auto_awesome
    {"sparkles", 0xe65f},                              // auto_awesome
    {"speaker.slash.fill", 0xe04f},                    // volume_off
    {"speaker.wave.2.fill", 0xe050},                   // volume_up
    {"square.and.arrow.down", 0xf090},                 // download
    {"square.grid.2x2", 0xe9b0},                       // grid_view
    {"square.grid.2x2.fill", 0xe5c3},                  // apps
    {"star.fill", 0xe838},                             // star
    {"stop.circle.fill", 0xef71},                      // stop_circle
    {"stop.fill", 0xe047},                             // stop
    {"sunrise", 0xe1c6},                               // wb_twilight
    {"tablecells", 0xe265},                            // table_chart
    {"target", 0xe8e1},                                // track_changes
    {"text.bubble.fill", 0xe0d8},                      // textsms
    {"text.quote", 0xe244},                            // format_quote
    {"trash", 0xe92e},                                 // delete_outline
    {"tray", 0xe156},                                  // inbox
    {"tray.full.fill", 0xe97f},                        // all_inbox
    {"video", 0xe04b},                                 // videocam
    {"wand.and.stars", 0xe663},                        // auto_fix_high
    {"waveform", 0xe1b8},                              // graphic_eq
    {"waveform.path.ecg", 0xeaa2},                     // monitor_heart
    {"wind", 0xefd8},                                  // air
    {"xmark", 0xe5cd},                                 // close
    {"xmark.circle", 0xe888},                          // highlight_off
    {"xmark.circle.fill", 0xe5c9},                     // cancel
});

// The search in codePoint() finds rows only in this order, so a row put in the wrong place stops
// the build instead of going missing at run time. The order is by character code, where a dot
// comes before digits and letters: arrow.uturn.forward.circle.fill stands before
// arrowshape.turn.up.left, and a name before its longer forms, as link before link.badge.plus.
// Equal names would pass this check, and the search would then return the first of them.
static_assert(std::is_sorted(entries.begin(), entries.end(),
                             [](const Entry &a, const Entry &b) { return a.name < b.name; }));

// Keeps a symbol that is repainted over and over from filling the log: the first miss of a name
// writes a line, later ones return early. Names are told apart exactly, so two misspellings give
// two lines.
void logUnknownOnce(QStringView symbol)
{
    static QMutex mutex;
    static QSet<QString> logged;
    // Held over both the test and the insert, so two threads that miss the same name at once still
    // write one line.
    const QMutexLocker lock(&mutex);
    // The set outlives the caller's view, so it needs a string of its own.
    const QString name = symbol.toString();
    if (logged.contains(name))
        return;
    logged.insert(name);
    qCWarning(Log::design, "SymbolGlyphs: no glyph for symbol \"%s\"; drawing nothing", qPrintable(name));
}

// Holds the one watch for the process. It is returned by reference so that setDrawWatch() replaces
// the same object that draw() reads, and it is created at the first call, whichever of the two
// makes it.
DrawWatch &drawWatch()
{
    static DrawWatch watch;
    return watch;
}

} // namespace

// Finds a symbol's glyph by exact, case-sensitive name. Nothing is logged here, so a caller can
// ask whether a name is known; text() and draw() do the logging when the answer is empty.
std::optional<char16_t> codePoint(QStringView symbol)
{
    // The upper limit keeps the copy below inside its 65 bytes. It costs no match, as every name
    // in the table is shorter than 64.
    if (symbol.isEmpty() || symbol.size() > 64)
        return std::nullopt;
    // The table holds 8-bit names and the caller has UTF-16, so the name is narrowed into a stack
    // buffer, which spares each lookup a heap allocation.
    char latin[65] = {};
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        const char16_t unit = symbol[i].unicode();
        // The names are plain ASCII, so such a unit can't match. Without this test the cast would
        // drop its high byte: U+0162 would become 0x62, the letter b, and followed by "ell" it
        // would find "bell".
        if (unit > 0x7F)
            return std::nullopt;
        latin[i] = char(unit);
    }
    const std::string_view key(latin, std::size_t(symbol.size()));
    // Gives the first row whose name is not less than the key, which is not yet a match:
    // "bell.sla" lands on bell.slash.
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [](const Entry &entry, std::string_view name) { return entry.name < name; });
    // The end test has to come first: a key beyond the last row, such as "zoom", yields end(),
    // which must not be read. The name test then turns down near misses.
    if (found == entries.end() || found->name != key)
        return std::nullopt;
    return found->codePoint;
}

// The font in which the code points of this table mean something. The size goes through
// AppFont::qtPointSize(), and the result must be above zero, as Qt refuses other point sizes. With
// font merging off, Qt doesn't borrow a missing glyph from another family.
QFont font(qreal size)
{
    // Comes before the font is made, so that the family name can resolve to the symbol font.
    AppFont::registerSymbolFont();
    QFont glyphFont(QString::fromLatin1(fontFamily));
    glyphFont.setPointSizeF(AppFont::qtPointSize(size));
    // Never PreferNoShaping: Qt 6.4's unshaped path draws no glyph of this font at all.
    glyphFont.setStyleStrategy(QFont::NoFontMerging);
    return glyphFont;
}

// The glyph as a string of one character, for widgets that show text. It looks right only in the
// font from font(); in another family the private-use character has no agreed shape. Empty means
// the name is unknown.
QString text(QStringView symbol)
{
    const auto point = codePoint(symbol);
    if (!point) {
        logUnknownOnce(symbol);
        return {};
    }
    return QString(QChar(*point));
}

// Replaces the earlier watch, as there is room for one. A watch that tests as false, such as an
// empty function, turns watching off, since draw() checks it before calling.
void setDrawWatch(DrawWatch watch)
{
    drawWatch() = std::move(watch);
}

// Centres the glyph in the rectangle. The rectangle only places it and never scales it: the
// glyph's size comes from `size` alone, so a caller changing one usually has to change the other.
void draw(QPainter &painter, const QRectF &rect, QStringView symbol, qreal size, const QColor &colour)
{
    // The watch is asked before the lookup, so it also hears of unknown names. When it returns
    // false nothing is painted, and an unknown name isn't logged by this call either.
    if (drawWatch() && !drawWatch()(painter, rect, symbol, colour))
        return;
    const auto point = codePoint(symbol);
    if (!point) {
        logUnknownOnce(symbol);
        return;
    }
    // The caller's font and pen come back with restore(). Both early returns lie above this line,
    // so each save has its restore.
    painter.save();
    painter.setFont(font(size));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(*point)));
    painter.restore();
}

// Makes an icon with the colour painted in: a later change of colour needs a new icon. `size` is
// in logical units and must be above zero, since a pixmap with no pixels can't be painted on.
QIcon icon(QStringView symbol, qreal size, const QColor &colour)
{
    // Tested first so that an unknown name yields a null icon, which callers can detect, instead
    // of one made of blank pixmaps. text() logs the miss.
    if (text(symbol).isEmpty())
        return {};
    QIcon drawn;
    // One pixmap for plain screens and one for double density, from which Qt picks by the screen's
    // ratio.
    for (const qreal scale : {1.0, 2.0}) {
        // Rounded up so that a fractional size keeps its last part pixel: 12.5 gives 13 pixels at
        // scale 1 and 25 at scale 2.
        const int side = int(std::ceil(size * scale));
        QPixmap pixmap(side, side);
        // Set before the painter opens, which takes the ratio over as its scale. The drawing below
        // can then use the same logical square for both: at size 13 the second pixmap has 26
        // pixels a side but still measures 13.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's pixels are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Goes through the draw watch as well, once for each scale, with a rectangle in the
        // pixmap's own coordinates. A watch that returns false leaves the pixmap transparent.
        draw(painter, QRectF(0, 0, size, size), symbol, size, colour);
        // Closes the painter before the icon takes the pixmap, as a pixmap shouldn't be copied
        // while it is being painted on.
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

// Every name of the table in its sorted order, those that share a glyph included. codePoint()
// finds a glyph for each of them.
QStringList names()
{
    QStringList all;
    all.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        all.append(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())));
    return all;
}

// The colour is read at the call, so menus built after a change of colours get the new one while
// icons already handed out keep theirs.
QIcon menuIcon(QStringView symbol)
{
    return icon(symbol, 13, AppColor::fgSoft());
}

} // namespace quillstead::SymbolGlyphs
