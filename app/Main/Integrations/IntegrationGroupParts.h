#pragma once

#include "ui/RoundedPanel.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quillstead {

class AccentPillButton;
class LineLimitedText;
class PlainTextButton;
class SymbolTextButton;

// The pieces the provider groups of the integrations sheet share: the frame, the header row, the
// waiting line, the error text and the buttons.
namespace IntegrationGroupParts {

// The soft rounded frame of a group: 14 inside, its parts 10 apart.
RoundedPanel *frame(const QString &objectName, QWidget *parent);
QVBoxLayout *column(RoundedPanel *frame);

// Tile, title over a wrapping subtitle, a stretch and the action (may be null), top-aligned.
QWidget *headerRow(QWidget *tile, const QString &title, const QString &subtitle, QWidget *action, QWidget *parent);
// A 36-point rounded tile of a colour with a white symbol or letter.
QWidget *tile(const QColor &fill, const QString &symbol, const QString &letter, QWidget *parent);

// "Connect", on the accent colour.
AccentPillButton *connectButton(QWidget *parent);
// A small spinner in the header's place.
QWidget *headerSpinner(QWidget *parent);
// A bordered button; `small` for the catalogue rows.
PlainTextButton *borderedButton(const QString &text, const QString &objectName, bool small, const QColor &tint,
                                QWidget *parent);
// "Finish in your browser…" after a spinner.
QWidget *waitingLine(QWidget *parent);
// The message in red, cut after two lines.
LineLimitedText *errorText(const QString &message, QWidget *parent);
// "+ Add another account" in the accent colour.
SymbolTextButton *addAccountButton(int spacing, QWidget *parent);
// "PRIMARY" on a small fill.
QLabel *primaryChip(const QFont &font, const QColor &fill, qreal radius, QWidget *parent);

} // namespace IntegrationGroupParts

} // namespace quillstead
