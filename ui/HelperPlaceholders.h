#pragma once

#include "ui/DesignTokens.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quillstead {

// An example chip of the helpers screen.
struct HelperExample
{
    QUuid id;
    QString label;
    QColor dot;
    QString seed;
};

// One example request of a helper category.
struct HelperCatExample
{
    QUuid id;
    QString text;
    QString seed;
    std::optional<QString> pl;
};

struct HelperCategory
{
    QUuid id;
    QString title;
    AgentTile tile = AgentTile::doc;
    QString icon;
    QString count;
    QList<HelperCatExample> examples;
};

// The fixed texts that invite the user to create a helper. Made once, on first use; the ids are drawn
// then, so they stay fixed within a run and differ between runs.
namespace HelperPrompts {

const QStringList &rotating();
const QList<HelperExample> &examples();
const QList<HelperCategory> &categories();

// The trimmed request followed by the instruction to set it up as a reusable helper.
QString helperBuildInstruction(const QString &request);

} // namespace HelperPrompts

} // namespace quillstead
