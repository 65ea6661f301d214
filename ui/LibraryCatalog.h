#pragma once

#include "core/Actions/Skills/EnableableSkill.h"
#include "ui/DesignTokens.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// One ready-made skill of the starter library.
struct LibrarySkill : EnableableSkill
{
    LibrarySkill() = default;
    LibrarySkill(QString id, QString title, QString summary, QString description, QString instructions, AgentTile tile,
                 QString icon, std::optional<QString> defaultCron, std::optional<QString> cronPrompt);

    QString id() const override { return skillId; }
    QString title() const override { return skillTitle; }
    QString description() const override { return skillDescription; }
    QString instructions() const override { return skillInstructions; }
    std::optional<QString> defaultCron() const override { return cron; }
    std::optional<QString> cronPrompt() const override { return prompt; }

    bool repeatable() const { return cron.has_value(); }
    // The title, then " — " and the description (or the summary when the description is blank).
    QString chiefOfStaffSeed() const;
    // The title as a card draws it: a short name cut from a longer phrase ends in "…", so that it never
    // reads as a whole one ("Answer complex questions with cited").
    QString shownTitle() const;

    QString skillId;
    QString skillTitle;
    QString summary;
    QString skillDescription;
    QString skillInstructions;
    AgentTile tile = AgentTile::cos;
    QString icon;
    std::optional<QString> cron;
    std::optional<QString> prompt;
};

struct LibraryCategory
{
    QString id;
    QString label;
    AgentTile tile = AgentTile::cos;
    QString icon;
    QList<LibrarySkill> skills;
};

// The starter library: the suggested automations as "Recommended", then one category per helper
// category, its example requests as skills. Made once, the same in every run.
namespace Library {

const QList<LibraryCategory> &categories();
// Every skill, category after category; built anew on each call.
QList<LibrarySkill> allSkills();
// How many entries allSkills holds: the one number every view of the library shows.
int entryCount();

// The trimmed, lower-cased query found in the title, summary or description; a blank query matches all.
bool matches(const LibrarySkill &skill, const QString &query);

// Lower case; letters and numbers kept, each run of anything else one "-", none at either end.
QString slug(const QString &text);
// The text before the first separator (" — ", " – ", ", ", " and ", tried in that order), or its first
// five words when that leaves 13 characters or fewer.
QString shortName(const QString &text);

} // namespace Library

} // namespace quillstead
